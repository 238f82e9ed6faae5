// Tests of the model's owning lists: collation order, exact lookups, first key kept.
#include "src/common/object_lists.h"

#include <gtest/gtest.h>

#include "src/common/objects/TGnrData.h"
#include "tests/support/qt_printers.h"

using namespace dravik;

namespace {

QStringList keys(const KindListBase& list) {
    QStringList r;
    for (int i = 0; i < list.count(); ++i)
        r << list.key(i);
    return r;
}

void add(KindList<TGnrData>& list, const QString& key) {
    std::unique_ptr<TDbObj> obj = std::make_unique<TGnrData>(nullptr);
    obj->setObjName(key);
    list.add(key, obj);
}

} // namespace

TEST(object_lists, KindListSortsByCollationAndLooksUpExactly) {
    KindList<TGnrData> list;
    for (const char* k : {"ORDERS", "orders", "A_B", "AB", "Z1", "B"})
        add(list, QString::fromLatin1(k));
    // The en-US collation, case-sensitive: lower case before upper case of the same word, and an
    // underscore before letters.
    EXPECT_EQ(keys(list), QStringList({"A_B", "AB", "B", "orders", "ORDERS", "Z1"}));
    EXPECT_EQ(list.find(QStringLiteral("ORDERS"))->ObjName(), "ORDERS");
    EXPECT_EQ(list.find(QStringLiteral("orders"))->ObjName(), "orders");
    EXPECT_EQ(list.find(QStringLiteral("Orders")), nullptr);

    // The first object of a key stays; the second is left with the caller.
    std::unique_ptr<TDbObj> second = std::make_unique<TGnrData>(nullptr);
    EXPECT_FALSE(list.add(QStringLiteral("AB"), second));
    EXPECT_NE(second, nullptr);

    list.setCaseSensitivity(Qt::CaseInsensitive);
    EXPECT_NE(list.find(QStringLiteral("Orders")), nullptr);
    EXPECT_FALSE(list.add(QStringLiteral("z1"), second));
}

TEST(object_lists, UnsortedListKeepsDuplicatesAndSortsAgain) {
    KindList<TGnrData> list;
    list.setSorted(false);
    for (const char* k : {"C", "A", "C"})
        add(list, QString::fromLatin1(k));
    EXPECT_EQ(keys(list), QStringList({"C", "A", "C"}));
    list.setKey(1, QStringLiteral("D"));
    list.setSorted(true);
    EXPECT_EQ(keys(list), QStringList({"C", "C", "D"}));
    EXPECT_NE(list.find(QStringLiteral("C")), nullptr);
}
