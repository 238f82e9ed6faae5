// The statements an editable dataset posts its changes with (IBX's TIBUpdateSQL).
#pragma once

#include <QString>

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

private:
    QString mModifySql;
    QString mInsertSql;
    QString mDeleteSql;
    QString mRefreshSql;
};

} // namespace plat::db
