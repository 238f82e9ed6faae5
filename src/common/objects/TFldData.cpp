// Schema object kind: one typed item, a column, a parameter or the type of a domain.
#include "src/common/objects/TFldData.h"

#include <array>

#include "src/common/objects/TCtrData.h"
#include "src/common/objects/TCustomObjs.h"
#include "src/common/objects/TDmnData.h"
#include "src/common/objects/TGnrData.h"
#include "src/common/objects/TIdxData.h"
#include "src/common/objects/TPblData.h"
#include "src/common/objects/TPrcData.h"
#include "src/common/objects/TTblData.h"
#include "src/common/objects/TUdfData.h"
#include "src/common/objects/TViwData.h"
#include "src/common/sql_text.h"

namespace dravik {

namespace {

// The keyword of every type but iftDomain, in the order of the enumeration.
constexpr std::array<const char*, iftDomain> kTypeNames = {
    "? DataType",
    "INTEGER",
    "BIGINT",
    "FLOAT",
    "DOUBLE PRECISION",
    "FLOAT4",
    "FLOAT8",
    "DECFLOAT",
    "TINYINT",
    "REAL",
    "DOUBLE",
    "NUMBER",
    "LONG",
    "LONG RAW",
    "VARCHAR",
    "CHAR",
    "LONG VARCHAR",
    "VARCHAR2",
    "DATE",
    "TIME",
    "TIMESTAMP",
    "TIME",
    "TIMESTAMP",
    "DATETIME",
    "DATETIME2",
    "SMALLDATETIME",
    "DATETIMEOFFSET",
    "GRAPHIC",
    "VARGRAPHIC",
    "Geometry",
    "Point",
    "Curve",
    "LineString",
    "Surface",
    "Polygon",
    "GeometryCollection",
    "MultiPoint",
    "MultiCurve",
    "MultiLineString",
    "MultiSurface",
    "MultiPolygon",
    "BLOB",
    "CLOB",
    "DBCLOB",
    "BINARY",
    "LONG BINARY",
    "NUMERIC",
    "DECIMAL",
    "TEXT",
    "NCHAR",
    "NVARCHAR",
    "NVARCHAR2",
    "NTEXT",
    "NCLOB",
    "SMALLINT",
    "QUAD",
    "CSTRING",
    "NATIONAL CHAR",
    "RAW",
    "ROWID",
    "UROWID",
    "MEDIUMINT",
    "YEAR",
    "TINYBLOB",
    "MEDIUMBLOB",
    "LONGBLOB",
    "TINYTEXT",
    "MEDIUMTEXT",
    "LONGTEXT",
    "ENUM",
    "SET",
    "BIT",
    "VARBIT",
    "MONEY",
    "SMALLMONEY",
    "GUID",
    "VARBINARY",
    "IMAGE",
    "BFILE",
    "UNIQUEIDENTIFIER",
    "SYSNAME",
    "SQL_VARIANT",
    "CURSOR",
    "CURSOR VARYING",
    "TABLE",
    "XML",
    "INTERVAL YEAR TO MONTH",
    "INTERVAL DAY TO SECOND",
    "SERIAL",
    "BIGSERIAL",
    "BYTEA",
    "INTERVAL",
    "INT2",
    "INT4",
    "INT8",
    "OID",
    "BOOLEAN",
};

// The options an object renders with; the construction values for an object without container.
const TIBServerOptions& optionsOf(const TDbObj* obj) {
    // A function-local static is built once and lives until the program ends, so the reference
    // stays valid for a caller that keeps it through a whole method.
    static const TIBServerOptions defaults;
    const TIBServerOptions* options = obj->IBserverOptions();
    return options ? *options : defaults;
}

// NUMBER is left out on purpose of the callers: FieldTypeDef() names it beside this test, while
// CheckConversion() swaps in a storage type for NUMERIC and DECIMAL alone.
bool isNumericType(TDBFieldType t) {
    return t == iftNumeric || t == iftDecimal;
}

// The comment goes to the executor of the object itself and takes its form from that object's
// GenComment(). Without an executor nothing is written, so the cascade also runs for objects that
// have no script.
void addComment(const TDbObj* obj, const QString& aText) {
    if (TCustomSQLExec* exec = obj->SQLExec())
        exec->AddComment(obj->GenComment(aText));
}

// The container whose domains stand in for a master item, and for a target item.
const TCustomObjs* masterObjsOf(const TDbObj* obj) {
    // Resolving through the container makes the answer independent of the side obj stands on: a
    // container without a link to a master answers for itself. Null comes back when the object has
    // no container, and the callers test for it.
    const TCustomObjs* objs = obj->Objs();
    if (!objs)
        return nullptr;
    const TCustomObjs* master = objs->ObjsMaster();
    return master ? master : objs;
}

// The mirror of masterObjsOf() with the same fallback. CheckConversion() needs both, because a
// domain of the same name can have a different type in each schema.
const TCustomObjs* targetObjsOf(const TDbObj* obj) {
    const TCustomObjs* objs = obj->Objs();
    if (!objs)
        return nullptr;
    const TCustomObjs* target = objs->ObjsTarget();
    return target ? target : objs;
}

} // namespace

QString fieldTypeName(TDBFieldType aType) {
    // The table holds exactly iftDomain entries, so iftDomain itself and anything beyond it lie
    // outside and give an empty string. The negative test has to come before the conversion to
    // size_t, which would turn a negative value into a huge index.
    if (aType < 0 || aType >= iftDomain)
        return {};
    return QString::fromLatin1(kTypeNames[size_t(aType)]);
}

// The generator object exists just for columns of a table. For a parameter, a domain's type or an
// item without owner the cast gives null and SeqData stays empty, so code that reads it must test
// it first.
TFldData::TFldData(TCustomObjs* aObjs, TDbObj* aOwnObj) : TDbObj(aObjs), OwnObj(aOwnObj) {
    setObjType(dboField);
    if (dynamic_cast<TTblData*>(aOwnObj))
        SeqData = std::make_unique<TGnrData>(aObjs);
}

// Placed where TGnrData is a complete type, which the deleter of a unique pointer needs.
TFldData::~TFldData() = default;

// The size test keeps a lone double quote from counting as both ends of a literal. For the five
// characters "abc" the call mid(1, 3) takes abc, which is then quoted again for the server; a
// default without such quotes is returned as stored.
QString TFldData::DefValue() const {
    if (FDefValue.size() >= 2 && FDefValue.startsWith(QLatin1Char('"')) &&
        FDefValue.endsWith(QLatin1Char('"')))
        // A dialect-1 string literal; dialect 3 reads double quotes as a name.
        return QuoteStrByServer(FDefValue.mid(1, FDefValue.size() - 2), dbInterBase);
    return FDefValue;
}

// Looks in the item's own container, not in its linked master or target, so a master column finds
// the master's domain and a target column the target's. Null means either that the type is no
// domain or that the domain is not in the list, and callers must allow for both.
TDmnData* TFldData::DmnData() const {
    if (FieldType != iftDomain || !Objs())
        return nullptr;
    return Objs()->Dmn.find(DomainName);
}

QString TFldData::GetCaption() const {
    return ObjName();
}

// An item without a name, such as the type of a domain, renders as its type alone.
// AlterTableFields() compares this text to find changed columns, so a clause added here or in
// TypeDef() also changes which columns are altered.
QString TFldData::Def() const {
    QString r;
    if (!ObjName().isEmpty())
        r = QuoteIdent(ObjName()) + QLatin1Char(' ');
    return r + TypeDef();
}

// The owner object supplies the table name when there is one; OwnName serves an item that is not
// attached to an owner.
QString TFldData::CreateDef() const {
    const QString table = OwnObj ? OwnObj->RefObjName() : OwnName;
    return QStringLiteral("ALTER TABLE ") + QuoteIdent(table) + QStringLiteral(" ADD ") + Def();
}

QString TFldData::DropDef() const {
    return QStringLiteral("ALTER TABLE ") + QuoteIdent(OwnName) + QStringLiteral(" DROP ") +
           QuoteIdent(ObjName());
}

// The cases are tried from the most special to the plain type: a reference to a parameter, a
// domain, a computed expression, then the built-in type. The result is also the key by which the
// alteration code decides whether two types differ, so any rendering rule here must give equal
// text for equal types.
QString TFldData::FieldTypeDef() const {
    // A non-zero number means that the item refers to a parameter by position and has no type of
    // its own. TypeDef() stops at the same test, so no further clause follows.
    if (FncParameter != 0)
        return QStringLiteral("PARAMETER ") + QString::number(FncParameter);
    if (FieldType == iftDomain) {
        // With TypeOf set, table T and column F give "TYPE OF COLUMN T.F", and a domain D gives
        // "TYPE OF D". Both the table and the column must be known for the first form; otherwise
        // the domain name is used.
        QString r = TypeOf ? QStringLiteral("TYPE OF ") : QString();
        if (!TypeOfTbl.isEmpty() && !TypeOfFld.isEmpty())
            r += QStringLiteral("COLUMN ") + QuoteIdent(TypeOfTbl) + QLatin1Char('.') + QuoteIdent(TypeOfFld);
        else
            r += QuoteIdent(DomainName);
        return r;
    }
    if (Computed())
        return QStringLiteral("COMPUTED BY ") + Body();

    const TIBServerOptions& options = optionsOf(this);
    const TIBSQLServerVersionType version = options.SQLServerVersion;
    const QString length = QLatin1Char('(') + QString::number(CharLength) + QLatin1Char(')');
    QString r = fieldTypeName(FieldType);
    if (FieldType == iftBigInt && version == st_InterBase_2020)
        r = QStringLiteral("INTEGER");
    // Only Firebird 4.0 knows BINARY and VARBINARY; the servers before it store the same data as
    // CHAR and VARCHAR in the character set OCTETS.
    const bool octets = (FieldType == iftBinary || FieldType == iftVarBinary) && version != st_Firebird_40;
    // This replaces the keyword and already includes the length, so the switch below has no case
    // for the two binary types. Twenty bytes of VARBINARY become "VARCHAR(20)" here and get their
    // character set at the very end, after any array dimensions.
    if (octets)
        r = (FieldType == iftBinary ? QStringLiteral("CHAR") : QStringLiteral("VARCHAR")) + length;

    // CHAR without a length means one character, so a length of 1 is left out: 1 gives "CHAR" and
    // 10 gives "CHAR(10)". VARCHAR and CSTRING have no such default and show their length from 1
    // upwards. A length of 0 counts as unknown and is not written.
    switch (FieldType) {
    case iftChar:
    case iftNChar:
        if (CharLength > 1)
            r += length;
        break;
    case iftVarchar:
    case iftNVarChar:
    case iftCstring:
        if (CharLength > 0)
            r += length;
        break;
    default:
        break;
    }
    // The binary types keep their own keywords on this version, so their length is added here
    // instead of in the octets branch. WITH TIME ZONE is likewise limited to it; for the other
    // versions the flag leaves no trace in the text.
    if (version == st_Firebird_40) {
        if (FieldType == iftBinary || FieldType == iftVarBinary)
            r += length;
        if ((FieldType == iftTime || FieldType == iftTimeStamp) && WithTimeZone)
            r += QStringLiteral(" WITH TIME ZONE");
    }
    // Sub-type 0 and a segment size of 80 are the server's defaults and are left out, so an
    // explicit default and an omitted one compare as equal. Sub-type 1 with segment size 80 gives
    // "BLOB SUB_TYPE 1". An argument of an external function takes no segment size.
    if (FieldType == iftBlob) {
        if (BlobSubType != 0)
            r += QStringLiteral(" SUB_TYPE ") + QString::number(BlobSubType);
        if (BlobSegSize != 0 && BlobSegSize != 80 && !dynamic_cast<const TUdfData*>(OwnObj))
            r += QStringLiteral(" SEGMENT SIZE ") + QString::number(BlobSegSize);
    }
    // A precision of 0 stands for "not given" and leaves the bare keyword. Otherwise the scale
    // appears when it is not 0: precision 9 and scale 2 give "NUMERIC(9,2)", precision 9 and scale
    // 0 give "NUMERIC(9)".
    if ((FieldType == iftNumber || isNumericType(FieldType)) && Precision != 0) {
        r += QLatin1Char('(') + QString::number(Precision);
        if (Scale != 0)
            r += QLatin1Char(',') + QString::number(Scale);
        r += QLatin1Char(')');
    }
    // DECFLOAT has 34 digits when no precision is written, so 34 is dropped and 16 gives
    // "DECFLOAT(16)".
    if (FieldType == iftDecFloat && Precision != 0 && Precision != 34)
        r += QLatin1Char('(') + QString::number(Precision) + QLatin1Char(')');
    // Dialect 1 has neither TIME nor TIMESTAMP: its DATE holds date and time.
    if (options.SQLDialect != 3 && (FieldType == iftTime || FieldType == iftTimeStamp))
        r = QStringLiteral("DATE");
    // The dimensions follow the whole type, its precision included ("NUMERIC(9,2) [1:3]"), and
    // precede a character set.
    if (!ArrayBounds.empty()) {
        // Each dimension is written with both bounds, so 1 to 3 and 0 to 4 come out as " [1:3,
        // 0:4]".
        QStringList dims;
        for (const TDbArrayBound& b : ArrayBounds)
            dims << QString::number(b.LowerBound) + QLatin1Char(':') + QString::number(b.UpperBound);
        r += QStringLiteral(" [") + dims.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    if (octets)
        r += QStringLiteral(" CHARACTER SET OCTETS");
    return r;
}

// Adds the clauses in the order in which the server's grammar expects them, ending with NOT NULL,
// CHECK and COLLATE. Clauses that repeat an inherited or default value are left out, so that two
// columns which behave alike also render alike.
QString TFldData::TypeDef() const {
    QString r = FieldTypeDef();
    if (FncParameter != 0)
        return r;
    if (FncByDescriptor)
        r += QStringLiteral(" BY DESCRIPTOR");
    if (FncByValue)
        r += QStringLiteral(" BY VALUE");

    const TIBServerOptions& options = optionsOf(this);
    const TIBSQLServerVersionType version = options.SQLServerVersion;
    const bool charsetCompare = options.IBCompareOptions.FldCharsetCompare;
    // The set is written when it differs from the database's, or when a collation follows, since
    // that collation belongs to the named set. A domain brings its own set and a computed column
    // takes it from its expression. With FldCharsetCompare off neither this clause nor COLLATE
    // appears, so such differences do not show up in Def() at all.
    if (!CharSet.isEmpty() && DomainName.isEmpty() && !Computed() && charsetCompare &&
        (CharSet != options.DBCharSet() || !Collation.isEmpty()))
        r += QStringLiteral(" CHARACTER SET ") + CharSet;
    // Firebird 3.0 and 4.0 both know identity columns in this form; such a column is NOT NULL
    // by itself.
    if (Identity && isFirebird30OrLater(version))
        r += QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY");

    // A domain-typed column carries its own default only when it differs from its domain's (the
    // extraction clears an inherited one), so a non-empty default is always the column's own.
    const QString def = DefValue();
    const bool defaultKnown = version == st_InterBase_7x || version == st_InterBase_75 ||
                              version == st_Firebird_25 || version == st_Firebird_30 ||
                              version == st_Firebird_40 || version == st_InterBase_2020;
    // A default of 5 reads " = 5" for a parameter of a routine and " DEFAULT 5" for a column or a
    // domain.
    if (!def.isEmpty() && defaultKnown)
        r += (dynamic_cast<const TPrcData*>(OwnObj) ? QStringLiteral(" = ") : QStringLiteral(" DEFAULT ")) +
             def;
    if (!Identity && !Nullable)
        r += QStringLiteral(" NOT NULL");
    // Nothing is put between the keyword and the text, so CheckDef has to begin with its own
    // parenthesis or blank.
    if (!CheckDef.isEmpty())
        r += QStringLiteral(" CHECK") + CheckDef;
    if (charsetCompare && !Collation.isEmpty())
        r += QStringLiteral(" COLLATE ") + Collation;
    return r;
}

// Stores what the extraction read and then clears whatever is merely inherited, because an empty
// CharSet or Collation is how the rest of this class recognises an inherited value. FieldType,
// BlobSubType and DomainName must be set beforehand: IsCharType() and DmnData() depend on them.
void TFldData::GetCharsetCollation(int aCharsetID, const QString& aCharsetName, int aCollationID,
                                   const QString& aCollationName) {
    if (IsCharType()) {
        CharSet = aCharsetName;
        CharSetID = aCharsetID;
        Collation = aCollationName;
        CollationID = aCollationID;
        // The collation is settled before the character set is cleared further down, since
        // DefaultCharSet() answers with CharSet while that is set. For set UTF8 with collation
        // UTF8 the two names match and the collation goes; for set UTF8 with collation UNICODE_CI
        // it stays.
        if (const TDmnData* dmn = DmnData()) {
            if (Collation == dmn->fData->Collation) {
                Collation.clear();
                CollationID = 0;
            }
        } else if (Collation == DefaultCharSet()) {
            // A collation named like its character set is that set's default.
            Collation.clear();
            CollationID = 0;
        }
        const QString dbCharSet = optionsOf(this).DBCharSet();
        // NONE in a database that names no character set is the same as that database's default,
        // so it counts as inherited too.
        if (CharSet == dbCharSet || (CharSet == QLatin1String("NONE") && dbCharSet.isEmpty())) {
            CharSet.clear();
            CharSetID = 0;
        }
    } else {
        Collation.clear();
        CollationID = 0;
    }
    // A computed column gets its text attributes from its expression, so nothing stored by the
    // branches above is kept. Otherwise such a column could differ from its counterpart in
    // something that cannot be altered.
    if (Computed()) {
        CharSet.clear();
        CharSetID = 0;
        Collation.clear();
        CollationID = 0;
    }
}

// Translates the type code of the system tables; storageOf() goes the other way for the plain
// types. An unlisted code gives iftUnknown. The method also has a side effect: the two codes for
// types with a time zone set WithTimeZone, and no code resets it, so it should be called on a
// freshly built item.
TDBFieldType TFldData::FldTypeFromIbType(int IbType, int IbSubType) {
    switch (IbType) {
    case 7:
        return iftSmallInt;
    case 8:
        return iftInteger;
    case 9:
        return iftQuad;
    case 10:
        return iftFloat;
    case 12:
        return iftDate;
    case 13:
        return iftTime;
    // Sub-type 1 marks binary data. It gets a type of its own here, and FieldTypeDef() then
    // chooses between BINARY and CHAR in the set OCTETS by server version. Code 37 works the same
    // way for the varying form.
    case 14:
        return IbSubType == 1 ? iftBinary : iftChar;
    case 16:
        return iftBigInt;
    case 17:
    case 23:
        return iftBoolean;
    case 24:
    case 25:
        return iftDecFloat;
    case 26:
        return iftNumeric;
    case 27:
        return iftDoublePrecision;
    case 28:
        WithTimeZone = true;
        return iftTime;
    case 29:
        WithTimeZone = true;
        return iftTimeStamp;
    // The same code is a TIMESTAMP in dialect 3 and a DATE in dialect 1, where DATE holds date and
    // time. The container's options must therefore carry the right dialect before columns are
    // read.
    case 35:
        return optionsOf(this).SQLDialect == 3 ? iftTimeStamp : iftDate;
    case 37:
        return IbSubType == 1 ? iftVarBinary : iftVarchar;
    case 40:
        return iftCstring;
    case 261:
        return iftBlob;
    default:
        return iftUnknown;
    }
}

// A blob counts as text just with sub-type 1. A domain-typed item asks the type held by its
// domain; this second call ends there, because a domain's own type is not another domain.
bool TFldData::IsCharType() const {
    bool r = FieldType == iftVarchar || FieldType == iftChar || FieldType == iftNChar ||
             FieldType == iftCstring || (FieldType == iftBlob && BlobSubType == 1);
    if (const TDmnData* dmn = DmnData())
        r = r || dmn->fData->IsCharType();
    return r;
}

// Searches from the nearest source outwards: the item's own set, its domain's, then the
// database's. GetCharsetCollation() uses it to recognise a default collation, and AlterFieldIB()
// to find the set in which a collation name has to be looked up.
QString TFldData::DefaultCharSet() const {
    if (!IsCharType())
        return {};
    if (!CharSet.isEmpty())
        return CharSet;
    if (const TDmnData* dmn = DmnData(); dmn && !dmn->fData->CharSet.isEmpty())
        return dmn->fData->CharSet;
    if (DatabaseType() == dbInterBase)
        return optionsOf(this).DBCharSet();
    return {};
}

// A missing counterpart counts as a difference. Otherwise the bounds are compared in order, so the
// number of dimensions matters as well as their values.
bool TFldData::ArrayBoundsDiff(const TFldData* fData) const {
    return !fData || ArrayBounds != fData->ArrayBounds;
}

// Judges the change from the existing type in fData to the wanted type in this item. A negative
// result means that values may be lost or refused, 0 that the types agree, a positive one that the
// change can be made; callers test for negative. A missing counterpart or an unresolved domain
// gives 1.
int TFldData::CheckConversion(const TFldData* fData) const {
    if (!fData)
        return 1;
    const TFldData* n = this;
    const TFldData* o = fData;
    // A domain name says nothing about the values it can hold, so both sides are replaced by the
    // type behind their domain, the wanted one from the master and the existing one from the
    // target. From here on n and o are compared, not this and fData.
    if (!DomainName.isEmpty()) {
        const TCustomObjs* master = masterObjsOf(this);
        const TDmnData* dmn = master ? master->Dmn.find(DomainName) : nullptr;
        if (!dmn)
            return 1;
        n = dmn->fData.get();
    }
    if (!fData->DomainName.isEmpty()) {
        const TCustomObjs* target = targetObjsOf(fData);
        const TDmnData* dmn = target ? target->Dmn.find(fData->DomainName) : nullptr;
        if (!dmn)
            return 1;
        o = dmn->fData.get();
    }
    TDBFieldType N = n->FieldType;
    TDBFieldType O = o->FieldType;
    // NUMERIC and DECIMAL are swapped for NumericFieldType just when the two types differ. This
    // lets the table below judge them by a basic type without cases of their own, while two
    // NUMERIC columns still meet as equal types.
    if (N != O) {
        if (isNumericType(N) && n->NumericFieldType != iftUnknown)
            N = n->NumericFieldType;
        if (isNumericType(O) && o->NumericFieldType != iftUnknown)
            O = o->NumericFieldType;
    }
    int r = 1;
    if (N == O) {
        r = 0;
        // Going from 10 to 20 characters gives 1, from 20 to 10 gives -1, and equal lengths give
        // 0.
        if (N == iftVarchar || N == iftChar)
            r = n->CharLength > o->CharLength ? 1 : (n->CharLength < o->CharLength ? -1 : 0);
    } else {
        // The cases are the existing type, the tests inside them the wanted one. INTEGER to BIGINT
        // gives 1 and BIGINT to INTEGER gives -1; SMALLINT to INTEGER gives 1 and SMALLINT to
        // VARCHAR gives -1. An existing DOUBLE PRECISION or BLOB gives -1 for whatever different
        // type is wanted.
        switch (O) {
        case iftInteger:
            r = (N == iftFloat || N == iftDoublePrecision || N == iftSmallInt) ? -1 : 1;
            break;
        case iftDoublePrecision:
        case iftBlob:
            r = -1;
            break;
        case iftBigInt:
            r = (N == iftInteger || N == iftFloat || N == iftDoublePrecision || N == iftSmallInt) ? -1 : 1;
            break;
        case iftFloat:
            r = N == iftDoublePrecision ? 1 : -1;
            break;
        case iftVarchar:
        case iftChar:
            r = (N == iftVarchar || N == iftChar) ? 1 : -1;
            break;
        case iftSmallInt:
            r = (N == iftInteger || N == iftBigInt || N == iftFloat || N == iftDoublePrecision) ? 1 : -1;
            break;
        default:
            r = 1;
            break;
        }
    }
    // Comes last so that it overrides the verdict on the element type: INTEGER [1:3] to INTEGER
    // [1:5] gives -1 although the element types agree.
    if (n->ArrayBoundsDiff(o))
        r = -1;
    return r;
}

// Null leaves the item as it was. OwnObj and OwnName are not taken over, so a copy keeps the owner
// it was built with; a temporary copy built without an owner can then be renamed and rendered
// freely.
void TFldData::Assign(const TFldData* fData) {
    if (!fData)
        return;
    // The type first; everything else an item carries follows.
    AssignDataType(fData);
    setObjName(fData->ObjName());
    Nullable = fData->Nullable;
    Position = fData->Position;
    // Takes the default as DefValue() renders it, so a dialect-1 literal arrives already converted
    // and is not converted a second time.
    FDefValue = fData->DefValue();
    Exists = fData->Exists;
    Compare = fData->Compare;
    DomainSchema = fData->DomainSchema;
    CheckDef = fData->CheckDef;
    setDescription(fData->Description());
    InOut = fData->InOut;
    FncByValue = fData->FncByValue;
    FncByDescriptor = fData->FncByDescriptor;
    FncParameter = fData->FncParameter;
    IndexSortType = fData->IndexSortType;
    AutoInc = fData->AutoInc;
    Binary = fData->Binary;
    Compact = fData->Compact;
    CtrName = fData->CtrName;
    DBPosition = fData->DBPosition;
    Identity = fData->Identity;
    IdentitySeed = fData->IdentitySeed;
    IdentityIncrement = fData->IdentityIncrement;
    Generated = fData->Generated;
    GeneratedAs = fData->GeneratedAs;
    NotForReplication = fData->NotForReplication;
    RowGuidCol = fData->RowGuidCol;
    RuleName = fData->RuleName;
    Persisted = fData->Persisted;
    XmlBody = fData->XmlBody;
    RefToType = fData->RefToType;
    WithTimeZone = fData->WithTimeZone;
    WithLocalTimeZone = fData->WithLocalTimeZone;
    KeyName = fData->KeyName;
    Logged = fData->Logged;
    ForBitData = fData->ForBitData;
    JavaLang = fData->JavaLang;
    JavaLangType = fData->JavaLangType;
}

// Can be used alone to put a domain's type under a column's name and default. The body belongs to
// the type because FieldTypeDef() writes it for a computed item; a caller that wants no COMPUTED
// BY has to clear it afterwards, as defaultThroughDomain() does.
void TFldData::AssignDataType(const TFldData* fData) {
    if (!fData)
        return;
    FieldType = fData->FieldType;
    FieldLength = fData->FieldLength;
    CharLength = fData->CharLength;
    FldType = fData->FldType;
    Precision = fData->Precision;
    Scale = fData->Scale;
    DomainName = fData->DomainName;
    CharSet = fData->CharSet;
    CharSetID = fData->CharSetID;
    setBody(fData->Body());
    Collation = fData->Collation;
    CollationID = fData->CollationID;
    BlobSubType = fData->BlobSubType;
    BlobSubTypeIdent = fData->BlobSubTypeIdent;
    BlobSegSize = fData->BlobSegSize;
    TypeOf = fData->TypeOf;
    TypeOfTbl = fData->TypeOfTbl;
    TypeOfFld = fData->TypeOfFld;
}

// ---------------------------------------------------------------------------------------------
// The column's part of the cascade

void TFldData::DoBeforeCreate() {
    // Switching an entry off marks that dependency as dealt with. It happens ahead of the
    // inherited step, so that step already finds the entry inactive.
    for (TDependObj* e : UseOf())
        if (e->Obj && e->Obj->ObjName() == OwnName)
            e->Active = false; // a column never waits for its own table
    TDbObj::DoBeforeCreate();
    // The statement that adds the column names its domain, so the domain has to exist first.
    // ObjCreated() keeps a domain shared by several columns from being created again.
    if (!DomainName.isEmpty())
        if (const TCustomObjs* master = masterObjsOf(this))
            if (TDmnData* dmn = master->Dmn.find(DomainName); dmn && !dmn->ObjCreated())
                dmn->CreateDependDef();
    if (Computed())
        for (TDependObj* e : UseOf())
            if (e->Active && dynamic_cast<TUdfData*>(e->Obj)) {
                // Switched off before the call, so that a cascade that comes back to this column
                // does not follow the same entry again.
                e->Active = false;
                e->Obj->CreateDependDef();
            }
}

// Clears away whatever would make the server refuse to drop the column. AlterFieldType() and the
// character set step of AlterFieldIB() call it on the target column too, without a drop following,
// because the same dependants also block a change in place.
void TFldData::DoBeforeDrop() {
    const QString self = OwnName + QLatin1Char('(') + ObjName() + QLatin1Char(')');
    for (int i = 0; i < UseIn().count(); ++i) {
        TDependObj* e = UseIn().object(i);
        TDbObj* o = e->Obj;
        if (!e->Active || !o)
            continue;
        // A routine is emptied instead of dropped, so objects that call it can stay. One whose
        // body is already empty refers to nothing and is passed over.
        if (auto* prc = dynamic_cast<TPrcData*>(o)) {
            if (prc->hasEmptyBody())
                continue;
            addComment(prc, QStringLiteral("Empty ") + prc->ObjName() + QStringLiteral(" for drop ") + self);
            prc->AssignEmptyBody(true);
            e->Active = false;
        } else if (auto* fld = dynamic_cast<TFldData*>(o); fld && fld->Computed()) {
            addComment(fld, QStringLiteral("Drop ") + fld->OwnName + QLatin1Char('(') + fld->ObjName() +
                                QStringLiteral(") for drop ") + self);
            // A computed column can itself be used by others, so its own drop cascade runs here.
            // The entry goes off first to keep the recursion from returning along it.
            e->Active = false;
            fld->DropDependDef();
        } else if (dynamic_cast<TIdxData*>(o) || dynamic_cast<TCtrData*>(o) || dynamic_cast<TPblData*>(o)) {
            e->Active = false;
            o->DropDependDef();
        }
    }
    // The target's views on the column's table cannot stay while the column goes.
    if (const TCustomObjs* target = targetObjsOf(this))
        for (TViwData* viw : target->Viw)
            for (TDependObj* e : viw->UseOf())
                if (e->Active && dynamic_cast<TTblData*>(e->Obj) && e->Obj->ObjName() == OwnName) {
                    // Views are matched by table name, so a view on the table goes even if it does
                    // not read this particular column. One matching entry is enough, because the
                    // view is dropped as a whole; the search then moves on to the next view.
                    e->Active = false;
                    viw->DropDependDef();
                    break;
                }
    TDbObj::DoBeforeDrop();
}

void TFldData::DoAfterDrop() {
    TDbObj::DoAfterDrop();
    // Removing a column shifts those behind it, so the owning table is told to look at its column
    // positions again. Parameters and domain types have no such owner and are skipped.
    if (auto* tbl = dynamic_cast<TTblData*>(OwnObj))
        tbl->setUpdateFieldPosition(true);
}

// =============================================================================================
// Column alteration

namespace {

// For these versions AlterFieldIB() writes type changes into the system tables instead of using
// ALTER COLUMN ... TYPE.
bool isOldInterBase(TIBSQLServerVersionType v) {
    return v == st_InterBase_4x || v == st_InterBase_5x;
}

// Narrower than TFldData::IsCharType(): NCHAR and text blobs are not included, and domains are not
// looked through.
bool isStringType(TDBFieldType t) {
    return t == iftVarchar || t == iftChar || t == iftCstring;
}

bool isFloatType(TDBFieldType t) {
    return t == iftFloat || t == iftDoublePrecision || t == iftDouble;
}

// The versions that alter a default with ALTER COLUMN (Firebird 2.1 and later, InterBase 2020).
bool altersDefaults(TIBSQLServerVersionType v) {
    return v == st_Firebird_21 || v == st_Firebird_25 || v == st_Firebird_30 || v == st_Firebird_40 ||
           v == st_InterBase_2020;
}

// The versions that change nullability with ALTER COLUMN.
bool altersNullability(TIBSQLServerVersionType v) {
    return v == st_Firebird_30 || v == st_Firebird_40 || v == st_InterBase_2020;
}

// The character length that a length change compares: a plain text item's own, or its domain's.
int charLengthOf(const TFldData* f) {
    // The result 0 means "not a text item", which AlterFieldType() relies on when it asks for
    // lengths above 0 on both sides. A column whose domain is VARCHAR(30) has no text type of its
    // own, starts at 0 and then gets 30 from the domain.
    int r = !f->Computed() && isStringType(f->FieldType) ? f->CharLength : 0;
    if (const TDmnData* dmn = f->DmnData(); dmn && isStringType(dmn->fData->FieldType))
        r = dmn->fData->CharLength;
    return r;
}

// Looks through the domain as well, since a column typed by a blob domain has iftDomain as its own
// type.
bool isBlobItem(const TFldData* f) {
    if (f->FieldType == iftBlob)
        return true;
    const TDmnData* dmn = f->DmnData();
    return dmn && dmn->fData->FieldType == iftBlob;
}

QString literal(const QString& aText) {
    return QuoteStrByServer(aText, dbInterBase);
}

// One column being changed: the master column M (the wanted state), its target counterpart G,
// the table name T and column name F as plain text, and the ways its statements are written.
struct ColumnChange {
    TCustomDBComparer& C;
    TTblData* table;
    TFldData* M;
    TFldData* G;
    TCustomSQLExec* exec;
    QString T;
    QString F;
    TIBSQLServerVersionType version;

    // These two give the names as identifiers for DDL. Statements on the system tables compare the
    // same names as string values and pass T and F through literal() instead; the two forms must
    // not be exchanged.
    QString cT() const { return C.QuoteIdent(T); }
    QString cF() const { return C.QuoteIdent(F); }
    // "... WHERE RDB$FIELD_NAME=<the column's field source>", in its two spellings.
    QString fieldSource() const {
        // Selects the row in RDB$FIELDS that describes the column's type. A column with a plain
        // type has a row of its own there, while one typed by a domain points to the domain's row,
        // so an update through this condition would then reach the other columns of that domain
        // too.
        return QStringLiteral("  WHERE RDB$FIELD_NAME=(SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS") +
               kCRLF + QStringLiteral("  WHERE RDB$FIELD_NAME=") + literal(F) +
               QStringLiteral(" AND RDB$RELATION_NAME=") + literal(T) + QLatin1Char(')');
    }
    QString fieldSourceSpaced() const {
        return QStringLiteral("  WHERE RDB$FIELD_NAME = (SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS") +
               kCRLF + QStringLiteral("  WHERE RDB$FIELD_NAME = ") + literal(F) +
               QStringLiteral(" AND RDB$RELATION_NAME = ") + literal(T) + QLatin1Char(')');
    }
    // Selects the column's own row in RDB$RELATION_FIELDS. What is changed there, such as the
    // source, the null flag or the collation, stays limited to this one column.
    QString relationField() const {
        return QStringLiteral("WHERE RDB$FIELD_NAME=") + literal(F) +
               QStringLiteral(" AND RDB$RELATION_NAME=") + literal(T);
    }
    QString suffix() const { return QStringLiteral(" /") + T + QLatin1Char('(') + F + QStringLiteral(")/"); }
    // Used both as a statement to run and as the text inside a comment when the change cannot be
    // made, so the script shows exactly what was left out.
    QString alterTypeText() const {
        return QStringLiteral("ALTER TABLE ") + cT() + QStringLiteral(" ALTER COLUMN ") + cF() +
               QStringLiteral(" TYPE ") + M->FieldTypeDef();
    }

    TStatement* alter(const QString& aText, const QString& aOwner = {}) const {
        return exec->Add(aText, stStatement, F, dboField, odbAlter, aOwner.isEmpty() ? T : aOwner);
    }
    TStatement* comment(const TDbObj* aForm, const QString& aText) const {
        QString text = aText;
        // A comment holds its text whole, whatever a name or an expression in it contains.
        text.replace(QLatin1String("*/"), QLatin1String("* /"));
        return exec->AddComment(aForm->GenComment(text));
    }
    // A change that only a system-table write makes: written where the server allows it, a
    // warning comment on servers that refuse such writes, nothing otherwise.
    bool sysTablesOrWarning(const QString& aWarning) const {
        if (CanModifySysTables(C))
            return true;
        if (isFirebird30OrLater(version))
            C.addSystemTableWarning(aWarning);
        return false;
    }
    void flagViews() const { table->SetViewsReCreateFlag(); }
    // The script only says what it cannot do; the warning lets the run report the column as not
    // updated instead of up to date.
    TStatement* notSupportedComment(const QString& aText) const {
        TStatement* st = comment(G, aText);
        C.addWarning(aText, st);
        return st;
    }
    TStatement* unsafeConversionComment() const {
        return notSupportedComment(QStringLiteral("WARNING:") + kCRLF +
                                   QStringLiteral("Cannot perform safe conversion of ") + cT() +
                                   QLatin1Char('.') + cF() + QStringLiteral(" datatype from ") +
                                   G->FieldTypeDef() + QStringLiteral(" to ") + M->FieldTypeDef());
    }
};

// The braces fill the fields in the order of their declaration, so the two lists must be changed
// together. The version is the target's, because the statements run there; without a target
// Firebird 3.0 is assumed, which keeps system-table writes off.
ColumnChange columnChange(TCustomDBComparer& aComparer, TTblData* aTable, TFldData* M, TFldData* G) {
    const TCustomObjs* target = aComparer.TObjs();
    return {aComparer,
            aTable,
            M,
            G,
            aComparer.SQLExec(),
            M->OwnName.isEmpty() ? aTable->ObjName() : M->OwnName,
            M->ObjName(),
            target ? target->IBServerOptions().SQLServerVersion : st_Firebird_30};
}

// The default through a temporary domain, for servers that alter no defaults: the domain takes
// the master column's type and default, and the column's default is copied from it.
void defaultThroughDomain(const ColumnChange& x) {
    // Works on a copy so that renaming it and changing its type leave the master column alone. The
    // names and types are then rendered by the ordinary Def(), which gives the body of the CREATE
    // DOMAIN statement.
    TFldData copy(x.M->Objs(), nullptr);
    copy.Assign(x.M);
    // A domain cannot be based on another domain, so a domain-typed column contributes the type
    // behind its domain.
    if (const TCustomObjs* master = x.C.MObjs())
        if (const TDmnData* dmn = master->Dmn.find(x.M->DomainName))
            copy.AssignDataType(dmn->fData.get());
    copy.setDefValue(x.M->DefValue());
    copy.setObjName(QStringLiteral("IBCXXX"));
    copy.setBody({});
    x.alter(QStringLiteral("CREATE DOMAIN ") + copy.Def());
    // The source text and the compiled value are copied together, since the server evaluates the
    // one and shows the other. Both are read from the temporary domain, so this has to run before
    // the domain is dropped.
    TStatement* st =
        x.alter(QStringLiteral("UPDATE RDB$RELATION_FIELDS SET RDB$DEFAULT_SOURCE=") + kCRLF +
                QStringLiteral("(SELECT RDB$DEFAULT_SOURCE FROM RDB$FIELDS where RDB$FIELD_NAME='IBCXXX'),") +
                kCRLF + QStringLiteral("RDB$DEFAULT_VALUE=") + kCRLF +
                QStringLiteral("(SELECT RDB$DEFAULT_VALUE FROM RDB$FIELDS where RDB$FIELD_NAME='IBCXXX')") +
                kCRLF + x.relationField());
    x.alter(QStringLiteral("DROP DOMAIN IBCXXX"));
    // A column with a plain type has its own row in RDB$FIELDS, whose default is cleared so that
    // just the copied one counts. With a domain that row is shared, and clearing it would take the
    // default away from the domain itself.
    if (x.M->DomainName.isEmpty())
        x.alter(QStringLiteral("UPDATE RDB$FIELDS SET RDB$DEFAULT_VALUE = NULL,") + kCRLF +
                QStringLiteral("RDB$DEFAULT_SOURCE = '' WHERE RDB$FIELD_NAME =") + kCRLF +
                QStringLiteral("(SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS") + kCRLF +
                QStringLiteral("WHERE RDB$FIELD_NAME = ") + literal(x.F) +
                QStringLiteral(" AND RDB$RELATION_NAME = ") + literal(x.T) + QLatin1Char(')'));
    x.C.addWarning(QStringLiteral("DataType conversion: DEFAULT difference") + x.suffix(), st);
}

// The system-table type code and length of a plain type; false for a type without one.
bool storageOf(const TFldData* M, int aDialect, bool aOdsGe10, int& aCode, int& aLength) {
    // The two outputs are set just when the result is true; callers must not use them otherwise.
    // Text and blob types are not handled here because their statements need more columns than a
    // code and a length.
    switch (M->FieldType) {
    case iftDoublePrecision:
        aCode = 27;
        aLength = 8;
        return true;
    case iftFloat:
        aCode = 10;
        aLength = 4;
        return true;
    case iftBigInt:
        aCode = 16;
        aLength = 8;
        return true;
    case iftInteger:
        aCode = 8;
        aLength = 4;
        return true;
    case iftSmallInt:
        aCode = 7;
        aLength = 2;
        return true;
    case iftDate:
        // In dialect 1 a DATE also holds the time and gets code 35 with 8 bytes; in the others it
        // is a pure date with code 12 and 4 bytes. FldTypeFromIbType() reads code 35 back by the
        // same rule.
        aCode = aDialect == 1 ? 35 : 12;
        aLength = aDialect == 1 ? 8 : 4;
        return true;
    case iftTime:
        aCode = 13;
        aLength = 4;
        return true;
    case iftTimeStamp:
        aCode = 35;
        aLength = 8;
        return true;
    case iftNumeric:
    case iftDecimal:
        // The precision picks the storage: 4 digits give code 7 with 2 bytes, 9 digits give code 8
        // with 4 bytes, and 15 digits give 8 bytes as code 16 or, below ODS 10, as code 27.
        if (M->Precision <= 4) {
            aCode = 7;
            aLength = 2;
        } else if (M->Precision <= 9) {
            aCode = 8;
            aLength = 4;
        } else {
            aCode = aOdsGe10 ? 16 : 27;
            aLength = 8;
        }
        return true;
    default:
        return false;
    }
}

} // namespace

// Both conditions are needed: the user has allowed conversions, and the target is a server before
// Firebird 3.0, which still accepts such writes. Without a target the answer is false. The
// functions that write to system tables rely on this one test.
bool CanModifySysTables(const TCustomDBComparer& aComparer) {
    const TCustomObjs* target = aComparer.TObjs();
    return aComparer.IBCompareOptions().AllowDataTypeConversion && target &&
           !isFirebird30OrLater(target->IBServerOptions().SQLServerVersion);
}

// Handles three changes: from a domain to a plain type, from a plain type to a domain, and between
// plain types. The first two return early because they move the column to another RDB$FIELDS row,
// whereas the third edits the row that the column already has.
void AlterFieldSysTables(TCustomDBComparer& aComparer, TTblData* aTable, TFldData* M, TFldData* G) {
    if (!CanModifySysTables(aComparer) || !aComparer.SQLExec())
        return;
    const ColumnChange x = columnChange(aComparer, aTable, M, G);
    if (M->DomainName.isEmpty() && !G->DomainName.isEmpty()) {
        // A column of its own type is made by adding a column of that type and taking its source.
        TFldData copy(M->Objs(), nullptr);
        copy.Assign(M);
        copy.setObjName(QStringLiteral("IBCTEMP"));
        x.alter(QStringLiteral("Alter Table ") + x.cT() + QStringLiteral(" ADD ") + copy.Def());
        // The subselect reads the row of IBCTEMP, so the three statements have to stay in this
        // order: add the temporary column, take over its source, drop it.
        TStatement* st =
            x.alter(QStringLiteral("Update Rdb$Relation_Fields Set Rdb$Field_Source=") + kCRLF +
                    QStringLiteral("(Select R.Rdb$Field_Source from Rdb$Relation_Fields R") + kCRLF +
                    QStringLiteral("where R.Rdb$Relation_Name = ") + literal(x.T) +
                    QStringLiteral(" and R.Rdb$Field_Name='IBCTEMP')") + kCRLF + x.relationField());
        x.alter(QStringLiteral("Alter Table ") + x.cT() + QStringLiteral(" DROP IBCTEMP"));
        aComparer.addWarning(QStringLiteral("Domain > SimpleType conversion"), st);
        x.flagViews();
        return;
    }
    // A column is tied to a domain by its field source alone, so naming the domain there is enough
    // and no type data is written.
    if (!M->DomainName.isEmpty() && G->DomainName.isEmpty()) {
        TStatement* st = x.alter(QStringLiteral("Update rdb$Relation_Fields set Rdb$Field_Source = ") +
                                 literal(M->DomainName) + kCRLF + x.relationField());
        aComparer.addWarning(QStringLiteral("SimpleType > Domain conversion"), st);
        x.flagViews();
        return;
    }
    if (!M->DomainName.isEmpty() || M->Computed() || M->FieldTypeDef() == G->FieldTypeDef())
        return;
    const QString change = QStringLiteral("Alter Field: ") + M->QuoteIdent(x.T) + QLatin1Char('.') +
                           M->QuoteIdent(x.F) + QStringLiteral(": (") + G->TypeDef() +
                           QStringLiteral(" -> ") + M->TypeDef() + QLatin1Char(')');
    x.comment(M, change);
    const TIBServerOptions& options = aComparer.TObjs()->IBServerOptions();
    const QString S = QStringLiteral("UPDATE RDB$FIELDS SET") + kCRLF;
    TStatement* last = nullptr;
    int code = 0;
    int length = 0;
    // The field length counts bytes and the character length counts characters: ten characters of
    // up to four bytes each are written as 40 and 10. A field length of 0 means that it is not
    // known, and no such statement is made. CSTRING is written with the code of VARCHAR.
    if (isStringType(M->FieldType) && M->FieldLength != 0) {
        last = x.alter(S + QStringLiteral(" RDB$FIELD_LENGTH=") + QString::number(M->FieldLength) +
                       QStringLiteral(", RDB$CHARACTER_LENGTH=") + QString::number(M->CharLength) +
                       QLatin1Char(',') + kCRLF +
                       (M->FieldType == iftChar ? QStringLiteral(" RDB$FIELD_TYPE=14")
                                                : QStringLiteral(" RDB$FIELD_TYPE=37")) +
                       kCRLF + x.fieldSource() + kCRLF);
    } else if (M->FieldType == iftBlob) {
        last =
            x.alter(QStringLiteral("UPDATE RDB$FIELDS") + kCRLF + QStringLiteral(" SET RDB$FIELD_LENGTH=8,") +
                    kCRLF + QStringLiteral(" RDB$FIELD_TYPE=261, RDB$FIELD_SUB_TYPE=") +
                    QString::number(M->BlobSubType) + kCRLF + x.fieldSource() + kCRLF);
    } else if (storageOf(M, options.SQLDialect, options.ODS_GE10(), code, length)) {
        // The scale is stored negated, and the sub-type tells NUMERIC (1) from DECIMAL (2).
        // NUMERIC(9,2) therefore writes length 4, type 8, precision 9, scale -2 and sub-type 1.
        if (M->FieldType == iftNumeric || M->FieldType == iftDecimal)
            last =
                x.alter(QStringLiteral("UPDATE RDB$FIELDS SET RDB$FIELD_LENGTH=") + QString::number(length) +
                        QStringLiteral(", RDB$FIELD_TYPE=") + QString::number(code) + QLatin1Char(',') +
                        kCRLF + QStringLiteral("RDB$CHARACTER_LENGTH=0, RDB$FIELD_PRECISION=") +
                        QString::number(M->Precision) + QStringLiteral(", RDB$FIELD_SCALE=") +
                        QString::number(-M->Scale) + QStringLiteral(", RDB$FIELD_SUB_TYPE=") +
                        QString::number(M->FieldType == iftNumeric ? 1 : 2) + kCRLF + x.fieldSource());
        else
            last = x.alter(S + QStringLiteral(" RDB$FIELD_LENGTH=") + QString::number(length) +
                           QStringLiteral(", RDB$FIELD_TYPE=") + QString::number(code) + kCRLF +
                           x.fieldSource());
    }
    const bool numeric = [](TDBFieldType t) { return t == iftNumeric || t == iftDecimal; }(M->FieldType) &&
                         (G->FieldType == iftNumeric || G->FieldType == iftDecimal);
    if (numeric && M->Scale != G->Scale)
        last = x.alter(QStringLiteral("UPDATE RDB$FIELDS SET RDB$FIELD_SCALE = ") +
                       QString::number(-M->Scale) + kCRLF + x.fieldSourceSpaced() + kCRLF);
    if (numeric && M->Precision != G->Precision)
        last = x.alter(QStringLiteral("UPDATE RDB$FIELDS SET RDB$FIELD_PRECISION = ") +
                       QString::number(M->Precision) + kCRLF + x.fieldSourceSpaced() + kCRLF);
    if (M->ArrayBoundsDiff(G)) {
        // Bounds can be edited in place while the number of dimensions stays the same. From [1:3,
        // 0:4] to [1:3, 0:9] a single statement is made, for dimension 1, as the system table
        // counts dimensions from 0 like the index here.
        if (M->ArrayBounds.size() == G->ArrayBounds.size()) {
            for (size_t i = 0; i < M->ArrayBounds.size(); ++i)
                if (!(M->ArrayBounds[i] == G->ArrayBounds[i]))
                    last = x.alter(
                        QStringLiteral("update rdb$field_dimensions set rdb$lower_bound = ") +
                        QString::number(M->ArrayBounds[i].LowerBound) +
                        QStringLiteral(", rdb$upper_bound = ") +
                        QString::number(M->ArrayBounds[i].UpperBound) + kCRLF +
                        QStringLiteral(
                            "where rdb$field_name = (select rdb$field_source from rdb$relation_fields") +
                        kCRLF + QStringLiteral("where rdb$relation_name = ") + literal(x.T) +
                        QStringLiteral(" and rdb$field_name = ") + literal(x.F) + QLatin1Char(')') + kCRLF +
                        QStringLiteral("and rdb$dimension = ") + QString::number(i));
        } else {
            x.notSupportedComment(QStringLiteral("Array conversion - not supported: ") + x.cT() +
                                  QLatin1Char('(') + x.cF() + QLatin1Char(')'));
        }
    }
    // Stays null when no statement was written, and then there is neither a warning nor a reason
    // to recreate the views.
    if (last) {
        aComparer.addWarning(change, last);
        x.flagViews();
    }
}

void AlterFieldType(TCustomDBComparer& aComparer, TTblData* aTable, TFldData* M, TFldData* G) {
    // Tries the refusals first: blobs, then shortened text, then changed array bounds. Just what
    // passes these is sent as ALTER COLUMN ... TYPE. A refused change still appears in the script
    // as a comment, and the closing warning is attached to whichever of the two was written.
    if (M->FieldTypeDef() == G->FieldTypeDef() || !aComparer.SQLExec())
        return;
    const ColumnChange x = columnChange(aComparer, aTable, M, G);
    // Both lengths are 0 for types other than text, so the test for shortening further down cannot
    // apply to numbers or dates.
    const int LM = charLengthOf(M);
    const int LG = charLengthOf(G);
    TStatement* last = nullptr;
    if (isBlobItem(M) || isBlobItem(G)) {
        last = x.comment(G, QStringLiteral("BLOB-datatype conversion not supported:") + kCRLF +
                                x.alterTypeText());
    } else if (LM > 0 && LG > 0 && LM < LG) {
        // Where system tables may be written, the shortening takes that route.
        // AlterFieldSysTables() adds its own warning, hence the return before the one at the end.
        if (CanModifySysTables(aComparer)) {
            AlterFieldSysTables(aComparer, aTable, M, G);
            return;
        }
        last = x.comment(G, QStringLiteral("String-length truncation not supported:") + kCRLF +
                                x.alterTypeText());
    } else {
        // Narrowing a type through the system tables would corrupt the values that no longer fit,
        // so every remaining change goes through the server, which converts the values.
        G->DoBeforeDrop();
        if (M->ArrayBoundsDiff(G))
            last =
                x.comment(G, QStringLiteral("Array conversion not supported:") + kCRLF + x.alterTypeText());
        else
            last = x.alter(x.alterTypeText());
    }
    aComparer.addWarning(QStringLiteral("DataType conversion: ") + G->FieldTypeDef() +
                             QStringLiteral(" -> ") + M->FieldTypeDef() + x.suffix(),
                         last);
}

// Goes through the properties of a column one after another, and a column may get statements from
// several steps. The type comes first because later steps, such as the default, are written for
// the new type. aSeparate is set to true here but not reset, so it collects over the columns of a
// whole run.
void AlterFieldIB(TCustomDBComparer& aComparer, TTblData* aTable, TFldData* M, TFldData* G, bool& aSeparate) {
    if (!aComparer.SQLExec())
        return;
    const ColumnChange x = columnChange(aComparer, aTable, M, G);
    const TIBCompareOptions& options = aComparer.IBCompareOptions();
    const bool old = isOldInterBase(x.version);
    const bool allow = options.AllowDataTypeConversion;
    // A length change of the same text type is a change of the type's parameters, not of the type.
    const bool lengthChange = M->FieldType == G->FieldType && isStringType(M->FieldType) && !M->Computed() &&
                              !G->Computed() && M->CharLength != G->CharLength;

    // 1. and 2. The type.
    if (M->FieldTypeDef() == G->FieldTypeDef() || M->Computed() || G->Computed() ||
        M->FieldType == iftDomain || lengthChange) {
        // The type text of a domain column is just the domain's name, so a switch to another
        // domain is caught here even if the types behind both are the same.
        if (M->FieldType == iftDomain && G->FieldType == iftDomain && M->DomainName != G->DomainName) {
            if ((old || allow) && CanModifySysTables(aComparer)) {
                TStatement* st =
                    x.alter(QStringLiteral("UPDATE RDB$RELATION_FIELDS SET RDB$FIELD_SOURCE=") +
                            literal(M->DomainName) + QLatin1Char(' ') + x.relationField() + kCRLF);
                aComparer.addWarning(QStringLiteral("DataType conversion: replace DOMAIN /") + x.T +
                                         QStringLiteral(" (") + x.F + QStringLiteral(")/"),
                                     st);
            } else if (!old) {
                // The server refuses a change to a domain whose type cannot hold every value.
                if (M->CheckConversion(G) < 0)
                    x.unsafeConversionComment();
                else
                    AlterFieldType(aComparer, aTable, M, G);
            }
            x.flagViews();
        } else if ((M->Computed() || G->Computed()) && M->Body() != G->Body()) {
            // A computed column holds no values of its own: it is dropped and added again.
            x.comment(M, QStringLiteral("Alter Field (Computed)..."));
            // The order matters: the target column goes first together with its dependants, then
            // the master column is marked as not yet created, so that the create step regards it
            // as still to be made and adds it under the same name.
            aSeparate = true;
            G->DropDependDef();
            M->setObjCreated(false);
            M->CreateDependDef();
            x.flagViews();
        } else if (lengthChange) {
            x.comment(M, QStringLiteral("Alter Field (Length): from ") + QString::number(G->CharLength) +
                             QStringLiteral(" to ") + QString::number(M->CharLength) + QStringLiteral("..."));
            aSeparate = true;
            if (!old) {
                AlterFieldType(aComparer, aTable, M, G);
            } else if (CanModifySysTables(aComparer)) {
                TStatement* st = x.alter(
                    QStringLiteral("UPDATE RDB$FIELDS SET RDB$FIELD_LENGTH=") +
                    QString::number(M->FieldLength) + QStringLiteral(", RDB$CHARACTER_LENGTH=") +
                    QString::number(M->CharLength) + kCRLF +
                    QStringLiteral(
                        "  WHERE RDB$FIELD_NAME=(SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS") +
                    kCRLF + QStringLiteral("  WHERE RDB$RELATION_NAME=") + literal(x.T) +
                    QStringLiteral(" AND  RDB$FIELD_NAME=") + literal(x.F) + QLatin1Char(')') + kCRLF);
                aComparer.addWarning(QStringLiteral("DataType conversion: field LENGTH change") + x.suffix() +
                                         QStringLiteral(" from ") + QString::number(G->CharLength) +
                                         QStringLiteral(" to ") + QString::number(M->CharLength),
                                     st);
            }
            x.flagViews();
        } else if (options.FldCharsetCompare && M->CharSet != G->CharSet &&
                   (isStringType(M->FieldType) || M->FieldType == iftBlob)) {
            const QString warning = QStringLiteral("DataType conversion: Charset difference") + x.suffix();
            if (x.sysTablesOrWarning(warning)) {
                G->DoBeforeDrop();
                TStatement* st = nullptr;
                // An empty set and NONE both mean that no set is assigned, which the system table
                // expresses as NULL. If the target already has NONE there is nothing to write. Any
                // other set has to be looked up by name, because the column stores its number.
                if (M->CharSet.isEmpty() || M->CharSet == QLatin1String("NONE")) {
                    if (G->CharSet != QLatin1String("NONE"))
                        st = x.alter(
                            QStringLiteral("UPDATE RDB$FIELDS SET RDB$Character_Set_ID = NULL") + kCRLF +
                            QStringLiteral("  WHERE RDB$FIELD_NAME=(SELECT RDB$FIELD_SOURCE FROM "
                                           "RDB$RELATION_FIELDS") +
                            kCRLF + QStringLiteral("  WHERE RDB$RELATION_NAME=") + literal(x.T) +
                            QStringLiteral(" and RDB$FIELD_NAME=") + literal(x.F) + QLatin1Char(')') + kCRLF);
                } else {
                    st = x.alter(QStringLiteral("UPDATE RDB$FIELDS SET RDB$Character_Set_ID =") + kCRLF +
                                 QStringLiteral("(Select C.Rdb$Character_Set_ID from Rdb$Character_Sets C") +
                                 kCRLF + QStringLiteral("where C.Rdb$Character_Set_Name=") +
                                 literal(M->CharSet) + QLatin1Char(')') + kCRLF + x.fieldSource() + kCRLF);
                }
                aComparer.addWarning(warning, st);
            }
            x.flagViews();
        }
    } else if (!M->Computed()) {
        const int conversion = M->CheckConversion(G);
        if (old) {
            if (allow || conversion >= 0)
                AlterFieldSysTables(aComparer, aTable, M, G);
        } else {
            // CheckConversion() has no case for an existing TIMESTAMP and would answer 1 for a
            // wanted FLOAT. Changes between floating-point types and TIMESTAMP are therefore
            // picked out here and treated like the unsafe ones.
            const bool floatTime = (isFloatType(M->FieldType) && G->FieldType == iftTimeStamp) ||
                                   (isFloatType(G->FieldType) && M->FieldType == iftTimeStamp);
            if (floatTime || conversion < 0) {
                if (CanModifySysTables(aComparer))
                    AlterFieldSysTables(aComparer, aTable, M, G);
                else
                    x.unsafeConversionComment();
            } else {
                AlterFieldType(aComparer, aTable, M, G);
            }
        }
    }

    // 3. The collation.
    if (options.FldCharsetCompare && M->Collation != G->Collation && !M->Computed() && M->IsCharType()) {
        // A collation number is unique just within its character set, so the lookup below matches
        // the name and the set together, with the set resolved by DefaultCharSet(). An empty
        // master collation means the default one and is written as NULL.
        const bool replace = !M->Collation.isEmpty();
        const QString warning = QStringLiteral("DataType conversion: Collation difference ") +
                                (replace ? QStringLiteral("(replace)") : QStringLiteral("(clear)")) +
                                x.suffix();
        if (x.sysTablesOrWarning(warning)) {
            TStatement* st = nullptr;
            if (replace)
                st = x.alter(QStringLiteral("UPDATE RDB$RELATION_FIELDS SET RDB$Collation_ID =") + kCRLF +
                             QStringLiteral("(Select C.Rdb$Collation_ID from Rdb$Collations C") + kCRLF +
                             QStringLiteral("where C.Rdb$Collation_Name=") + literal(M->Collation) + kCRLF +
                             QStringLiteral(" and C.Rdb$Character_Set_ID = (select Rdb$Character_Set_ID from "
                                            "Rdb$character_Sets where Rdb$character_set_name = ") +
                             literal(M->DefaultCharSet()) + QStringLiteral("))") + kCRLF +
                             QStringLiteral("  ") + x.relationField() + kCRLF);
            else
                st = x.alter(QStringLiteral("UPDATE RDB$RELATION_FIELDS SET RDB$Collation_ID = Null") +
                             kCRLF + QStringLiteral("  ") + x.relationField() + kCRLF);
            aComparer.addWarning(warning, st);
        }
        x.flagViews();
    }

    // 4. and 5. Blob sub-type and segment size.
    if (M->FieldType == iftBlob && G->FieldType == iftBlob) {
        if (M->BlobSubType != G->BlobSubType) {
            const QString warning = QStringLiteral("DataType conversion: Blob SUB_TYPE") + x.suffix();
            if (x.sysTablesOrWarning(warning))
                aComparer.addWarning(
                    warning, x.alter(QStringLiteral("UPDATE RDB$FIELDS SET RDB$FIELD_SUB_TYPE = ") +
                                     QString::number(M->BlobSubType) + kCRLF + x.fieldSource() + kCRLF));
        }
        // A size of 0 in the master means that none was given, so the target keeps its own.
        if (M->BlobSegSize != G->BlobSegSize && M->BlobSegSize != 0) {
            const QString warning = QStringLiteral("DataType conversion: Blob SEGMENT_SIZE") + x.suffix();
            if (x.sysTablesOrWarning(warning))
                aComparer.addWarning(
                    warning, x.alter(QStringLiteral("UPDATE RDB$FIELDS SET RDB$SEGMENT_LENGTH = ") +
                                     QString::number(M->BlobSegSize) + kCRLF + x.fieldSource() + kCRLF));
        }
    }

    // 6. Columns of types the comparer does not know differ only in their domains.
    if (M->FieldType == iftUnknown && G->FieldType == iftUnknown && M->DomainName != G->DomainName)
        aComparer.addWarning(QStringLiteral("-- Table: ") + x.T + QStringLiteral(" Field: ") + x.F +
                             QStringLiteral(" [Domain-defined Field's difference]"));

    const TCustomObjs* target = aComparer.TObjs();
    const bool interBase = target && target->DatabaseType() == dbInterBase;

    // 7. Nullability.
    if (M->Nullable != G->Nullable && !M->Computed()) {
        x.comment(M, QStringLiteral("Alter Field (Null / Not Null)..."));
        if (interBase) {
            aSeparate = true;
            // Where the server has SET NOT NULL and DROP NOT NULL these are used. Older targets
            // get the flag written directly, where NULL means nullable and 1 means NOT NULL; this
            // is limited to servers that accept such writes.
            if (altersNullability(x.version)) {
                x.alter(QStringLiteral("ALTER TABLE ") + x.cT() + QStringLiteral(" ALTER ") + x.cF() +
                        (M->Nullable ? QStringLiteral(" DROP NOT NULL") : QStringLiteral(" SET NOT NULL")) +
                        kCRLF);
            } else if (CanModifySysTables(aComparer)) {
                TStatement* st = x.alter(QStringLiteral("UPDATE RDB$RELATION_FIELDS SET RDB$NULL_FLAG = ") +
                                         (M->Nullable ? QStringLiteral("NULL") : QStringLiteral("1")) +
                                         QLatin1Char(' ') + x.relationField() + kCRLF);
                aComparer.addWarning(QStringLiteral("DataType conversion: Nullable difference") + x.suffix(),
                                     st);
            }
        }
    }

    // 8. The default. Setting or dropping a default needs none of the column's dependants dropped.
    if (M->DefValue() != G->DefValue() && !M->Computed() && interBase) {
        // Both sides were compared through DefValue(), so a dialect-1 literal is judged in its
        // converted form. An empty master default removes the target's. Versions without this
        // syntax take the way through a temporary domain.
        if (altersDefaults(x.version))
            x.alter(QStringLiteral("ALTER TABLE ") + x.cT() + QStringLiteral(" ALTER COLUMN ") + x.cF() +
                        QLatin1Char(' ') +
                        (M->DefValue().isEmpty() ? QStringLiteral("DROP DEFAULT")
                                                 : QStringLiteral("SET DEFAULT ") + M->DefValue()),
                    M->OwnName);
        else if (CanModifySysTables(aComparer))
            defaultThroughDomain(x);
    }

    // 9. A domain added to the column (one taken away is a plain type change, above).
    if (!M->DomainName.isEmpty() && G->DomainName.isEmpty()) {
        // Step 1 makes no statement for this case, because its domain branch asks for a domain on
        // both sides. If the domain is not in the master's list nothing is done.
        const TCustomObjs* master = aComparer.MObjs();
        const TDmnData* D = master ? master->Dmn.find(M->DomainName) : nullptr;
        if (D) {
            // The type behind the domain is judged against the target column. VARCHAR(20) under a
            // domain of VARCHAR(10) gives -1 and is unsafe; under VARCHAR(30) it gives 1 and is
            // altered by statement, or through the system tables on the old versions.
            const bool unsafe = D->fData->CheckConversion(G) < 0;
            if (unsafe && allow)
                AlterFieldSysTables(aComparer, aTable, M, G);
            else if (unsafe)
                x.notSupportedComment(QStringLiteral("DataType conversion not supported: ") + kCRLF +
                                      x.alterTypeText());
            else if (old)
                AlterFieldSysTables(aComparer, aTable, M, G);
            else
                AlterFieldType(aComparer, aTable, M, G);
        }
    }
}

// Pairs each master table with its counterpart through RefObj() and the columns by name. Tables
// and columns without a counterpart are skipped, since there is nothing to alter. The counterparts
// must therefore have been linked before this runs.
void AlterTableFields(TCustomDBComparer& aComparer) {
    TCustomObjs* master = aComparer.MObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    const TCustomObjs* target = aComparer.TObjs();
    if (!master || !exec || !target)
        return;
    const bool descriptions = aComparer.CompareObjects().contains(coDescription);
    bool separate = false;
    for (TTblData* m : master->Tbl) {
        auto* t = dynamic_cast<TTblData*>(m->RefObj());
        if (!t)
            continue;
        for (TFldData* M : m->Flds) {
            TFldData* G = nullptr;
            for (TFldData* f : t->Flds)
                if (f->ObjName() == M->ObjName()) {
                    G = f;
                    break;
                }
            if (!G)
                continue;
            // The full definition is the gate: a difference in type, default, nullability, check
            // or collation shows up in it. AlterFieldIB() then works out which of them it was.
            if (M->Def() != G->Def() && target->DatabaseType() == dbInterBase)
                AlterFieldIB(aComparer, m, M, G, separate);
            // Descriptions are not part of Def(), so they are tested on their own. An emptied
            // master description counts as a difference as well and is passed on.
            if (descriptions && M->Description() != G->Description())
                exec->AddDescription(M);
        }
    }
    // Written once after the last table, if some column asked for it, to set the block of changes
    // apart from what follows.
    if (separate)
        exec->AddComment(kCRLF);
}

namespace {

// The kinds of owner whose columns and parameters have description statements.
enum class DescribedOwner { None, Table, View, Routine };

// A null owner fails each cast and gives None, so callers may use OwnObj without a further test
// once the result is something else.
DescribedOwner describedOwnerOf(const TDbObj* aOwner) {
    if (dynamic_cast<const TTblData*>(aOwner))
        return DescribedOwner::Table;
    if (dynamic_cast<const TViwData*>(aOwner))
        return DescribedOwner::View;
    if (dynamic_cast<const TPrcData*>(aOwner))
        return DescribedOwner::Routine;
    return DescribedOwner::None;
}

} // namespace

QString TFldData::descriptionStatement(DescriptionForm aForm, const DescriptionParts& aParts) const {
    // An empty result tells the caller that the item has no description statement, as for the type
    // of a domain. After this test OwnObj is known to be set, which the two forms that read its
    // name depend on.
    const DescribedOwner owner = describedOwnerOf(OwnObj);
    if (owner == DescribedOwner::None)
        return {};
    const bool parameter = owner == DescribedOwner::Routine;
    // The system-table and DESCRIBE forms name the owner by OwnName, the others by the owner object.
    switch (aForm) {
    case DescriptionForm::SystemTables:
        if (parameter)
            return QStringLiteral("UPDATE RDB$PROCEDURE_PARAMETERS SET RDB$DESCRIPTION = ") + kCRLF +
                   aParts.text + kCRLF + QStringLiteral("WHERE RDB$PROCEDURE_NAME = ") +
                   QuoteStrByServer(OwnName, dbInterBase) + QStringLiteral(" AND RDB$PARAMETER_NAME = ") +
                   aParts.nameLiteral;
        // Columns of views are stored in the same system table as those of tables, so one
        // statement serves both; the DESCRIBE form has to tell them apart.
        return QStringLiteral("UPDATE RDB$RELATION_FIELDS SET RDB$DESCRIPTION = ") + kCRLF + aParts.text +
               kCRLF + QStringLiteral("WHERE RDB$RELATION_NAME = ") + QuoteStrByServer(OwnName, dbInterBase) +
               QStringLiteral(" AND RDB$FIELD_NAME = ") + aParts.nameLiteral;
    case DescriptionForm::Describe: {
        const QString o = QuoteIdent(OwnName);
        if (parameter)
            return QStringLiteral("DESCRIBE PARAMETER ") + aParts.name + QStringLiteral(" PROCEDURE ") + o +
                   kCRLF + aParts.text;
        return QStringLiteral("DESCRIBE FIELD ") + aParts.name +
               (owner == DescribedOwner::Table ? QStringLiteral(" TABLE ") : QStringLiteral(" VIEW ")) + o +
               kCRLF + aParts.text;
    }
    case DescriptionForm::CommentOn:
        return (parameter ? QStringLiteral("COMMENT ON PARAMETER ") : QStringLiteral("COMMENT ON COLUMN ")) +
               QuoteIdent(OwnObj->ObjName()) + QLatin1Char('.') + aParts.name + QStringLiteral(" IS") +
               kCRLF + aParts.text;
    case DescriptionForm::AlterDescription:
        return (parameter ? QStringLiteral("ALTER DESCRIPTION FOR PARAMETER ")
                          : QStringLiteral("ALTER DESCRIPTION FOR COLUMN ")) +
               QuoteIdent(OwnObj->ObjName()) + QLatin1Char('.') + aParts.name + QStringLiteral(" SET") +
               kCRLF + aParts.text;
    }
    return {};
}

QString TFldData::statementOwnName() const {
    return OwnName;
}

// Uses the same owner test as descriptionStatement(), so an owner name is reported exactly for the
// items that can be described.
QString TFldData::describedOwnerName() const {
    return describedOwnerOf(OwnObj) == DescribedOwner::None ? QString() : OwnObj->ObjName();
}

void TFldData::addCreateDescriptions(TCustomSQLExec& aExec) const {
    if (!Description().isEmpty())
        aExec.AddDescription(this);
}

// Runs when aUser is about to be created and lists this column as something it needs. A missing
// column of a table is created first, with its own dependencies. If the item has no table as owner
// but belongs by name to the user, the table brings the column along and just the entry is
// settled.
void TFldData::createBeforeUser(TDbObj* aUser, TDependObj* aEntry) {
    if (ObjCreated())
        return;
    if (dynamic_cast<TTblData*>(OwnObj)) {
        aEntry->Active = false;
        if (!ObjCreated())
            CreateDependDef();
    } else if (dynamic_cast<TTblData*>(aUser) && OwnName == aUser->ObjName()) {
        aEntry->Active = false;
    }
}

// Runs when aUsed is about to be dropped while this column depends on it. A column with an
// expression on a view goes first. For a routine it is the view recorded in the entry that is
// dropped, not the column. In both cases the entry is switched off before the cascade goes on.
void TFldData::dropBeforeUsed(TDbObj* aUsed, TDependObj* aEntry) {
    if (dynamic_cast<TViwData*>(aUsed) && !Body().isEmpty()) {
        aEntry->Active = false;
        DropDependDef();
    } else if (dynamic_cast<TPrcData*>(aUsed) && aEntry->viwObj) {
        aEntry->Active = false;
        aEntry->viwObj->DropDependDef();
    }
}

// The owner is recognised by name, which also works for an entry whose object has not been
// resolved.
bool TFldData::isOwnerEntry(const TDependObj* aEntry) const {
    return aEntry->ObjName() == OwnName;
}

} // namespace dravik
