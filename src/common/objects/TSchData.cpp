// Schema object kind: a schema of servers that have schemas; the Firebird paths never make one.
#include "src/common/objects/TSchData.h"

namespace dravik {

TSchData::TSchData(TCustomObjs* aObjs) : TDbObj(aObjs) {}

QString TSchData::Def() const {
    QString r = QStringLiteral("CREATE SCHEMA ") + QuoteIdent(ObjName());
    if (DatabaseType() == dbMSSQL && !OwnName.isEmpty() && OwnName != ObjName())
        r += QStringLiteral(" AUTHORIZATION ") + QuoteIdent(OwnName);
    return r;
}

QString TSchData::DropDef() const {
    return QStringLiteral("DROP SCHEMA ") + QuoteIdent(ObjName());
}

} // namespace dravik
