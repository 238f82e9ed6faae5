// The query of the schema comparer's Firebird connection, over the database layer's statement.
#pragma once

#include <memory>

#include "src/common/dbcDBEngine.h"

namespace plat::db {
class Statement;
class Transaction;
} // namespace plat::db

namespace dravik {

/// A forward-only query in the transaction of its Firebird connection. With ParamCheck on (the
/// default) its parameter list follows the SQL text: every change of the text rebuilds the list
/// with ParseSQLParams, keeping the values of parameters whose names survive the change; the text
/// then runs with each reference replaced by a bound value (a name referenced twice gets the value
/// of its first parameter at both places). With ParamCheck off the text runs as written.
/// Statements raise plat::Error with the server's text. Not thread safe.
class TDBCIBXQuery : public TDBCQuery {
public:
    /// A query in aTransaction (not owned; the statement forgets it when it is destroyed).
    explicit TDBCIBXQuery(plat::db::Transaction* aTransaction, QObject* aOwner = nullptr);
    ~TDBCIBXQuery() override;

    /// The database layer's statement that does the work.
    plat::db::Statement& InternalQuery() { return *fQuery; }

    QStringList SQL() const override { return fSQL; }
    void setSQL(const QStringList& Value) override;
    bool Eof() const override;
    void setParamCheck(bool Value) override { fParamCheck = Value; }
    bool ParamCheck() const override { return fParamCheck; }
    TParams* Params() override { return &fParams; }
    int FieldCount() const override;
    plat::db::Field Fields(int Index) override;
    /// Runs the select again from its first row.
    void First() override;
    /// Reads past the last row.
    void Last() override;
    void Next() override;
    plat::db::Field FieldByName(const QString& aName) override;
    void Open() override;
    void Close() override;
    void ExecSQL() override;
    void Prepare() override;

private:
    /// Rebuilds the parameter list from the text (the IBX query's SyncIBXParams).
    void SyncIBXParams();
    /// Gives the statement its text and binds the parameter values.
    void bind();

    QStringList fSQL;
    TParams fParams;
    bool fParamCheck = true;
    /// The parameter name at each "?" of the text sent.
    QStringList fPositions;
    std::unique_ptr<plat::db::Statement> fQuery;
};

} // namespace dravik
