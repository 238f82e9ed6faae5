// The script parser with its body reader over scripts of growing size: the seconds per megabyte of
// each shape at two sizes and their ratio, which stays near 1 for a reader linear in its input.
// The shapes are those a hostile or generated script takes: huge tables, inserts and procedures,
// unclosed strings and comments, and a long run of bad statements.
#include "src/common/dbcIBExParser.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "bench/support/timing.h"
#include "src/common/dbcCompObj.h"
#include "src/common/sql_text.h"

using namespace dravik;

namespace {

struct Shape {
    const char* name;
    std::function<QString(int)> script; // a script of n units
};

double parseSeconds(const QString& aScript) {
    const QStringList lines = splitTextLines(aScript);
    // The schemas are released after the timing: tearing down a schema is no part of reading it.
    std::vector<std::unique_ptr<TObjs>> schemas;
    const double seconds = kelb::bench::bestSeconds(
        [&] {
            schemas.push_back(std::make_unique<TObjs>());
            TObjs& objs = *schemas.back();
            objs.setDatabaseType(dbInterBase);
            objs.IBServerOptions().SQLServerVersion = st_Firebird_30;
            TIbExParser p;
            p.OnErrorMessage = [](QObject*, const QString&) {};
            p.OnLogNextLine = [](QObject*, const QString&) {};
            p.ParseScript(lines, &objs);
            p.Link_Depend();
        },
        3);
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Shape shapes[] = {
        {"table of n columns",
         [](int n) {
             QString s = QStringLiteral("CREATE TABLE BIG (\n");
             for (int i = 0; i < n; ++i)
                 s += QStringLiteral("  COLUMN_%1 VARCHAR(20) DEFAULT 'x',\n").arg(i);
             return s + QStringLiteral("  LAST INTEGER);");
         }},
        {"insert of n rows",
         [](int n) {
             QString s = QStringLiteral("INSERT INTO T VALUES ");
             for (int i = 0; i < n; ++i)
                 s += QStringLiteral("(%1, 'value %1'), ").arg(i);
             return s + QStringLiteral("(0, '');");
         }},
        {"procedure of n statements",
         [](int n) {
             QString s =
                 QStringLiteral("CREATE TABLE T (X INTEGER, Y INTEGER);\nCREATE PROCEDURE P (X INTEGER) "
                                "RETURNS (Y INTEGER) AS BEGIN\n");
             for (int i = 0; i < n; ++i)
                 s += QStringLiteral(
                          "  IF (X = %1) THEN BEGIN SELECT MAX(Y) FROM T WHERE X = :X INTO :Y; END\n")
                          .arg(i);
             return s + QStringLiteral("END;");
         }},
        {"n procedures",
         [](int n) {
             QString s = QStringLiteral("CREATE TABLE T (X INTEGER, Y INTEGER);\nSET TERM ^ ;\n");
             for (int i = 0; i < n; ++i)
                 s += QStringLiteral(
                          "CREATE PROCEDURE P%1 AS DECLARE VARIABLE V INTEGER; BEGIN UPDATE T SET Y = X "
                          "WHERE X = %1; END^\n")
                          .arg(i);
             return s;
         }},
        {"unclosed string of n characters",
         [](int n) { return QStringLiteral("CREATE EXCEPTION E '") + QString(n * 30, QLatin1Char('x')); }},
        {"n bad statements",
         [](int n) {
             QString s;
             for (int i = 0; i < n; ++i)
                 s += QStringLiteral("x;\n");
             return s;
         }},
    };
    std::printf("%-34s %14s %14s %8s\n", "shape", "s/MB small", "s/MB 4x", "ratio");
    // The size of the small scripts, in units (a column, a row, a statement ...).
    const int units = argc > 1 ? std::max(100, std::atoi(argv[1])) : 5000;
    for (const Shape& shape : shapes) {
        const QString small = shape.script(units);
        const QString large = shape.script(units * 4);
        const double smallMb = double(small.size()) / 1e6;
        const double largeMb = double(large.size()) / 1e6;
        const double a = parseSeconds(small) / smallMb;
        const double b = parseSeconds(large) / largeMb;
        std::printf("%-34s %14.4f %14.4f %8.2f\n", shape.name, a, b, b / a);
        std::fflush(stdout);
    }
    return 0;
}
