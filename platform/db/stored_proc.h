// An executable stored procedure with named inputs and outputs (IBX's TIBStoredProc).
#pragma once

#include "platform/db/field.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace plat::db {

class Transaction;

/// Runs "EXECUTE PROCEDURE name(...)" with the procedure's input parameters bound by name; its
/// output parameters are read by name afterwards. The parameter list is read from the database's
/// metadata when the procedure is first prepared. Not thread safe.
class StoredProc {
public:
    explicit StoredProc(Transaction* transaction = nullptr, const QString& procedureName = {});
    ~StoredProc();
    StoredProc(const StoredProc&) = delete;
    StoredProc& operator=(const StoredProc&) = delete;

    void setTransaction(Transaction* transaction);
    Transaction* transaction() const;
    /// The procedure's name (IBX's StoredProcName); prepared again on next use.
    void setStoredProcName(const QString& name);
    const QString& storedProcName() const;

    /// Reads the parameter lists and prepares the call. Throws plat::DbError (unknown procedure).
    void prepare();
    /// Input parameter names in declaration order (upper case).
    QStringList inputNames();
    /// Output parameter names in declaration order (upper case).
    QStringList outputNames();

    /// Input parameter \p name (case-insensitive); throws plat::DbError when absent. An input
    /// never set is NULL.
    Param param(const QString& name);
    Param paramByName(const QString& name) { return param(name); }
    /// Output parameter \p name of the last execProc(); throws plat::DbError when absent.
    Field output(const QString& name);

    /// Runs the procedure. Throws plat::DbError with the engine's text (including exceptions the
    /// procedure raises).
    void execProc();

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

} // namespace plat::db
