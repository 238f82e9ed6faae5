// Test helpers of the object kinds: a temporary embedded database in SQL dialect 1 or 3 that runs
// generated statements as the script executor would, and reads of the system tables that show
// what they made.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/error.h"
#include "src/common/dbcClasses.h"
#include "src/common/sql_text.h"

namespace dravik::test {

/// A new, empty database (default character set WIN1252) in its own temporary folder, connected
/// in its own dialect through the embedded engine; removed with the object.
class DdlDatabase {
public:
    explicit DdlDatabase(int dialect) : mDialect(dialect) {
        const QString path = mDir.filePath(QStringLiteral("ddl.fdb"));
        const QStringList params = {QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=masterkey"),
                                    QStringLiteral("sql_dialect=") + QString::number(dialect),
                                    QStringLiteral("lc_ctype=WIN1252")};
        mDatabase = std::make_unique<plat::db::Database>(path, params);
        plat::db::CreateOptions options;
        options.dialect = dialect;
        mDatabase->createDatabase(options);
    }
    ~DdlDatabase() { mDatabase.reset(); }
    DdlDatabase(const DdlDatabase&) = delete;
    DdlDatabase& operator=(const DdlDatabase&) = delete;

    int dialect() const { return mDialect; }

    /// Runs one statement in its own transaction and commits it. A statement the server refuses
    /// fails the current test with the server's text; the result tells whether it ran.
    bool exec(const QString& sql) {
        try {
            plat::db::Transaction t(mDatabase.get());
            t.executeImmediate(sql);
            t.commit();
            return true;
        } catch (const plat::Error& e) {
            ADD_FAILURE() << "dialect " << mDialect << ": " << e.message().toStdString()
                          << "\n  in: " << sql.toStdString();
            return false;
        }
    }
    /// As exec, but a refusal is the expected outcome: returns the server's text ("" when it ran).
    QString refusal(const QString& sql) {
        try {
            plat::db::Transaction t(mDatabase.get());
            t.executeImmediate(sql);
            t.commit();
            return {};
        } catch (const plat::Error& e) {
            return e.message();
        }
    }

    /// Runs the statements of a store from index `from` on, in order, as the script executor runs
    /// them: statements, routines, triggers and descriptions each in their own transaction;
    /// comments, reconnects and set statements run nothing here. True when every one ran.
    bool run(const TCustomSQLExec& aExec, int from = 0) {
        bool ok = true;
        for (int i = from; i < aExec.StatementsCount(); ++i) {
            const TStatement* st = aExec.GetStatement(i);
            switch (st->Typ) {
            case stStatement:
            case stProcedure:
            case stTrigger:
            case stDescription:
                ok = exec(st->Text.join(kCRLF)) && ok;
                break;
            default:
                break;
            }
        }
        return ok;
    }

    /// The rows of a select, each row's values trimmed and joined by "|", NULL as "<null>".
    QStringList rows(const QString& sql) {
        QStringList result;
        plat::db::Transaction t(mDatabase.get());
        plat::db::Statement st(&t, sql);
        st.open();
        while (!st.eof()) {
            QStringList row;
            for (int i = 0; i < st.fieldCount(); ++i)
                row << (st.isNull(i) ? QStringLiteral("<null>") : trimText(st.asString(i)));
            result << row.join(QLatin1Char('|'));
            st.next();
        }
        st.close();
        t.commit();
        return result;
    }
    /// The first value of the first row, or "<none>" without a row.
    QString value(const QString& sql) {
        const QStringList r = rows(sql);
        return r.isEmpty() ? QStringLiteral("<none>") : r.first().section(QLatin1Char('|'), 0, 0);
    }

    /// One line per column of a table, in column order: name, type code, sub-type, length,
    /// character length, scale, precision, null flag, field source (RDB$ for the server's own),
    /// default source, computed source.
    QStringList columns(const QString& table) {
        return rows(
            QStringLiteral(
                "select r.rdb$field_name, f.rdb$field_type, f.rdb$field_sub_type, f.rdb$field_length, "
                "f.rdb$character_length, f.rdb$field_scale, f.rdb$field_precision, r.rdb$null_flag, "
                "case when r.rdb$field_source starting with 'RDB$' then 'RDB$' else r.rdb$field_source "
                "end, cast(coalesce(r.rdb$default_source, f.rdb$default_source) as varchar(200)), "
                "cast(f.rdb$computed_source as varchar(200)) "
                "from rdb$relation_fields r join rdb$fields f on f.rdb$field_name = r.rdb$field_source "
                "where r.rdb$relation_name = '") +
            table + QStringLiteral("' order by r.rdb$field_position"));
    }

private:
    int mDialect;
    QTemporaryDir mDir;
    std::unique_ptr<plat::db::Database> mDatabase;
};

} // namespace dravik::test
