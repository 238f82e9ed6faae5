// The statements an editable dataset posts its changes with (IBX's TIBUpdateSQL).
#pragma once

#include <QString>
#include <QStringList>

namespace plat::db {

/// Holds the four statements a Query uses to write its edits back. In every one, ":FIELD" is the
/// record's new value of column FIELD and ":OLD_FIELD" its value before the edit (IBX's rules);
/// all values are bound. The refresh statement reads the posted row back (typically by key) so
/// that values the database computed (triggers, defaults) show at once. An empty text means the
/// action is not allowed: edit(), insert() or remove() then throw plat::Error.
/// Owned by the caller; it must outlive the Query it is set on.
class UpdateSql {
public:
    UpdateSql() = default;
    UpdateSql(const QString& modifySql, const QString& insertSql, const QString& deleteSql,
              const QString& refreshSql = {})
        : mModifySql(modifySql), mInsertSql(insertSql), mDeleteSql(deleteSql), mRefreshSql(refreshSql) {}

    void setModifySql(const QString& sql) { mModifySql = sql; }
    void setInsertSql(const QString& sql) { mInsertSql = sql; }
    void setDeleteSql(const QString& sql) { mDeleteSql = sql; }
    void setRefreshSql(const QString& sql) { mRefreshSql = sql; }
    const QString& modifySql() const { return mModifySql; }
    const QString& insertSql() const { return mInsertSql; }
    const QString& deleteSql() const { return mDeleteSql; }
    const QString& refreshSql() const { return mRefreshSql; }

    /// The statements of a table edited whole by its single-column key: every column but the key
    /// is written on a modify, every column on an insert, and the refresh reads them all back.
    static UpdateSql forTable(const QString& table, const QString& key, const QStringList& columns) {
        QStringList sets, values;
        for (const QString& name : columns) {
            values << QLatin1Char(':') + name;
            if (name != key)
                sets << name + QStringLiteral(" = :") + name;
        }
        const QString all = columns.join(QStringLiteral(", "));
        return UpdateSql(QStringLiteral("update %1 set %2 where %3 = :OLD_%3")
                             .arg(table, sets.join(QStringLiteral(", ")), key),
                         QStringLiteral("insert into %1 (%2) values (%3)")
                             .arg(table, all, values.join(QStringLiteral(", "))),
                         QStringLiteral("delete from %1 where %2 = :OLD_%2").arg(table, key),
                         QStringLiteral("select %1 from %2 where %3 = :%3").arg(all, table, key));
    }

private:
    QString mModifySql;
    QString mInsertSql;
    QString mDeleteSql;
    QString mRefreshSql;
};

} // namespace plat::db
