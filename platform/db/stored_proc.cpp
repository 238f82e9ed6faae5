// An executable stored procedure with named inputs and outputs (IBX's TIBStoredProc).
#include "platform/db/stored_proc.h"

#include "platform/db/statement.h"
#include "platform/error.h"

#include <QRegularExpression>

namespace plat::db {

// The call statement holds the transaction: it forgets it when the transaction is destroyed.
struct StoredProc::Impl {
    QString name;
    // Upper-cased and in the order of the call's '?' markers, so an index here is also the
    // parameter index in the call.
    QStringList inputs;
    QStringList outputs;
    Statement call;
    bool prepared = false;
};

StoredProc::StoredProc(Transaction* transaction, const QString& procedureName)
    : mImpl(std::make_unique<Impl>()) {
    mImpl->call.setTransaction(transaction);
    mImpl->name = procedureName;
}

StoredProc::~StoredProc() = default;

void StoredProc::setTransaction(Transaction* transaction) {
    mImpl->call.setTransaction(transaction);
}

Transaction* StoredProc::transaction() const {
    return mImpl->call.transaction();
}

void StoredProc::setStoredProcName(const QString& name) {
    // An unchanged name keeps the prepared call and its bound values. The comparison is exact, so
    // a mere change of case prepares again.
    if (name == mImpl->name)
        return;
    mImpl->name = name;
    mImpl->prepared = false;
    mImpl->call.setSql(QString());
}

const QString& StoredProc::storedProcName() const {
    return mImpl->name;
}

void StoredProc::prepare() {
    Impl& d = *mImpl;
    // Unquoted identifiers are stored in upper case in the system tables, so " my_proc" is looked
    // up as MY_PROC.
    const QString name = d.name.trimmed().toUpper();
    // The name goes into the statement text, so it must be a plain identifier.
    static const QRegularExpression kIdentifier(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    if (!kIdentifier.match(name).hasMatch())
        throw DbError(QStringLiteral("Invalid stored procedure name %1").arg(d.name));
    // The left join still yields one row, with a null parameter name, for a procedure without
    // parameters; no row at all means the procedure does not exist.
    Statement meta(d.call.transaction(),
                   QStringLiteral("select trim(p.rdb$parameter_name), p.rdb$parameter_type"
                                  " from rdb$procedures r left join rdb$procedure_parameters p"
                                  " on p.rdb$procedure_name = r.rdb$procedure_name"
                                  " where r.rdb$procedure_name = :NAME"
                                  " order by p.rdb$parameter_type, p.rdb$parameter_number"));
    meta.param(QStringLiteral("NAME")).setString(name);
    d.inputs.clear();
    d.outputs.clear();
    bool found = false;
    // open() has already fetched the first row, so next() comes only after a row is handled.
    for (meta.open(); !meta.eof(); meta.next()) {
        found = true;
        if (meta.isNull(0))
            continue;
        (meta.asInt64(1) == 0 ? d.inputs : d.outputs) << meta.asString(0).toUpper();
    }
    if (!found)
        throw DbError(QStringLiteral("Stored procedure %1 not found").arg(name));
    QStringList marks;
    for (qsizetype i = 0; i < d.inputs.size(); ++i)
        marks << QStringLiteral("?");
    // Two inputs give "EXECUTE PROCEDURE P(?,?)", none gives no parentheses. Setting the text
    // clears bound values, so an explicit prepare() belongs before the parameters are set.
    d.call.setSql(QStringLiteral("EXECUTE PROCEDURE ") + name +
                  (marks.isEmpty() ? QString() : QStringLiteral("(") + marks.join(u',') + u')'));
    d.call.prepare();
    // Set last, so when a first prepare fails the next use tries again.
    d.prepared = true;
}

QStringList StoredProc::inputNames() {
    if (!mImpl->prepared)
        prepare();
    return mImpl->inputs;
}

QStringList StoredProc::outputNames() {
    if (!mImpl->prepared)
        prepare();
    return mImpl->outputs;
}

Param StoredProc::param(const QString& name) {
    if (!mImpl->prepared)
        prepare();
    // Searched in the metadata list because the call itself knows its markers only as "?1", "?2"
    // and so on. An output name is not found here.
    const qsizetype index = mImpl->inputs.indexOf(name.trimmed().toUpper());
    if (index < 0)
        throw DbError(QStringLiteral("Parameter %1 not found").arg(name));
    return mImpl->call.param(int(index));
}

Field StoredProc::output(const QString& name) {
    if (!mImpl->prepared)
        prepare();
    return mImpl->call.field(name);
}

void StoredProc::execProc() {
    // Values set through param() survive, since param() has already prepared the call and this
    // step is then skipped.
    if (!mImpl->prepared)
        prepare();
    mImpl->call.execute();
}

} // namespace plat::db
