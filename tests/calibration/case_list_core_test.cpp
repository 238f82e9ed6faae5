// The case tables of the four tools against the real schema: a new case with its common columns, the
// project's list with the bound search pattern, clone and delete through the procedures, and a new
// case that cannot be stored leaving nothing behind.
#include "calibration/case_list_core.h"

#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/error.h"
#include "tests/calibration/case_tools_fixture.h"

#include <gtest/gtest.h>

namespace {

// Runs the case-table functions against a test database, with the four tools' definitions going
// through one test body. A new case is made in a write transaction and read back column by column.
// It is then listed, searched, cloned and deleted by its key, with the list read again after these
// steps. The last test checks the other outcome, an insert that throws and must leave the
// transaction ended and the table empty.
class CaseListCoreTest : public kelb::test::CaseToolsTest {
protected:
    // The grid statement has a PATTERN parameter only when it is built for a search, so it is
    // bound under the same condition that built the SQL.
    QStringList listed(const kelb::CaseListDefinition& def, const QString& search) {
        plat::db::Transaction t(&db(), plat::db::browseParams());
        plat::db::Query q(&t);
        q.setSql(kelb::CaseListSql::QDD_Grid(def, !search.isEmpty()));
        q.param("PR_ID").setInteger(projectId);
        if (!search.isEmpty())
            q.param("PATTERN").setString(kelb::caseSearchPattern(search));
        q.open();
        QStringList codes;
        for (; !q.eof(); q.next())
            codes << q.field(def.column("CODE")).asString().trimmed();
        q.close();
        t.commit();
        return codes;
    }
};

} // namespace

TEST_F(CaseListCoreTest, EachToolsCasesAreMadeListedClonedAndDeletedInItsOwnTable) {
    for (const kelb::CaseListDefinition& def : {kelb::ProfileFunctionCases(), kelb::SuperCritSFCases(),
                                                kelb::EdgeEffectCases(), kelb::DrillholeCases()}) {
        SCOPED_TRACE(def.table.toStdString());
        plat::db::Transaction write(&db(), plat::db::writeParams());
        const int key = kelb::insertNewCase(write, def, def.codePrefix + "01", projectId, 1);
        // insertNewCase() ends the caller's transaction itself, so the row must already be
        // readable through the separate selects below.
        EXPECT_FALSE(write.inTransaction());
        const QString row = QStringLiteral("from %1 where %2 = %3").arg(def.table, def.key()).arg(key);
        EXPECT_EQ(text(QStringLiteral("select %1 ").arg(def.column("DESCR")) + row),
                  def.codePrefix + "01 Description");
        EXPECT_EQ(scalar(QStringLiteral("select %1 ").arg(def.column("UNITS")) + row), 1);
        EXPECT_EQ(scalar(QStringLiteral("select %1 ").arg(def.column("ACTIVE_OPT")) + row), 1);
        EXPECT_EQ(scalar(QStringLiteral("select %1 ").arg(def.column("PR_ID")) + row), projectId);

        // The second code is the prefix in lower case behind "zz". It sorts last, and a
        // three-letter lower-case search has to find both spellings, while "01" finds only the
        // first.
        addCase(def, "zz" + def.codePrefix.toLower());
        EXPECT_EQ(listed(def, ""), (QStringList{def.codePrefix + "01", "zz" + def.codePrefix.toLower()}));
        EXPECT_EQ(listed(def, def.codePrefix.toLower().left(3)),
                  (QStringList{def.codePrefix + "01", "zz" + def.codePrefix.toLower()}));
        EXPECT_EQ(listed(def, "01"), QStringList{def.codePrefix + "01"});

        kelb::cloneCase(db(), def, key, def.codePrefix + "01");
        EXPECT_EQ(listed(def, "").size(), 3);
        // The delete goes by key: the original row disappears, and the clone and the "zz" case
        // remain, which makes two.
        kelb::deleteCase(db(), def, key, def.codePrefix + "01");
        EXPECT_EQ(scalar("select count(*) " + row), 0);
        EXPECT_EQ(listed(def, "").size(), 2);
        EXPECT_FALSE(write.inTransaction());
    }
}

TEST_F(CaseListCoreTest, ANewCaseThatCannotBeStoredLeavesNothingBehind) {
    const kelb::CaseListDefinition def = kelb::SuperCritSFCases();
    plat::db::Transaction write(&db(), plat::db::writeParams());
    // A code longer than its column.
    EXPECT_THROW(kelb::insertNewCase(write, def, QString(25, 'X'), projectId, 1), plat::DbError);
    EXPECT_FALSE(write.inTransaction());
    EXPECT_EQ(scalar("select count(*) from SUPER_CRIT_SF"), 0);
}
