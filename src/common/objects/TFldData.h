// Schema object kind: one typed item, a column of a table or view, a routine parameter or result,
// or the type of a domain. It is the one place where a data type is written.
#pragma once

#include <vector>

#include "src/common/dbcClasses.h"

namespace dravik {

/// Data types, in this order. iftDomain stands for an item typed by a named domain.
enum TDBFieldType : int {
    iftUnknown = 0,
    iftInteger = 1,
    iftBigInt = 2,
    iftFloat = 3,
    iftDoublePrecision = 4,
    iftFloat4 = 5,
    iftFloat8 = 6,
    iftDecFloat = 7,
    iftTinyInt = 8,
    iftReal = 9,
    iftDouble = 10,
    iftNumber = 11,
    iftLong = 12,
    iftLongRaw = 13,
    iftVarchar = 14,
    iftChar = 15,
    iftLongVarchar = 16,
    iftVarChar2 = 17,
    iftDate = 18,
    iftTime = 19,
    iftTimeStamp = 20,
    iftTimeTZ = 21,
    iftTimeStampTZ = 22,
    iftDateTime = 23,
    iftDateTime2 = 24,
    iftSmallDateTime = 25,
    iftDateTimeOffset = 26,
    iftGraphic = 27,
    iftVarGraphic = 28,
    iftGeometry = 29,
    iftPoint = 30,
    iftCurve = 31,
    iftLineString = 32,
    iftSurface = 33,
    iftPolygon = 34,
    iftGeometryCollection = 35,
    iftMultiPoint = 36,
    iftMultiCurve = 37,
    iftMultiLineString = 38,
    iftMultiSurface = 39,
    iftMultiPolygon = 40,
    iftBlob = 41,
    iftClob = 42,
    iftDbClob = 43,
    iftBinary = 44,
    iftLongBinary = 45,
    iftNumeric = 46,
    iftDecimal = 47,
    iftText = 48,
    iftNChar = 49,
    iftNVarChar = 50,
    iftNVarChar2 = 51,
    iftNText = 52,
    iftNClob = 53,
    iftSmallInt = 54,
    iftQuad = 55,
    iftCstring = 56,
    iftNationalChar = 57,
    iftRaw = 58,
    iftRowID = 59,
    iftURowID = 60,
    iftMediumInt = 61,
    iftYear = 62,
    iftTinyBlob = 63,
    iftMediumBlob = 64,
    iftLongBlob = 65,
    iftTinyText = 66,
    iftMediumText = 67,
    iftLongText = 68,
    iftEnum = 69,
    iftSet = 70,
    iftBit = 71,
    iftVarBit = 72,
    iftMoney = 73,
    iftSmallMoney = 74,
    iftGuid = 75,
    iftVarBinary = 76,
    iftImage = 77,
    iftBFile = 78,
    iftUniqueIdent = 79,
    iftSysName = 80,
    iftSqlVariant = 81,
    iftCursor = 82,
    iftCursorVarying = 83,
    iftTable = 84,
    iftXml = 85,
    iftIntervalYearToMonth = 86,
    iftIntervalDayToSecond = 87,
    iftSerial = 88,
    iftBigSerial = 89,
    iftByteA = 90,
    iftInterval = 91,
    iftInt2 = 92,
    iftInt4 = 93,
    iftInt8 = 94,
    iftOID = 95,
    iftBoolean = 96,
    iftDomain = 97,
};

/// The SQL keyword of a data type ("VARCHAR", "DOUBLE PRECISION", "? DataType" for iftUnknown);
/// empty for iftDomain, whose text is the domain's name.
QString fieldTypeName(TDBFieldType aType);

/// One dimension of an array column.
struct TDbArrayBound {
    int LowerBound = 0;
    int UpperBound = 0;
    bool operator==(const TDbArrayBound&) const = default;
};

/// A typed item. Columns and parameters are not filed in a kind list: they live in the field
/// lists of their owner, which owns them. The texts follow the server version and SQL dialect the
/// item renders with: its container's options, the target's while a comparison runs.
class TFldData final : public TDbObj {
public:
    /// Sets the kind code dboField and the owner (not owned, may be null); a column of a table
    /// also gets its sequence object.
    TFldData(TCustomObjs* aObjs, TDbObj* aOwnObj = nullptr);
    ~TFldData() override;
    QString ClassName() const override { return QStringLiteral("TFldData"); }

