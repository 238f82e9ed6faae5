// Schema object kind: a table with its ordered columns, its CREATE TABLE text and its part of the
// drop-and-recreate cascade.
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
    /// The table's column order must be written. Writing it also raises the paired table's flag.
    bool UpdateFieldPosition() const { return fUpdFldPos; }
    void setUpdateFieldPosition(bool Value);
    /// Storage options of other servers.
    TTableSpace& TblSpace() { return fTblSpace; }
    const TTableSpace& TblSpace() const { return fTblSpace; }

    /// The columns, each under its name, in column order.
    NamedList<TFldData> Flds;
    /// The master table exists in the target.
    bool Exists = false;
    /// Table and all its columns equal the target's.
    bool Compare = false;
    /// Not consulted.
    TGrantPrivilegeSet Grant;
    /// The file of an external table.
    QString ExternalFile;
    /// A global temporary table and what a commit does with its rows.
    bool GlobalTemporary = false;
    TTblOnCommit TblOnCommit = tocUnknown;
    // Attributes of other servers.
    bool LocalTemporary = false;
    bool Temporary = false;
    QString FileGroup;
    QString OfType;
    QString AsSelect;
    QString NestedTable;
    QString NestedTableExpr;
    QString StoreAs;
    QString Storage;
    QString ClusterName;
    QString ClusterFlds;
    QString Lob;
    bool NoLogging = false;
    bool Compress = false;
    QString TableSpace;
    QString Partition1;
    QString Partition2;
    bool VolatileCardinality = false;
    bool WithOids = false;

    // --- Virtual slots
    /// The stored flag.
    bool GetObjCreated() const override;
    /// The CREATE TABLE text (CreateDef).
    QString Def() const override;
    /// Creates the table when it is missing (its CREATE TABLE statement, then an empty line);
    /// when it exists, adds the computed columns that can be added now.
    void CreateDependDef() override;
    /// Drops the table's triggers, indices, constraints and computed columns first, then the
    /// common dependants.
    void DoBeforeDrop() override;
    /// Marks the columns created (the computed ones only while they are part of the text).
    void DoBeforeCreate() override;
    void DoAfterCreate() override;
    /// "CREATE [GLOBAL TEMPORARY ]TABLE <name>(<columns>)" with its external file or commit clause.
    QString CreateDef() const override;
    /// "DROP TABLE <name>".
    QString DropDef() const override;

    /// Raises the re-create flag of every view that depends on the table.
    void SetViewsReCreateFlag();
    bool HasIdentity() const;
    bool HasComputedColumns() const;
    /// Adds every computed column that does not exist yet.
    void CreateComputedFields();

    // --- Its part of the shared steps of TDbObj
    QString descriptionStatement(DescriptionForm aForm, const DescriptionParts& aParts) const override;
    QString exportFileKind() const override;
    std::pair<QString, TDbObject> maskedNameAndKind() const override;
    std::vector<const TDbObj*> describedMembers() const override;

protected:
    KindListBase* kindList(TCustomObjs& aObjs) const override;
    void markPartsDropped() override;
    void createBeforeUser(TDbObj* aUser, TDependObj* aEntry) override;

private:
    bool fSkipComputedDef = false;
    bool fUpdFldPos = false;
    TTableSpace fTblSpace;
};

// --- Compare steps of tables, run through the comparer, which holds the two schemas, the
// executor, the compared kinds and the options.

/// Pairs the columns of paired tables and records what differs: a master table's Exists and
/// Compare, a master column's Exists, Compare and the positions on both sides.
void PrepareTableFields(TCustomDBComparer& aComparer);
/// Creates the master tables the target lacks: the table without its computed columns, then the
/// computed columns whose dependencies exist.
void CreateTables(TCustomDBComparer& aComparer);
/// Adds the master columns the target tables lack: plain ones first, computed ones in a second
/// pass. A column that cannot be written is reported ("Create field: ...") and skipped.
void AlterTables(TCustomDBComparer& aComparer);
/// Changes the tables that differ: descriptions, the temporary kind, the changed columns
/// (AlterTableFields) and the column order check.
void ReCreateTables(TCustomDBComparer& aComparer);
/// Drops the target columns the master tables lack, then the target tables the master lacks.
void DropTableFields(TCustomDBComparer& aComparer);
/// Writes the master's column order of every table whose order must be written.
void UpdateColumnPositions(TCustomDBComparer& aComparer);
/// Raises UpdateFieldPosition of every paired table whose same columns stand in another order.
void CheckFieldPositions(TCustomDBComparer& aComparer);
/// The position statements of one master table, when its order must be written.
void UpdateTableFieldPositions(TCustomDBComparer& aComparer, TTblData* aTable);

} // namespace dravik
