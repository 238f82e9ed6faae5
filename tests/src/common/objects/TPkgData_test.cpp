// Tests of packages: their texts by server version, and packages created, dropped and left alone
// on Firebird.
#include "src/common/objects/TPkgData.h"

#include <gtest/gtest.h>

#include "tests/src/common/objects/schema_update_fixture.h"
#include "tests/support/qt_printers.h"

using namespace dravik;
using namespace dravik::test;

namespace {

// Both constants leave out the CREATE line, because HeaderDef and BodyDef put their own in front.
// The same texts can then serve every version in the first test and the packages created by hand
// in the second.
const QString kHeader = QStringLiteral("BEGIN\r\n  FUNCTION TWICE(X INTEGER) RETURNS INTEGER;\r\nEND");
const QString kBody =
    QStringLiteral("BEGIN\r\n  FUNCTION TWICE(X INTEGER) RETURNS INTEGER AS BEGIN RETURN X * 2; END\r\nEND");

// The header is stored straight in a field, while the body goes through setBody. A null body makes
// a package that consists of its header alone.
TPkgData* addPackage(TObjs& objs, const char* name, const QString& header, const QString& body) {
    TPkgData* p = addObject<TPkgData>(objs, QString::fromLatin1(name));
    p->HeaderBody = header;
    p->setBody(body);
    return p;
}

} // namespace

TEST(TPkgData, TextsByServerVersion) {
    struct Case {
        TIBSQLServerVersionType version;
        const char* header;
        const char* body;
    };
    // Firebird 3.0 and later accept only their own forms; other servers' form stays for them.
    for (const Case& c : {Case{st_Firebird_30, "CREATE OR ALTER PACKAGE PK\r\n    AS\r\n",
                               "RECREATE PACKAGE BODY PK\r\n    AS\r\n"},
                          Case{st_Firebird_40, "CREATE OR ALTER PACKAGE PK\r\n    AS\r\n",
                               "RECREATE PACKAGE BODY PK\r\n    AS\r\n"},
                          Case{st_InterBase_2020, "CREATE OR REPLACE PACKAGE PK\r\n",
                               "CREATE OR REPLACE PACKAGE BODY PK\r\n"}}) {
        LinkedSchemas s(c.version, 1);
        TPkgData* p = addPackage(s.master, "PK", kHeader, kBody);
        EXPECT_EQ(p->HeaderDef(), QString::fromLatin1(c.header) + kHeader) << c.version;
        EXPECT_EQ(p->BodyDef(), QString::fromLatin1(c.body) + kBody) << c.version;
        // Def joins two statements with a ^ on a line of its own, since the semicolons inside the
        // package texts can't mark where a statement ends.
        EXPECT_EQ(p->Def(), p->HeaderDef() + QStringLiteral("\r\n^\r\n\r\n") + p->BodyDef());
        EXPECT_EQ(p->DropDef(), "DROP PACKAGE PK");
        // Without a body the separator has to go as well, so Def must be exactly the header
        // statement.
        p->setBody(QString());
        EXPECT_EQ(p->Def(), p->HeaderDef());
    }
}

TEST(TPkgData, RunOnFirebirdCreatesDropsAndWarnsAboutAChangedPackage) {
    SchemaUpdate s;
    s.db.exec({QStringLiteral("CREATE PACKAGE PK_OLD AS ") + kHeader,
               QStringLiteral("CREATE PACKAGE PK_SAME AS ") + kHeader,
               QStringLiteral("CREATE PACKAGE BODY PK_SAME AS ") + kBody});
    addPackage(s.target, "PK_OLD", kHeader, QString());
    addPackage(s.target, "PK_SAME", kHeader, kBody);
    // Only the body differs from the target's, X + X against X * 2, though both double X. The
    // warning thus depends on the body's text and not on what the function returns.
    addPackage(s.master, "PK_SAME", kHeader,
               QStringLiteral("BEGIN\r\n  FUNCTION TWICE(X INTEGER) RETURNS INTEGER AS "
                              "BEGIN RETURN X + X; END\r\nEND"));
    addPackage(s.master, "PK_NEW", kHeader, kBody);
    s.pair();
    s.runSteps();
    EXPECT_EQ(s.scriptTexts(),
              QStringList({"/* Drop package... */", "DROP PACKAGE PK_OLD", "\r\n",
                           "/* Warning: package PK_SAME differs from the master and is not updated */",
                           "/* Create package... */",
                           QStringLiteral("CREATE OR ALTER PACKAGE PK_NEW\r\n    AS\r\n") + kHeader,
                           QStringLiteral("RECREATE PACKAGE BODY PK_NEW\r\n    AS\r\n") + kBody, "\r\n"}));
    // Counted from 0, entries 5 and 6 of the list above are the header and the body of PK_NEW.
    // Both must be typed as package statements.
    EXPECT_EQ(s.exec.calls[5].typ, stPackage);
    EXPECT_EQ(s.exec.calls[6].typ, stPackage);
    const QStringList failures = s.execute();
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QStringLiteral("\n\n")).toStdString();
    EXPECT_EQ(s.column(QStringLiteral("SELECT RDB$PACKAGE_NAME FROM RDB$PACKAGES ORDER BY 1")),
              QStringList({"PK_NEW", "PK_SAME"}));
    // The call works only if the body was created along with the header: TWICE(4) returns 4 * 2 =
    // 8.
    EXPECT_EQ(s.column(QStringLiteral("SELECT PK_NEW.TWICE(4) FROM RDB$DATABASE")), QStringList({"8"}));
}