    // --- Fields, in declaration order
    /// The data type; iftDomain when the item is declared with a user domain.
    TDBFieldType FieldType = iftUnknown;
    /// For NUMERIC and DECIMAL: the storage type holding the value (SMALLINT, INTEGER, BIGINT or
    /// DOUBLE PRECISION); iftUnknown otherwise.
    TDBFieldType NumericFieldType = iftUnknown;
    /// Length in bytes as the server stores it.
    int FieldLength = 0;
    /// Length in characters of a CHAR, VARCHAR or CSTRING item; also the length of BINARY and
    /// VARBINARY.
    int CharLength = 0;
    /// The server's raw type code (RDB$FIELD_TYPE).
    int FldType = 0;
    int Precision = 0;
    /// Number of decimal places, positive (the system tables hold its negation).
    int Scale = 0;
    bool Nullable = true;
    /// Place in the table's column order, from 0.
    int Position = 0;
    /// The Position of the same-named column on the other side of a comparison, -1 when none.
    int PositionTarget = -1;
    /// The position number stored in the database.
    int DBPosition = 0;
    bool Unsigned = false;
    bool ZeroFill = false;
    bool Binary = false;
    bool AutoInc = false;
    /// A master column whose table and name exist in the target.
    bool Exists = false;
    /// The column's definition equals its target counterpart's.
    bool Compare = false;
    /// The domain that types the item.
    QString DomainName;
    QString DomainSchema;
    /// The name of the owning table, view, routine or domain.
    QString OwnName;
    /// The owning object (not owned), or null.
    TDbObj* OwnObj = nullptr;
    /// Character set and collation; empty (0) when they are the defaults.
    QString CharSet;
    int CharSetID = 0;
    QString Collation;
    int CollationID = 0;
    /// The check condition of a domain's or a column's own type, in its parentheses, without
    /// the CHECK keyword; empty for a column typed by a user domain.
    QString CheckDef;
    QString CtrName;
    int BlobSubType = 0;
    QString BlobSubTypeIdent;
    int BlobSegSize = 0;
    /// Declared with the type of a domain (TYPE OF) or of a table's column (TYPE OF COLUMN).
    bool TypeOf = false;
    QString TypeOfTbl;
    QString TypeOfFld;
    /// The dimensions of an array column, in order.
    std::vector<TDbArrayBound> ArrayBounds;
    /// Direction of a routine parameter.
    TParamInOutType InOut = ioUnknown;
    /// Passing mode of an external-function parameter.
    bool FncByValue = false;
    bool FncByDescriptor = false;
    /// The parameter number an external function returns (0 = none).
    int FncParameter = 0;
    bool FncDeterministic = false;
    /// For a column entry of an index: 2 means descending.
    int IndexSortType = 0;
    QStringList EnumValues;
    /// An identity column, with its start and step.
    bool Identity = false;
    int IdentitySeed = 0;
    int IdentityIncrement = 0;
    /// The sequence object made for every table column (owned), or null.
    std::unique_ptr<TDbObj> SeqData;
    QChar Generated;
    QString GeneratedAs;
    bool NotForReplication = false;
    bool RowGuidCol = false;
    QString RuleName;
    bool Persisted = false;
    QString XmlBody;
    bool RefToType = false;
    /// A TIME or TIMESTAMP item with time zone.
    bool WithTimeZone = false;
    bool WithLocalTimeZone = false;
    QString KeyName;
    /// A nested table of other servers (owned), or null.
    std::unique_ptr<TTblData> tblData;
    int Logged = -1;
    int Compact = -1;
    bool ForBitData = false;
    bool JavaLang = false;
    QString JavaLangType;

    /// The default expression without the DEFAULT keyword; a text stored in double quotes is
    /// given back as a single-quoted literal (embedded single quotes doubled).
    QString DefValue() const;
    /// Stores the default text as read.
    void setDefValue(const QString& Value) { FDefValue = Value; }
    /// The container's domain named DomainName for a domain-typed item, else null.
    TDmnData* DmnData() const;

    // --- Virtual slots
    /// The item's name.
    QString GetCaption() const override;
    /// The name (quoted as needed) and a blank, then TypeDef; without a name TypeDef alone.
    QString Def() const override;
    /// Drops the column's dependants first: empties the routines that use it (each after the
    /// comment "Empty <routine> for drop <table>(<column>)"), drops the computed columns, indices,
    /// constraints and publications on it and the target's views on its table.
    void DoBeforeDrop() override;
    /// Also marks the owning table's column order as to be written.
    void DoAfterDrop() override;
    /// Also creates the item's master domain and, for a computed column, the external functions
    /// it uses.
    void DoBeforeCreate() override;
    /// "ALTER TABLE <table> ADD " + Def, the table as the other side knows it.
    QString CreateDef() const override;
    /// "ALTER TABLE <table> DROP <column>".
    QString DropDef() const override;

