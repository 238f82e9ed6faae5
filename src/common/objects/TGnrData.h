// Schema object kind: a generator (sequence), and the compare steps that create and drop
// generators. No statement ever sets a generator's value.
#pragma once

#include <memory>

#include "src/common/dbcClasses.h"

namespace dravik {

/// A generator (called a sequence by other servers). Its current value is neither read nor
/// written by the comparison: a created generator starts where the server starts it and an
/// existing one keeps its value.
class TGnrData final : public TDbObj {
public:
    /// Sets the kind code dboGenerator, a cache of 20 and no bounds; unless aOwner is a column (the
    /// sequence of an identity column) the generator makes its own value type item, owned by it.
    explicit TGnrData(TCustomObjs* aObjs, TDbObj* aOwner = nullptr);
    ~TGnrData() override;
    QString ClassName() const override { return QStringLiteral("TGnrData"); }

    /// The upper bound as text; writing 27 nines stores an empty text and sets NoMaxValue.
    QString MaxValue() const { return fMaxValue; }
    void setMaxValue(const QString& Value);
    /// The cache size as text; writing "0" stores an empty text and sets NoCache.
    QString Cache() const { return fCache; }
    void setCache(const QString& Value);
    /// Writing true also empties Cache.
    bool NoCache() const { return fNoCache; }
    void setNoCache(bool Value);
    /// The value type of the sequence (other servers); null for an identity column's sequence.
    TFldData* FldData() const { return fData.get(); }

    /// A current value; not filled by the readers, not consulted by the comparison.
    int Value = 0;
    // Sequence attributes of other servers.
    QString MinValue;
    QString StartWith;
    QString IncrementBy;
    QString OwnedBy;
    bool NoMinValue = true;
    bool NoMaxValue = true;
    bool Order = false;
    bool Cycle = false;
    bool Temporary = false;

    // --- Overridden slots
    /// "CREATE GENERATOR " + name.
    QString Def() const override;
    /// "DROP GENERATOR " + name; for InterBase 4 to 6, which have no DROP GENERATOR, a delete from
    /// the generators' system table.
    QString DropDef() const override;
    /// The options list of other servers' sequences; empty here.
    QString ParamDef() const;

    // --- Its part of the shared steps of TDbObj
    QString descriptionStatement(DescriptionForm aForm, const DescriptionParts& aParts) const override;
    QString exportFileKind() const override;
    std::pair<QString, TDbObject> maskedNameAndKind() const override;

protected:
    KindListBase* kindList(TCustomObjs& aObjs) const override;

private:
    QString fMaxValue;
    QString fCache;
    bool fNoCache = false;
    std::unique_ptr<TFldData> fData;
};

// --- Compare steps, run while coGenerator is compared.

/// Creates the master generators the target lacks.
void CreateGenerators(TCustomDBComparer& aComparer);
/// Writes the descriptions that differ; Firebird generators are never altered.
void AlterGenerators(TCustomDBComparer& aComparer);
/// Drops the target generators the master lacks.
void DropGenerators(TCustomDBComparer& aComparer);

} // namespace dravik
