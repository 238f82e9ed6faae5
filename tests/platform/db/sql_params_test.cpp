// Tests of the named-parameter rewriting.
#include "platform/db/sql_params.h"

#include <gtest/gtest.h>

using namespace plat::db;

// Checks how parseNamedParams replaces :NAME markers with question marks and reports which
// parameter belongs to each place. A table of statements covers markers in code, quotes and
// comments, comparing both the rewritten text and the reported names. The second test covers
// procedural SQL, where a colon inside a body marks a variable and must stay.
TEST(SqlParams, RewritesMarkersOutsideLiteralsAndComments) {
    struct Case {
        const char* sql;
        const char* rewritten;
        // One entry per question mark, in order, with names in upper case. Plain marks are
        // numbered among themselves, so (?, :N, ?) gives ?1, N, ?2.
        QStringList positions;
    };
    const Case cases[] = {
        {"select * from T where A = :A and B = :b", "select * from T where A = ? and B = ?", {"A", "B"}},
        {"update T set X = :X where X <> :x", "update T set X = ? where X <> ?", {"X", "X"}},
        {"select ':A', \":B\" from T where C = :C", "select ':A', \":B\" from T where C = ?", {"C"}},
        {"select 'it''s :X' from T", "select 'it''s :X' from T", {}},
        {"select 1 from T -- :A\nwhere B = :B", "select 1 from T -- :A\nwhere B = ?", {"B"}},
        {"select /* :A */ 1 from T where B=:B_1$", "select /* :A */ 1 from T where B=?", {"B_1$"}},
        {"insert into T values (?, :N, ?)", "insert into T values (?, ?, ?)", {"?1", "N", "?2"}},
    };
    for (const Case& c : cases) {
        const ParsedSql p = parseNamedParams(QString::fromUtf8(c.sql));
        EXPECT_EQ(p.sql, QString::fromUtf8(c.rewritten)) << c.sql;
        EXPECT_EQ(p.positions, c.positions) << c.sql;
    }
    // A name used twice is listed once here, though it fills two positions.
    EXPECT_EQ(parseNamedParams(QStringLiteral("update T set X = :X where X <> :X")).names,
              QStringList{QStringLiteral("X")});
}

TEST(SqlParams, RoutineBodiesKeepTheirVariables) {
    const QString ddl =
        QStringLiteral("create procedure P (A integer) as declare X integer; begin X = :A; end");
    EXPECT_EQ(parseNamedParams(ddl).sql, ddl);
    EXPECT_TRUE(parseNamedParams(ddl).names.isEmpty());
    // Only the block's header takes a parameter; the same :A after "as" is left alone.
    const ParsedSql block = parseNamedParams(
        QStringLiteral("execute block (A integer = :A) as declare X integer; begin X = :A; end"));
    EXPECT_EQ(block.sql,
              QStringLiteral("execute block (A integer = ?) as declare X integer; begin X = :A; end"));
    EXPECT_EQ(block.names, QStringList{QStringLiteral("A")});
}
