// Schema object kind: an index on a table, with the index compare steps of the comparison.
#pragma once

#include "src/common/dbcClasses.h"

namespace dravik {

/// An index: its columns (each optionally descending) or the expression of a computed index,
/// uniqueness, direction and whether it is active.
class TIdxData final : public TDbObj {
public:
    /// Sets the kind code dboIndex; a new index is active.
    explicit TIdxData(TCustomObjs* aObjs);
    ~TIdxData() override;
    QString ClassName() const override { return QStringLiteral("TIdxData"); }

    /// Storage clause of other servers.
    TTableSpace& TblSpace() { return fTblSpace; }
    const TTableSpace& TblSpace() const { return fTblSpace; }

    bool Unique = false;
    bool Bitmap = false;
    /// A descending index.
    bool Desc = false;
    /// The indexed table.
    QString TblName;
    /// The indexed columns in order, each under its name; its object (owned, may be null) with
    /// IndexSortType 2 marks a descending column.
    NamedList<TFldData> Flds;
    bool Active = true;
    /// Number of segments as the server reports it; not part of any text.
    int SegmentCount = 0;
    // Attributes of other servers.
    bool Clustered = false;
    QString FileGroup;
    bool Primary = false;
    bool Xml = false;
    NamedList<TFldData> IncludeCols;
    QString UsingIndex;
    TIndexOptions XmlIndexOptions;
    QString WhereCond;
    QString IndexType;
    QString Parameters;
    QString ClusterName;
    bool NoLogging = false;
    QString TableSpace;
    bool Compress = false;
    bool NoCompress = false;
    int FillFactor = 0;
    TIndexOptions IndexOptions;
    bool FullText = false;
    QString KeyIndex;
    QString CatalogName;
    QString CatalogFileGroup;
    TFullTextIndexOptions FullTextIndexOptions;
    bool Spatial = false;
    bool AllowReverseScans = false;

    /// The column list: each column, " DESC" after a descending one, separated by ", ".
    QString FieldsSeq() const;
    /// Releases the column objects and empties both column lists.
    void ClearFlds();

    // --- Virtual slots
    /// For MySQL the table name, ".", the name; otherwise the common key.
    QString ReadObjKeyDef() const override;
    /// "CREATE [UNIQUE ][DESC ]INDEX <name> ON <table>(<columns>)", or " COMPUTED BY" + the
    /// expression. Whether the index is active is no part of it.
    QString Def() const override;
    /// Also reconnects before the drop: Firebird drops an index only while no statement of the
    /// attachment uses it.
    void DoBeforeDrop() override;
    /// The common drop text ("DROP INDEX <name>").
    QString DropDef() const override;

    // --- Its part of the shared steps of TDbObj
    QString descriptionStatement(DescriptionForm aForm, const DescriptionParts& aParts) const override;
    QString exportFileKind() const override;
    std::pair<QString, TDbObject> maskedNameAndKind() const override;

protected:
    KindListBase* kindList(TCustomObjs& aObjs) const override;

private:
    TTableSpace fTblSpace;
};

/// Compare step: drops the target's indices that the master lacks.
void DropIndices(TCustomDBComparer& aComparer);
/// Compare step: creates the master's indices that do not exist in the target (new ones, and
/// those dropped earlier in the script), inactive ones made inactive at once.
void CreateIndices(TCustomDBComparer& aComparer);
/// Compare step: re-creates the paired indices whose definition differs and switches those whose
/// activity alone differs.
void AlterIndices(TCustomDBComparer& aComparer);

} // namespace dravik
