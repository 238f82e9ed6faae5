// The script extractor of InterBase/Firebird schemas.
#include "src/common/dbcIBScriptExtract.h"

#include "src/common/dbcIBExParser.h"

namespace dravik {

TIBScriptExtract::TIBScriptExtract(QObject* aOwner) : TCustomScriptExtract(aOwner) {
    fDatabaseType = dbInterBase;
}

QString TIBScriptExtract::ClassName() const {
    return QStringLiteral("TIBScriptExtract");
}

std::unique_ptr<TCustomParser> TIBScriptExtract::CreateParser() {
    // The parser reads the version and dialect from the schema's server options as it goes.
    return std::make_unique<TIbExParser>(this);
}

} // namespace dravik
