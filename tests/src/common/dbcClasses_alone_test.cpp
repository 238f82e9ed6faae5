// Tests that the model's base header stands alone: the object kinds build on it, never the other
// way, so a new kind does not touch the base and the base does not pull in every kind.
#include "src/common/dbcClasses.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

#include <type_traits>

using namespace dravik;

namespace {

// Whether T is a complete type at this point of this file (nothing after the includes above
// completes a kind, so the answer cannot change within the file).
template <class T, class = void> struct IsComplete : std::false_type {};
template <class T> struct IsComplete<T, std::void_t<decltype(sizeof(T))>> : std::true_type {};

} // namespace

TEST(dbcClasses, TheBaseHeaderDefinesNoObjectKind) {
    // The base itself is complete: a kind derives from it. The container, which lists every kind,
    // has a header of its own.
    EXPECT_TRUE(IsComplete<TDbObj>::value);
    EXPECT_FALSE(IsComplete<TCustomObjs>::value);
    EXPECT_FALSE(IsComplete<TTblData>::value);
    EXPECT_FALSE(IsComplete<TFldData>::value);
    EXPECT_FALSE(IsComplete<TPrcData>::value);
    EXPECT_FALSE(IsComplete<TMemberPrcData>::value);
    EXPECT_FALSE(IsComplete<TViwData>::value);
    EXPECT_FALSE(IsComplete<TTrgData>::value);
    EXPECT_FALSE(IsComplete<TGntData>::value);
}

TEST(dbcClasses, TheBaseHeaderNamesNoObjectKind) {
    // Not even by a forward declaration or a template argument: a kind that the base header names
    // is a kind whose arrival edits the base header. What the compiler reads counts, not the prose.
    QFile header(QStringLiteral(KELB_SOURCE_DIR "/src/common/dbcClasses.h"));
    ASSERT_TRUE(header.open(QIODevice::ReadOnly | QIODevice::Text));
    QString code = QString::fromUtf8(header.readAll());
    code.remove(
        QRegularExpression(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption));
    code.remove(QRegularExpression(QStringLiteral("//[^\n]*")));

    // Every kind has its own header named after its class.
    const QStringList kinds = QDir(QStringLiteral(KELB_SOURCE_DIR "/src/common/objects"))
                                  .entryList({QStringLiteral("T*Data.h")}, QDir::Files, QDir::Name);
    ASSERT_GE(kinds.size(), 24);
    QStringList named;
    for (const QString& file : kinds) {
        const QString kind = file.chopped(2);
        if (code.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(kind))))
            named << kind;
    }
    EXPECT_TRUE(named.isEmpty()) << named.join(QStringLiteral(", ")).toStdString();
}
