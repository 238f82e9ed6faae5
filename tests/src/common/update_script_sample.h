// Test helper: an update script as the comparer writes one, with a statement of every kind its
// readers tell apart and the places where a terminator is easily misread: inside texts and
// comments, after a changed terminator, two statements on one line, the last one without any.
#pragma once

#include <QStringList>

namespace dravik::test {

/// The script, one line an item; the comments give each line's index.
inline QStringList updateScriptOfEveryKind() {
    return {
        "/* Server version: LI-V3.0.11 */",                       // 0
        "SET NAMES win1252;",                                     // 1
        "SET SQL DIALECT 3;",                                     // 2
        "CONNECT '/data/a.fdb' USER 'SYSDBA' PASSWORD 'p;w';",    // 3
        "SET AUTODDL ON;",                                        // 4
        "",                                                       // 5
        "CREATE TABLE T (S VARCHAR(10) DEFAULT ';', -- a ; here", // 6
        "  N INTEGER /* ; */);",                                  // 7
        "SET TERM ^ ;",                                           // 8
        "CREATE PROCEDURE P1 RETURNS (X INTEGER) AS",             // 9
        "BEGIN X = 1; SUSPEND; END",                              // 10
        "^",                                                      // 11
        "/* between ^ the two */",                                // 12
        "CREATE OR ALTER TRIGGER TR FOR T BEFORE INSERT AS",      // 13
        "BEGIN NEW.S = 'a^b'; END^",                              // 14
        "EXECUTE BLOCK AS BEGIN END^",                            // 15
        "SET TERM ; ^",                                           // 16
        "CREATE VIEW V (N) AS",                                   // 17
        "SELECT N FROM T;",                                       // 18
        "COMMENT ON TABLE T IS 'it''s; ok';",                     // 19
        "COMMIT WORK;",                                           // 20
        "RECONNECT;",                                             // 21
        "SET BLOBFILE 'blobs.lob';",                              // 22
        "INSERT INTO T (N) VALUES (:H0000000A_00000000);",        // 23
        "UPDATE T SET N = 2; DELETE FROM T;",                     // 24
        "select 1 from rdb$database;",                            // 25
        "-- the end",                                             // 26
        "DROP TABLE T",                                           // 27
    };
}

} // namespace dravik::test
