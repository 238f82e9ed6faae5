// The owning lists of the schema model: sorted kind lists under the locale collation, and lists in
// insertion order looked up by name (columns, parameters, dependency entries).
#pragma once

#include <QString>
#include <memory>
#include <vector>

namespace dravik {

class TDbObj;

/// Compares two keys as the suite's fixed en-US locale orders names (the order a Windows en-US
/// user locale gives). Case-sensitive comparisons break collation ties by code units, so two
/// different keys never compare equal; case-insensitive ones treat keys that differ only in case
/// as equal. Used on the GUI thread (one collator per thread).
int compareObjKeys(const QString& a, const QString& b, Qt::CaseSensitivity aCase);

/// Iterates the objects of a list as typed pointers.
template <class List, class T> class ListObjectIterator {
public:
    ListObjectIterator(const List* list, int index) : mList(list), mIndex(index) {}
    T* operator*() const { return mList->object(mIndex); }
    ListObjectIterator& operator++() {
        ++mIndex;
        return *this;
    }
    bool operator!=(const ListObjectIterator& other) const { return mIndex != other.mIndex; }

private:
    const List* mList;
    int mIndex;
};

/// A sorted list of keys with owned objects: the first object of a key is kept, lookups search
/// the sorted keys under the list's case rule. Can be switched to unsorted (appending, linear
/// lookups, duplicates kept) and sorted again.
class KindListBase {
public:
    KindListBase() = default;
    KindListBase(const KindListBase&) = delete;
    KindListBase& operator=(const KindListBase&) = delete;
    virtual ~KindListBase();

    int count() const { return int(mEntries.size()); }
    bool isEmpty() const { return mEntries.empty(); }
    /// \throws std::out_of_range for an index outside the list (as every indexed access here).
    const QString& key(int i) const { return mEntries.at(size_t(i)).key; }
    TDbObj* objectAt(int i) const { return mEntries.at(size_t(i)).obj.get(); }
    /// Index of the key (exact under the case rule), -1 when absent.
    int indexOf(const QString& aKey) const;
    /// Index of an object held in the list, -1 when absent.
    int indexOfObject(const TDbObj* aObj) const;

    /// Files aObj under aKey. Answers false when the sorted list holds that key already; aObj is
    /// then left with the caller.
    bool add(const QString& aKey, std::unique_ptr<TDbObj>& aObj);
    /// Removes the entry and hands its object to the caller.
    std::unique_ptr<TDbObj> take(int i);
    /// Releases every object and empties the list.
    void clear();

    Qt::CaseSensitivity caseSensitivity() const { return mCase; }
    /// Changes the case rule and sorts again.
    void setCaseSensitivity(Qt::CaseSensitivity aCase);
    bool sorted() const { return mSorted; }
    /// An unsorted list appends and keeps duplicates; switching back sorts (stable, duplicates stay).
    void setSorted(bool aSorted);
    /// Replaces the key of an entry of an unsorted list (a sorted list sorts again).
    void setKey(int i, const QString& aKey);

protected:
    struct Entry {
        QString key;
        std::unique_ptr<TDbObj> obj;
    };
    void sort();
    int lowerBound(const QString& aKey) const;

    std::vector<Entry> mEntries;
    Qt::CaseSensitivity mCase = Qt::CaseSensitive;
    bool mSorted = true;
};

/// A kind list of objects of class T (or classes derived from it).
template <class T> class KindList : public KindListBase {
public:
    T* object(int i) const { return static_cast<T*>(objectAt(i)); }
    /// The object filed under the exact key, or null.
    T* find(const QString& aKey) const {
        const int i = indexOf(aKey);
        return i < 0 ? nullptr : object(i);
    }
    ListObjectIterator<KindList, T> begin() const { return {this, 0}; }
    ListObjectIterator<KindList, T> end() const { return {this, count()}; }
};

/// Owned objects in insertion order, each under a name; duplicates are allowed and lookups give
/// the first entry of a name.
template <class T> class NamedList {
public:
    explicit NamedList(Qt::CaseSensitivity aCase = Qt::CaseSensitive) : mCase(aCase) {}
    NamedList(const NamedList&) = delete;
    NamedList& operator=(const NamedList&) = delete;

    int count() const { return int(mEntries.size()); }
    bool isEmpty() const { return mEntries.empty(); }
    const QString& key(int i) const { return mEntries.at(size_t(i)).key; }
    T* object(int i) const { return mEntries.at(size_t(i)).obj.get(); }
    T* operator[](int i) const { return object(i); }

    int indexOf(const QString& aName) const {
        for (size_t i = 0; i < mEntries.size(); ++i)
            if (QString::compare(mEntries[i].key, aName, mCase) == 0)
                return int(i);
        return -1;
    }
    T* find(const QString& aName) const {
        const int i = indexOf(aName);
        return i < 0 ? nullptr : object(i);
    }
    /// Appends an object under a name and returns it.
    T* add(const QString& aName, std::unique_ptr<T> aObj) {
        T* raw = aObj.get();
        mEntries.push_back({aName, std::move(aObj)});
        return raw;
    }
    /// Removes the entry and hands its object to the caller.
    std::unique_ptr<T> take(int i) {
        std::unique_ptr<T> obj = std::move(mEntries.at(size_t(i)).obj);
        mEntries.erase(mEntries.begin() + i);
        return obj;
    }
    void clear() { mEntries.clear(); }
    Qt::CaseSensitivity caseSensitivity() const { return mCase; }
    void setCaseSensitivity(Qt::CaseSensitivity aCase) { mCase = aCase; }

    ListObjectIterator<NamedList, T> begin() const { return {this, 0}; }
    ListObjectIterator<NamedList, T> end() const { return {this, count()}; }

private:
    struct Entry {
        QString key;
        std::unique_ptr<T> obj;
    };
    std::vector<Entry> mEntries;
    Qt::CaseSensitivity mCase;
};

} // namespace dravik
