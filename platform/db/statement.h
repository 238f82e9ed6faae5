// A prepared SQL statement with named parameters and a forward-only cursor (IBX's TIBSQL).
#pragma once

#include "platform/db/field.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace plat::db {

class Transaction;

/// One SQL statement, prepared once and executed as often as needed with new parameter values.
/// ":NAME" markers become bound parameters (see parseNamedParams); the same name may occur several
/// times and is set once. A select is run with open() and read row by row with next(); other
/// statements with execute(). Values are read from and written to reused message buffers, so a
/// loop of set-parameters / execute() allocates nothing per row for numbers and dates — this is
/// the fast path for bulk writes and big result sets.
/// The statement starts its transaction when it is not active. The prepared handle survives
/// commits and may run in another transaction of the same database (setTransaction); it is
/// dropped when the database disconnects and prepared again on next use.
/// Not thread safe.
class Statement final : private detail::FieldSource, private detail::ParamTarget {
public:
    explicit Statement(Transaction* transaction = nullptr, const QString& sql = {});
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    /// The transaction it runs in; not owned. Changing it closes an open cursor.
    void setTransaction(Transaction* transaction);
    Transaction* transaction() const;

    /// Replaces the SQL text; the statement is prepared again on next use and parameter values
    /// are cleared.
    void setSql(const QString& sql);
    const QString& sql() const;

    /// Prepares it now (otherwise the first open()/execute() does). Throws plat::DbError with the
    /// engine's text (syntax error, unknown column...).
    void prepare();
    bool prepared() const;
    /// Drops the prepared handle (kept parameter values are kept).
    void unprepare();

    /// The distinct parameter names in order of first occurrence (upper case).
    const QStringList& paramNames() const;
    int paramCount() const;
    /// Index of parameter \p name (case-insensitive), or -1.
    int paramIndex(const QString& name) const;
    /// The parameter \p name; throws plat::DbError ("Parameter NAME not found") when absent.
    Param param(const QString& name);
    /// Same as param() (IBX's ParamByName).
    Param paramByName(const QString& name) { return param(name); }
    /// The parameter at \p index (0-based, as paramNames()).
    Param param(int index);
    /// Sets every parameter to NULL.
    void clearParams();

    /// Executes a statement that returns no cursor (INSERT, UPDATE, DELETE, DDL, EXECUTE PROCEDURE,
    /// a singleton ... RETURNING); a returned row is readable through the field accessors.
    /// A select is opened instead and its first row fetched. Throws plat::DbError.
    void execute();
    /// Same as execute() (IBX's ExecQuery / ExecSQL).
    void execSql() { execute(); }
    /// Rows inserted, updated or deleted by the last execute().
    qint64 rowsAffected();

    /// Opens the cursor of a select and fetches the first row (eof() tells whether there was one).
    void open();
    /// Fetches the next row; false (and eof()) at the end.
    bool next();
    /// True when the cursor is past its last row or not open.
    bool eof() const;
    /// True while a cursor is open.
    bool isOpen() const;
    /// Closes the cursor (does nothing when none is open).
    void close();

    /// Number of result columns; 0 before prepare() or for statements without a result.
    int fieldCount() const;
    const FieldInfo& fieldInfo(int index) const override;
    /// Index of column \p name (case-insensitive), or -1.
    int fieldIndex(const QString& name) const;
    /// The column \p name of the current row; throws plat::DbError ("Field NAME not found").
    Field field(const QString& name);
    /// Same as field() (IBX's FieldByName).
    Field fieldByName(const QString& name) { return field(name); }
    Field field(int index);

    /// Direct reads of the current row by column index (no name lookup; for tight loops).
    bool isNull(int index) const { return fieldIsNull(index); }
    qint64 asInt64(int index) const { return fieldInt64(index); }
    double asDouble(int index) const { return fieldDouble(index); }
    QString asString(int index) const { return fieldString(index); }
    QVariant value(int index) const { return fieldValue(index); }

    /// Direct binds by parameter index (see paramNames()), for tight loops.
    void setNull(int index) { setParamValue(index, QVariant()); }
    void setInt64(int index, qint64 value) { setParamInt64(index, value); }
    void setDouble(int index, double value) { setParamDouble(index, value); }
    void setString(int index, const QString& value) { setParamString(index, value); }
    void setValue(int index, const QVariant& value) { setParamValue(index, value); }

    /// Back-end state; used by the other classes of this folder only.
    struct Impl;
    Impl* impl() const { return mImpl.get(); }

private:
    bool fieldIsNull(int index) const override;
    QVariant fieldValue(int index) const override;
    qint64 fieldInt64(int index) const override;
    double fieldDouble(int index) const override;
    QString fieldString(int index) const override;
    QDateTime fieldDateTime(int index) const override;
    QByteArray fieldBytes(int index) const override;
    qint64 fieldScaledInt64(int index) const override;
    int fieldTimeTenthMs(int index) const override;
    void setFieldValue(int index, const QVariant& value) override;
    void setParamValue(int index, const QVariant& value) override;
    void setParamInt64(int index, qint64 value) override;
    void setParamDouble(int index, double value) override;
    void setParamString(int index, const QString& value) override;
    QVariant paramValue(int index) const override;

    std::unique_ptr<Impl> mImpl;
};

} // namespace plat::db
