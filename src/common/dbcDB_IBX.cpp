// The query of the schema comparer's Firebird connection, over the database layer's statement.
#include "src/common/dbcDB_IBX.h"

#include "platform/db/statement.h"
#include "platform/error.h"

namespace dravik {

TDBCIBXQuery::TDBCIBXQuery(plat::db::Transaction* aTransaction, QObject* aOwner)
    : TDBCQuery(aOwner), fQuery(std::make_unique<plat::db::Statement>(aTransaction)) {}

TDBCIBXQuery::~TDBCIBXQuery() = default;

void TDBCIBXQuery::setSQL(const QStringList& Value) {
    fSQL = Value;
    SyncIBXParams();
}

void TDBCIBXQuery::SyncIBXParams() {
    // The statement still holds the old text and perhaps open rows, so both are given up before
    // the list is rebuilt; bind sends the new text later, when the query is opened, executed or
    // prepared.
    fQuery->close();
    fQuery->unprepare();
    if (!fParamCheck)
        return;
    TParams fresh;
    ParseSQLParams(&fresh, fSQL.join(kCRLF), true);
    // Values are carried over by name, so a parameter keeps its value even when the new text moves
    // it to another place. A name that was not in the old text starts without a value.
    for (int i = 0; i < fresh.Count(); ++i)
        if (const TParam* old = fParams.FindParam(fresh.Items(i)->Name)) {
            fresh.Items(i)->Value = old->Value;
            fresh.Items(i)->IsBlob = old->IsBlob;
        }
    fParams.Assign(fresh);
}

void TDBCIBXQuery::bind() {
    QString text = fSQL.join(kCRLF);
    fPositions.clear();
    if (fParamCheck) {
        // The text is parsed again to learn the name behind each placeholder in order: a text with
        // :ID twice gives two entries in fPositions, both served by the value of ID. A text
        // without references is sent unchanged.
        TParams refs;
        const QString rewritten = ParseSQLParams(&refs, text, true);
        if (refs.Count() > 0) {
            text = rewritten;
            for (int i = 0; i < refs.Count(); ++i)
                fPositions << refs.Items(i)->Name;
        }
    }
    if (fQuery->sql() != text)
        fQuery->setSql(text);
    fQuery->prepare();
    if (fPositions.isEmpty())
        return;
    // The statement's own count is compared with the parsed one before binding, since values go in
    // by position and a mismatch would put them at the wrong parameters.
    if (fQuery->paramCount() != fPositions.size())
        throw plat::Error(QStringLiteral("The statement has %1 parameters but its text %2 references")
                              .arg(fQuery->paramCount())
                              .arg(fPositions.size()));
    for (int k = 0; k < fPositions.size(); ++k) {
        const TParam* p = fParams.FindParam(fPositions.at(k));
        fQuery->setValue(k, p ? p->Value : QVariant());
    }
}

bool TDBCIBXQuery::Eof() const {
    return fQuery->eof();
}

int TDBCIBXQuery::FieldCount() const {
    return fQuery->isOpen() ? fQuery->fieldCount() : 0;
}

plat::db::Field TDBCIBXQuery::Fields(int Index) {
    if (Index < 0 || Index >= FieldCount())
        return TDBCQuery::Fields(Index);
    return fQuery->field(Index);
}

void TDBCIBXQuery::First() {
    if (fQuery->isOpen())
        fQuery->close();
    Open();
}

void TDBCIBXQuery::Last() {
    while (fQuery->isOpen() && fQuery->next()) {
    }
}

void TDBCIBXQuery::Next() {
    fQuery->next();
}

plat::db::Field TDBCIBXQuery::FieldByName(const QString& aName) {
    return fQuery->field(aName);
}

void TDBCIBXQuery::Open() {
    bind();
    fQuery->open();
}

void TDBCIBXQuery::Close() {
    fQuery->close();
}

void TDBCIBXQuery::ExecSQL() {
    bind();
    fQuery->execute();
}

void TDBCIBXQuery::Prepare() {
    bind();
}

} // namespace dravik