    /// The data type alone: "VARCHAR(20)", "NUMERIC(15,2)", a domain's name, "COMPUTED BY (...)".
    QString FieldTypeDef() const;
    /// The data type with the clauses of a column definition, in this order: passing mode,
    /// character set, identity, default, NOT NULL, check, collation.
    QString TypeDef() const;
    /// Stores character set and collation as read, dropping the defaults (a collation named like
    /// its character set, or the domain's; the database's character set).
    void GetCharsetCollation(int aCharsetID, const QString& aCharsetName, int aCollationID,
                             const QString& aCollationName);
    /// The data type of a server type code (RDB$FIELD_TYPE, RDB$FIELD_SUB_TYPE); sets
    /// WithTimeZone for the time-zone types. Code 35 is a TIMESTAMP in dialect 3 and a DATE in
    /// dialect 1 (where DATE holds a timestamp).
    TDBFieldType FldTypeFromIbType(int IbType, int IbSubType);
    /// CHAR, VARCHAR, NCHAR, CSTRING and text blobs, or a domain of such a type.
    bool IsCharType() const;
    /// The character set the item's text is in; empty for other types.
    QString DefaultCharSet() const;
    /// A computed column (its Body holds the expression).
    bool Computed() const { return !Body().isEmpty(); }
    /// True when the array dimensions differ from fData's.
    bool ArrayBoundsDiff(const TFldData* fData) const;
    /// Classifies the change from fData's type (the target's, old) to this item's (the
    /// master's, new): 1 widening or harmless, 0 equal, -1 possibly losing data.
    int CheckConversion(const TFldData* fData) const;
    /// Copies another item (name, type, clauses, description and flags; not its owner, position
    /// on the other side, array bounds, value lists or owned objects).
    void Assign(const TFldData* fData);
    /// Copies the type alone.
    void AssignDataType(const TFldData* fData);

    // --- Its part of the shared steps of TDbObj
    QString descriptionStatement(DescriptionForm aForm, const DescriptionParts& aParts) const override;
    QString statementOwnName() const override;
    QString describedOwnerName() const override;

protected:
    void addCreateDescriptions(TCustomSQLExec& aExec) const override;
    void createBeforeUser(TDbObj* aUser, TDependObj* aEntry) override;
    void dropBeforeUsed(TDbObj* aUsed, TDependObj* aEntry) override;
    bool isOwnerEntry(const TDependObj* aEntry) const override;

private:
    QString FDefValue;
};

// --- Column alteration: the statements that change a target column M's counterpart G into the
// master column M in place, run by ReCreateTables through the comparer. Statements that only a
// write to the system tables could make are written for servers before Firebird 3.0 with the
// compare option AllowDataTypeConversion; on Firebird 3.0 and later such a change gets a warning
// comment instead. A change that could lose data or that the server refuses becomes a comment.

/// True when the system tables may be written: AllowDataTypeConversion is on and the target
/// server is older than Firebird 3.0, which refuses such writes.
bool CanModifySysTables(const TCustomDBComparer& aComparer);
/// Every paired column of every paired table whose definition differs is altered; descriptions
/// that differ are written; one empty line closes the group when anything asked for it.
void AlterTableFields(TCustomDBComparer& aComparer);
/// The statements for one changed column of a Firebird or InterBase target, in a fixed order
/// (type, collation, blob, nullability, default, domain). Sets aSeparate when it wrote a change
/// that the group's empty line should follow.
void AlterFieldIB(TCustomDBComparer& aComparer, TTblData* aTable, TFldData* M, TFldData* G, bool& aSeparate);
/// The type change by "ALTER TABLE ... ALTER COLUMN ... TYPE": the target column's dependants are
/// dropped first (later steps create them again); a blob, a shorter text or an array change
/// becomes a comment.
void AlterFieldType(TCustomDBComparer& aComparer, TTblData* aTable, TFldData* M, TFldData* G);
/// The type, domain and array change by system-table updates; nothing unless CanModifySysTables.
void AlterFieldSysTables(TCustomDBComparer& aComparer, TTblData* aTable, TFldData* M, TFldData* G);

} // namespace dravik
