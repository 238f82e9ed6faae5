// The version probe over a table of service answers: line splitting, keys, patterns, output line.
#include "vendrel_core.h"

#include "unit_fixture.h"

#include <gtest/gtest.h>

namespace vendrel {
namespace {

using test::UnitFolders;

// Tests the version probe from its text helpers up to the whole program. The early tests pass
// literal strings to the line splitter and the key lookup, and the pattern table hands a path and
// a service name to RecogniseVersions and compares what ProbeLine makes of the result. The last
// table and the failure test build unit files in a temporary directory instead, so the output line
// depends on folder search and unit parsing as well.
TEST(ConvertStringToList, SplitsAtEveryKindOfLineEnd) {
    EXPECT_EQ(
        ConvertStringToList(QStringLiteral("a\r\nb\nc\rd")),
        (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
    // A blank line inside the text stays as an empty entry, while the line end after "b" adds
    // none: three entries, not four.
    EXPECT_EQ(ConvertStringToList(QStringLiteral("a\r\n\r\nb\r\n")),
              (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
    EXPECT_TRUE(ConvertStringToList(QString()).isEmpty());
}

TEST(ExtractValue, KeepsTheSeparatorAfterTheKey) {
    // Spaces before the key and trailing blanks are part of the input on purpose, since the
    // expected values start at the colon and end at the last visible character.
    const QStringList lines = ConvertStringToList(QStringLiteral(
        "[SC] QueryServiceConfig SUCCESS\r\n\r\nSERVICE_NAME: FirebirdServerDefaultInstance\r\n"
        "        BINARY_PATH_NAME   : \"C:\\Program Files\\Firebird\\Firebird_5_0\\firebird.exe\" -s\r\n"));
    EXPECT_EQ(ExtractValue(lines, QStringLiteral("BINARY_PATH_NAME")),
              QStringLiteral(": \"C:\\Program Files\\Firebird\\Firebird_5_0\\firebird.exe\" -s"));
    EXPECT_EQ(ExtractValue(lines, QStringLiteral("SERVICE_NAME")),
              QStringLiteral(": FirebirdServerDefaultInstance"));
    // A key that no line holds gives an empty result rather than an error.
    EXPECT_TRUE(ExtractValue(lines, QStringLiteral("START_TYPE")).isEmpty());
}

TEST(ExtractValue, FindsTheKeyInAnyCaseButRemovesItOnlyInItsOwnCase) {
    const QStringList lines{QStringLiteral("  binary_path_name : /x\t"),
                            QStringLiteral("BINARY_PATH_NAME : /y")};
    // The first line matches although its case differs, so "/y" is not reached. The key text is
    // then not found in its exact case, stays in the result, and only the outer blanks go.
    EXPECT_EQ(ExtractValue(lines, QStringLiteral("BINARY_PATH_NAME")),
              QStringLiteral("binary_path_name : /x"));
}

struct PatternCase {
    const char* binaryPath;
    const char* serviceName;
    const char* line;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// PatternCase; a failing row is then printed as its strings rather than as raw bytes.
void PrintTo(const PatternCase& c, std::ostream* os) {
    *os << '"' << c.binaryPath << "\" \"" << c.serviceName << "\" -> " << c.line;
}

class RecogniseVersionsTable : public ::testing::TestWithParam<PatternCase> {};

TEST_P(RecogniseVersionsTable, GivesTheLine) {
    const PatternCase& c = GetParam();
    EXPECT_EQ(ProbeLine(RecogniseVersions(QString::fromUtf8(c.binaryPath), QString::fromUtf8(c.serviceName))),
              QString::fromUtf8(c.line));
}

// Rows vary one thing at a time. The count leads the line and the versions follow in ascending
// order, whatever their order in the path: Firebird_5_0 before Firebird_2_5 still gives "2
// Firebird25 Firebird50". A version found in both path and service name counts once, and
// "firebird3.01" shows that a further digit spoils the name match.
INSTANTIATE_TEST_SUITE_P(
    Patterns, RecogniseVersionsTable,
    ::testing::Values(
        PatternCase{": C:\\Program Files\\Firebird\\Firebird_2_5\\bin\\fbserver.exe -s", "", "1 Firebird25"},
        PatternCase{": C:\\Program Files\\Firebird\\Firebird_3_0\\firebird.exe -s", "", "1 Firebird30"},
        PatternCase{": C:\\Program Files\\Firebird\\Firebird_4_0\\firebird.exe -s", "", "1 Firebird40"},
        PatternCase{": C:\\Program Files\\Firebird\\Firebird_5_0\\firebird.exe -s", "", "1 Firebird50"},
        PatternCase{": C:\\Firebird_5_0\\Firebird_2_5\\fbserver.exe", "", "2 Firebird25 Firebird50"},
        PatternCase{": C:\\Firebird_3_0\\Firebird_4_0\\Firebird_5_0\\x", "",
                    "3 Firebird30 Firebird40 Firebird50"},
        PatternCase{": c:\\program files\\firebird\\firebird_5_0\\firebird.exe", "", "1 Firebird50"},
        PatternCase{": /usr/sbin/fbguard -daemon -forever", ": firebird3.0", "1 Firebird30"},
        PatternCase{": /usr/sbin/fbguard", ": Firebird2.5-super", "1 Firebird25"},
        PatternCase{": /opt/Firebird_3_0/bin/fbguard", ": firebird3.0", "1 Firebird30"},
        PatternCase{": /opt/firebird/bin/fbguard", ": firebird-superserver", "0"},
        PatternCase{": /usr/sbin/fbguard", ": firebird3.01", "0"}, PatternCase{"", "", "0"}));

// The whole program over a service answer built from unit files.
struct AnswerCase {
    const char* unitName; // empty: no unit
    const char* execStart;
    const char* line;
};

void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << (*c.unitName ? c.unitName : "(no unit)") << " " << c.execStart << " -> " << c.line;
}

class VendrelMainTable : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(VendrelMainTable, WritesTheLineForTheAnswer) {
    const AnswerCase& c = GetParam();
    UnitFolders units;
    // The cron unit is present in each row, so a row also fails if a unit that is no Firebird
    // server gets picked.
    units.writeService("lib", QStringLiteral("cron.service"), QStringLiteral("/usr/sbin/cron -f"));
    if (*c.unitName)
        units.writeService("lib", QString::fromUtf8(c.unitName), QString::fromUtf8(c.execStart));
    EXPECT_EQ(VendrelMain(units.settings()), QString::fromUtf8(c.line));
}

// Most rows carry the version in the ExecStart path; the firebird3.0 row has it in the unit name
// alone, so the service name must reach the recognition too.
INSTANTIATE_TEST_SUITE_P(
    Answers, VendrelMainTable,
    ::testing::Values(
        AnswerCase{"firebird-superserver.service", "/opt/Firebird_2_5/bin/fbguard -daemon", "1 Firebird25"},
        AnswerCase{"firebird-superserver.service", "/opt/Firebird_3_0/bin/fbguard -daemon", "1 Firebird30"},
        AnswerCase{"firebird-superserver.service", "/opt/Firebird_4_0/bin/fbguard -daemon", "1 Firebird40"},
        AnswerCase{"firebird-superserver.service", "/opt/Firebird_5_0/bin/fbguard -daemon", "1 Firebird50"},
        AnswerCase{"firebird-superserver.service", "/opt/Firebird_5_0/Firebird_2_5/fbguard",
                   "2 Firebird25 Firebird50"},
        AnswerCase{"firebird-superserver.service", "/opt/FIREBIRD_5_0/bin/fbguard", "1 Firebird50"},
        AnswerCase{"firebird3.0.service", "/usr/sbin/fbguard -daemon -forever", "1 Firebird30"},
        AnswerCase{"firebird-superserver.service", "/opt/firebird/bin/fbguard", "0"},
        AnswerCase{"", "", "0"}));

TEST(VendrelMain, AFailingQueryGivesErrorAndTheMessage) {
    UnitFolders units;
    // The link points to a file that does not exist. The query must still list it and fail on
    // opening it; skipping it would look like no server at all.
    units.link("lib", QStringLiteral("firebird3.0.service"), units.folder("lib") + QStringLiteral("/gone"));
    const QString line = VendrelMain(units.settings());
    EXPECT_TRUE(line.startsWith(QStringLiteral("Error: Cannot read the unit file "))) << line.toStdString();
}

} // namespace
} // namespace vendrel
