// Schema object kind: a table constraint (primary, unique or foreign key, check), with the
// constraint compare steps of the comparison.
#pragma once

#include "src/common/dbcClasses.h"

namespace dravik {

/// Kinds of constraint; a set holds bit n for kind n.
enum TConstraintType : int {
    ctPKey = 0,
    ctUnique = 1,
    ctFKey = 2,
    ctCheck = 3,
    ctKey = 4,
    ctDefault = 5,
    ctNotNull = 6,
    ctReferences = 7,
};
using TConstraintTypeSet = EnumSet<TConstraintType>;

/// A referential rule of a foreign key.
enum TUDAction : int { udaNoAction = 0, udaRestrict = 1, udaCascade = 2, udaDefault = 3, udaNull = 4 };
/// The match kind of a foreign key (other servers).
enum TMatchAction : int { maSimple = 0, maFull = 1, maPartial = 2 };

/// A constraint. One the server named itself has an empty name and that name in SysName.
class TCtrData final : public TDbObj {
public:
    /// A new constraint reads as a foreign key of kind code dboConstraint until its kind is set.
    explicit TCtrData(TCustomObjs* aObjs);
    ~TCtrData() override;
    QString ClassName() const override { return QStringLiteral("TCtrData"); }

    TConstraintType ctType() const { return fCtType; }
    /// Also sets the kind code (ctKey and ctNotNull leave it).
    void setctType(TConstraintType Value);
    /// Storage clause of other servers.
    TTableSpace& TblSpace() { return fTblSpace; }
    const TTableSpace& TblSpace() const { return fTblSpace; }
    /// The constrained table, the referenced table of a foreign key and its schema (upper-cased
    /// for an MSSQL schema that compares names case-insensitively).
    QString TblName() const { return fTblName; }
    void setTblName(const QString& Value);
    QString RefTblName() const { return fRefTblName; }
    void setRefTblName(const QString& Value);
    QString RefSchema() const { return fRefSchema; }
    void setRefSchema(const QString& Value);

    /// The constrained columns in order (objects owned, may be null).
    NamedList<TFldData> Flds;
    QString RefUser;
    QString FkRoleName;
    /// The referenced columns in order (objects owned, may be null).
    NamedList<TFldData> RefFlds;
    TMatchAction Match = maSimple;
    TUDAction OnUpdate = udaNoAction;
    TUDAction OnDelete = udaNoAction;
    /// The index that enforces the key, and whether it is descending.
    bool UsingDescIndex = false;
    QString UsingIndex;
    /// The foreign key is checked at commit.
    bool CheckOnCommit = false;
    // Attributes of other servers; the last two also reach the Firebird text when set.
    bool Clustered = false;
    bool WithCheck = false;
    bool WithNoCheck = false;
    int FillFactor = 0;
    QString FileGroup;
    bool NotForReplication = false;
    bool Deferrable = false;
    bool InitiallyDeferred = false;
    bool DeferrableInitiallyDeferred = false;
    TIndexOptions IndexOptions;

    /// The constrained column list, each name quoted as needed, separated by ", ".
    QString FieldsSeq() const;
    /// The referenced column list.
    QString RefFldsSeq() const;
    /// The constraint clause: "[CONSTRAINT <name> ]PRIMARY KEY (<columns>)" and the other kinds.
    QString ConstraintDef(bool ForField) const;

    // --- Virtual slots
    /// The name, else SysName, else Def.
    QString GetCaption() const override;
    /// A named constraint's name; an unnamed one's Def written without quotes (as in dialect 1),
    /// so unnamed constraints of the same definition pair across dialects.
    QString ReadObjKeyDef() const override;
    /// "ALTER TABLE <table> ADD " + ConstraintDef.
    QString Def() const override;
    /// A primary or unique key reconnects and drops the foreign keys that reference it.
    void DoBeforeDrop() override;
    /// Creates the table and the columns the constraint needs.
    void DoBeforeCreate() override;
    /// "ALTER TABLE <table> DROP CONSTRAINT <name or SysName>"; a constraint without any name can
    /// only be dropped by writing the system tables, so its text is a comment.
    QString DropDef() const override;

    // --- Its part of the shared steps of TDbObj
    QString exportFileKind() const override;
    std::pair<QString, TDbObject> maskedNameAndKind() const override;

protected:
    KindListBase* kindList(TCustomObjs& aObjs) const override;
    QString dropName() const override;

private:
    QString quote(const QString& aName) const;
    QString fieldList(const NamedList<TFldData>& aList) const;

    TConstraintType fCtType = ctFKey;
    TTableSpace fTblSpace;
    QString fTblName;
    QString fRefTblName;
    QString fRefSchema;
    // While set, names are written without quotes (the key of an unnamed constraint).
    mutable bool mKeyText = false;
};

/// Compare step: drops the target's constraints of the compared kinds that the master lacks or
/// defines otherwise.
void DropConstraints(TCustomDBComparer& aComparer);
/// Compare step: creates the master's constraints of the kinds in K that do not exist in the
/// target, in groups (keys before foreign keys).
void CreateConstraints(TCustomDBComparer& aComparer, TConstraintTypeSet K);

} // namespace dravik
