// Tests of stored procedure calls with named inputs and outputs.
#include "platform/db/stored_proc.h"

#include "platform/db/transaction.h"
#include "platform/error.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

using namespace plat::db;

// Creates a procedure in a test database and calls it through StoredProc by name, setting inputs,
// executing and then reading outputs. The same object is run again with an input that makes the
// procedure raise an exception. Unknown parameter and procedure names must end in a DbError.
TEST(StoredProc, NamedInputsAndOutputs) {
    kelb::test::TestDatabase db;
    db.exec({QStringLiteral("create exception E_NEG 'Negative input'"),
             QStringLiteral("create procedure SCALE_IT (A double precision, LABEL varchar(20), F integer)"
                            " returns (RESULT double precision, TXT varchar(40)) as begin"
                            " if (A < 0) then exception E_NEG;"
                            " RESULT = A * F; TXT = LABEL || ':' || F; end")});
    StoredProc sp(&db.transaction(), QStringLiteral("scale_it"));
    EXPECT_EQ(sp.inputNames(),
              (QStringList{QStringLiteral("A"), QStringLiteral("LABEL"), QStringLiteral("F")}));
    EXPECT_EQ(sp.outputNames(), (QStringList{QStringLiteral("RESULT"), QStringLiteral("TXT")}));
    // Names match in any case, and inputs may be set in any order, not just the declared one. With
    // A = 1.5 the result is 1.5 * 3 = 4.5.
    sp.param(QStringLiteral("f")).setInteger(3);
    sp.param(QStringLiteral("A")).setDouble(1.5);
    sp.param(QStringLiteral("LABEL")).setString(QStringLiteral("x'y"));
    sp.execProc();
    EXPECT_DOUBLE_EQ(sp.output(QStringLiteral("RESULT")).asDouble(), 4.5);
    // The apostrophe in the label comes back unchanged because the value is bound as data.
    EXPECT_EQ(sp.output(QStringLiteral("txt")).asString(), QStringLiteral("x'y:3"));

    sp.param(QStringLiteral("A")).setDouble(-1);
    try {
        sp.execProc();
        FAIL();
    } catch (const plat::DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Negative input"))) << e.message().toStdString();
    }
    EXPECT_THROW(sp.param(QStringLiteral("NOPE")), plat::DbError);

    // Constructing with an unknown name does not throw; the error comes from execProc.
    StoredProc missing(&db.transaction(), QStringLiteral("NO_SUCH_PROC"));
    EXPECT_THROW(missing.execProc(), plat::DbError);
    StoredProc injected(&db.transaction(), QStringLiteral("SCALE_IT; drop table X"));
    EXPECT_THROW(injected.execProc(), plat::DbError) << "a name is never pasted into SQL unchecked";
}
