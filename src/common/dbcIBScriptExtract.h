// The script extractor of InterBase/Firebird schemas.
#pragma once

#include "src/common/dbcCustomScriptExtract.h"

namespace dravik {

/// Reads InterBase/Firebird scripts with the body parser, so that what routines, triggers, views
/// and checks use becomes dependency links as it does for a schema read from a database.
class TIBScriptExtract : public TCustomScriptExtract {
public:
    explicit TIBScriptExtract(QObject* aOwner = nullptr);
    QString ClassName() const override;

protected:
    std::unique_ptr<TCustomParser> CreateParser() override;
};

} // namespace dravik
