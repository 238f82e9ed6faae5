// Schema object kind: a table with its ordered columns.
#pragma once

#include "src/common/dbcClasses.h"

namespace dravik {

/// A table. Owns its columns, in column order.
class TTblData final : public TDbObj {
public:
    /// Sets the kind code dboTable; column lookups are case-sensitive (not for an MSSQL schema).
    explicit TTblData(TCustomObjs* aObjs);
    ~TTblData() override;
    QString ClassName() const override { return QStringLiteral("TTblData"); }

    /// While set, the table's definition leaves out computed columns and creating the table does
    /// not mark them created.
    bool SkipComputedDef() const { return fSkipComputedDef; }
    void setSkipComputedDef(bool Value) { fSkipComputedDef = Value; }
    /// The table's column order must be written.
    bool UpdateFieldPosition() const { return fUpdFldPos; }
    void setUpdateFieldPosition(bool Value) { fUpdFldPos = Value; }

    /// The columns, each under its name, in column order.
    NamedList<TFldData> Flds;

private:
    bool fSkipComputedDef = false;
    bool fUpdFldPos = false;
};

} // namespace dravik
