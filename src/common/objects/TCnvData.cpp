// Schema object kind: a character-set conversion of PostgreSQL; never made on the Firebird paths.
#include "src/common/objects/TCnvData.h"

#include "src/common/objects/TCustomObjs.h"

namespace dravik {

// Writes the CREATE and DROP statements of a conversion from its fields, with names qualified by
// the schema, and ties it to the Cnv list.
TCnvData::TCnvData(TCustomObjs* aObjs) : TDbObj(aObjs) {
    setObjType(dboConversion);
}

QString TCnvData::Def() const {
    // One prefix serves both names, so the function is taken from the conversion's own schema.
    const QString schema = QuoteIdent(Schema()) + QLatin1Char('.');
    // ForSource and ToDest go in exactly as stored, so any quoting must already be part of them.
    return QStringLiteral("CREATE ") + (DefConv ? QStringLiteral("DEFAULT ") : QString()) +
           QStringLiteral("CONVERSION ") + schema + QuoteIdent(ObjName()) + QStringLiteral(" FOR ") +
           ForSource + QStringLiteral(" TO ") + ToDest + QStringLiteral(" FROM ") + schema +
           QuoteIdent(ConvFunc);
}

QString TCnvData::DropDef() const {
    return QStringLiteral("DROP CONVERSION ") + QuoteIdent(Schema()) + QLatin1Char('.') +
           QuoteIdent(ObjName());
}

std::pair<QString, TDbObject> TCnvData::maskedNameAndKind() const {
    return {ObjName(), dboConversion};
}

KindListBase* TCnvData::kindList(TCustomObjs& aObjs) const {
    return &aObjs.Cnv;
}

} // namespace dravik
