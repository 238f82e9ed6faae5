// The owning lists of the schema model: sorted kind lists under the locale collation.
#include "src/common/object_lists.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>

#include "src/common/dbcClasses.h"

namespace dravik {

namespace {

QCollator makeCollator(Qt::CaseSensitivity aCase) {
    // The suite fixes its locale to en-US, so the order of objects in a script does not depend on
    // the user's language settings.
    QCollator c(QLocale(QLocale::English, QLocale::UnitedStates));
    c.setCaseSensitivity(aCase);
    c.setNumericMode(false);
    c.setIgnorePunctuation(false);
    return c;
}

} // namespace

int compareObjKeys(const QString& a, const QString& b, Qt::CaseSensitivity aCase) {
    thread_local const QCollator sensitive = makeCollator(Qt::CaseSensitive);
    thread_local const QCollator insensitive = makeCollator(Qt::CaseInsensitive);
    if (aCase == Qt::CaseInsensitive)
        return insensitive.compare(a, b);
    const int r = sensitive.compare(a, b);
    if (r != 0)
        return r;
    // Exact lookups must stay exact: names the collation cannot tell apart still differ.
    return a.compare(b, Qt::CaseSensitive);
}

KindListBase::~KindListBase() = default;

int KindListBase::lowerBound(const QString& aKey) const {
    int lo = 0;
    int hi = count();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (compareObjKeys(mEntries[size_t(mid)].key, aKey, mCase) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

int KindListBase::indexOf(const QString& aKey) const {
    if (mSorted) {
        const int i = lowerBound(aKey);
        if (i < count() && compareObjKeys(mEntries[size_t(i)].key, aKey, mCase) == 0)
            return i;
        return -1;
    }
    for (int i = 0; i < count(); ++i)
        if (compareObjKeys(mEntries[size_t(i)].key, aKey, mCase) == 0)
            return i;
    return -1;
}

int KindListBase::indexOfObject(const TDbObj* aObj) const {
    for (int i = 0; i < count(); ++i)
        if (mEntries[size_t(i)].obj.get() == aObj)
            return i;
    return -1;
}

bool KindListBase::add(const QString& aKey, std::unique_ptr<TDbObj>& aObj) {
    if (!aObj)
        return false;
    if (!mSorted) {
        mEntries.push_back({aKey, std::move(aObj)});
        return true;
    }
    const int i = lowerBound(aKey);
    if (i < count() && compareObjKeys(mEntries[size_t(i)].key, aKey, mCase) == 0)
        return false;
    mEntries.insert(mEntries.begin() + i, Entry{aKey, std::move(aObj)});
    return true;
}

std::unique_ptr<TDbObj> KindListBase::take(int i) {
    std::unique_ptr<TDbObj> obj = std::move(mEntries.at(size_t(i)).obj);
    mEntries.erase(mEntries.begin() + i);
    return obj;
}

void KindListBase::clear() {
    // Released one by one from the end, so an object's destructor never meets a half-moved list.
    while (!mEntries.empty()) {
        std::unique_ptr<TDbObj> obj = std::move(mEntries.back().obj);
        mEntries.pop_back();
        obj.reset();
    }
}

void KindListBase::setCaseSensitivity(Qt::CaseSensitivity aCase) {
    if (mCase == aCase)
        return;
    mCase = aCase;
    if (mSorted)
        sort();
}

void KindListBase::setSorted(bool aSorted) {
    if (mSorted == aSorted)
        return;
    mSorted = aSorted;
    if (mSorted)
        sort();
}

void KindListBase::setKey(int i, const QString& aKey) {
    mEntries.at(size_t(i)).key = aKey;
    if (mSorted)
        sort();
}

void KindListBase::sort() {
    std::stable_sort(mEntries.begin(), mEntries.end(), [this](const Entry& a, const Entry& b) {
        return compareObjKeys(a.key, b.key, mCase) < 0;
    });
}

} // namespace dravik
