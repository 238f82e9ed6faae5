// Schema object kind: a character-set conversion of PostgreSQL; never made on the Firebird paths.
#pragma once

#include "src/common/dbcClasses.h"

namespace dravik {

/// A character-set conversion of PostgreSQL; never made on the Firebird paths.
class TCnvData final : public TDbObj {
public:
    /// Sets the kind code dboConversion.
    explicit TCnvData(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TCnvData"); }

    /// The default conversion between its two encodings.
    bool DefConv = false;
    QString ForSource;
    QString ToDest;
    /// The function that converts.
    QString ConvFunc;

    /// "CREATE [DEFAULT ]CONVERSION <schema>.<name> FOR <source> TO <destination> FROM
    /// <schema>.<function>".
    QString Def() const override;
    /// "DROP CONVERSION <schema>.<name>".
    QString DropDef() const override;

    // --- Its part of the shared steps of TDbObj
    std::pair<QString, TDbObject> maskedNameAndKind() const override;

protected:
    KindListBase* kindList(TCustomObjs& aObjs) const override;
};

} // namespace dravik
