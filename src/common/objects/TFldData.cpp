// Schema object kind: one typed item, a column, a parameter or the type of a domain.
#include "src/common/objects/TFldData.h"

#include <array>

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
    static const TIBServerOptions defaults;
    const TIBServerOptions* options = obj->IBserverOptions();
    return options ? *options : defaults;
}

bool isNumericType(TDBFieldType t) {
    return t == iftNumeric || t == iftDecimal;
}

void addComment(const TDbObj* obj, const QString& aText) {
    if (TCustomSQLExec* exec = obj->SQLExec())
        exec->AddComment(obj->GenComment(aText));
}

// The container whose domains stand in for a master item, and for a target item.
const TCustomObjs* masterObjsOf(const TDbObj* obj) {
    const TCustomObjs* objs = obj->Objs();
    if (!objs)
        return nullptr;
    const TCustomObjs* master = objs->ObjsMaster();
    return master ? master : objs;
}

const TCustomObjs* targetObjsOf(const TDbObj* obj) {
    const TCustomObjs* objs = obj->Objs();
    if (!objs)
        return nullptr;
    const TCustomObjs* target = objs->ObjsTarget();
    return target ? target : objs;
}

} // namespace

QString fieldTypeName(TDBFieldType aType) {
    if (aType < 0 || aType >= iftDomain)
        return {};
    return QString::fromLatin1(kTypeNames[size_t(aType)]);
}

TFldData::TFldData(TCustomObjs* aObjs, TDbObj* aOwnObj) : TDbObj(aObjs), OwnObj(aOwnObj) {
    setObjType(dboField);
    if (dynamic_cast<TTblData*>(aOwnObj))
        SeqData = std::make_unique<TGnrData>(aObjs);
}

TFldData::~TFldData() = default;

QString TFldData::DefValue() const {
    if (FDefValue.size() >= 2 && FDefValue.startsWith(QLatin1Char('"')) &&
        FDefValue.endsWith(QLatin1Char('"')))
        // A dialect-1 string literal; dialect 3 reads double quotes as a name.
        return QuoteStrByServer(FDefValue.mid(1, FDefValue.size() - 2), dbInterBase);
    return FDefValue;
}

TDmnData* TFldData::DmnData() const {
    if (FieldType != iftDomain || !Objs())
        return nullptr;
    return Objs()->Dmn.find(DomainName);
}

QString TFldData::GetCaption() const {
    return ObjName();
}

QString TFldData::Def() const {
    QString r;
    if (!ObjName().isEmpty())
        r = QuoteIdent(ObjName()) + QLatin1Char(' ');
    return r + TypeDef();
}

QString TFldData::CreateDef() const {
    const QString table = OwnObj ? OwnObj->RefObjName() : OwnName;
    return QStringLiteral("ALTER TABLE ") + QuoteIdent(table) + QStringLiteral(" ADD ") + Def();
}

QString TFldData::DropDef() const {
    return QStringLiteral("ALTER TABLE ") + QuoteIdent(OwnName) + QStringLiteral(" DROP ") +
           QuoteIdent(ObjName());
}

QString TFldData::FieldTypeDef() const {
    if (FncParameter != 0)
        return QStringLiteral("PARAMETER ") + QString::number(FncParameter);
    if (FieldType == iftDomain) {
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
    if (octets)
        r = (FieldType == iftBinary ? QStringLiteral("CHAR") : QStringLiteral("VARCHAR")) + length;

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
    if (version == st_Firebird_40) {
        if (FieldType == iftBinary || FieldType == iftVarBinary)
            r += length;
        if ((FieldType == iftTime || FieldType == iftTimeStamp) && WithTimeZone)
            r += QStringLiteral(" WITH TIME ZONE");
    }
    if (FieldType == iftBlob) {
        if (BlobSubType != 0)
            r += QStringLiteral(" SUB_TYPE ") + QString::number(BlobSubType);
        if (BlobSegSize != 0 && BlobSegSize != 80 && !dynamic_cast<const TUdfData*>(OwnObj))
            r += QStringLiteral(" SEGMENT SIZE ") + QString::number(BlobSegSize);
    }
    if ((FieldType == iftNumber || isNumericType(FieldType)) && Precision != 0) {
        r += QLatin1Char('(') + QString::number(Precision);
        if (Scale != 0)
            r += QLatin1Char(',') + QString::number(Scale);
        r += QLatin1Char(')');
    }
    if (FieldType == iftDecFloat && Precision != 0 && Precision != 34)
        r += QLatin1Char('(') + QString::number(Precision) + QLatin1Char(')');
    // Dialect 1 has neither TIME nor TIMESTAMP: its DATE holds date and time.
    if (options.SQLDialect != 3 && (FieldType == iftTime || FieldType == iftTimeStamp))
        r = QStringLiteral("DATE");
    // The dimensions follow the whole type, its precision included ("NUMERIC(9,2) [1:3]"), and
    // precede a character set.
    if (!ArrayBounds.empty()) {
        QStringList dims;
        for (const TDbArrayBound& b : ArrayBounds)
            dims << QString::number(b.LowerBound) + QLatin1Char(':') + QString::number(b.UpperBound);
        r += QStringLiteral(" [") + dims.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    if (octets)
        r += QStringLiteral(" CHARACTER SET OCTETS");
    return r;
}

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
    if (!def.isEmpty() && defaultKnown)
        r += (dynamic_cast<const TPrcData*>(OwnObj) ? QStringLiteral(" = ") : QStringLiteral(" DEFAULT ")) +
             def;
    if (!Identity && !Nullable)
        r += QStringLiteral(" NOT NULL");
    if (!CheckDef.isEmpty())
        r += QStringLiteral(" CHECK") + CheckDef;
    if (charsetCompare && !Collation.isEmpty())
        r += QStringLiteral(" COLLATE ") + Collation;
    return r;
}

void TFldData::GetCharsetCollation(int aCharsetID, const QString& aCharsetName, int aCollationID,
                                   const QString& aCollationName) {
    if (IsCharType()) {
        CharSet = aCharsetName;
        CharSetID = aCharsetID;
        Collation = aCollationName;
        CollationID = aCollationID;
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
        if (CharSet == dbCharSet || (CharSet == QLatin1String("NONE") && dbCharSet.isEmpty())) {
            CharSet.clear();
            CharSetID = 0;
        }
    } else {
        Collation.clear();
        CollationID = 0;
    }
    if (Computed()) {
        CharSet.clear();
        CharSetID = 0;
        Collation.clear();
        CollationID = 0;
    }
}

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

bool TFldData::IsCharType() const {
    bool r = FieldType == iftVarchar || FieldType == iftChar || FieldType == iftNChar ||
             FieldType == iftCstring || (FieldType == iftBlob && BlobSubType == 1);
    if (const TDmnData* dmn = DmnData())
        r = r || dmn->fData->IsCharType();
    return r;
}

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

bool TFldData::ArrayBoundsDiff(const TFldData* fData) const {
    return !fData || ArrayBounds != fData->ArrayBounds;
}

int TFldData::CheckConversion(const TFldData* fData) const {
    if (!fData)
        return 1;
    const TFldData* n = this;
    const TFldData* o = fData;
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
    if (N != O) {
        if (isNumericType(N) && n->NumericFieldType != iftUnknown)
            N = n->NumericFieldType;
        if (isNumericType(O) && o->NumericFieldType != iftUnknown)
            O = o->NumericFieldType;
    }
    int r = 1;
    if (N == O) {
        r = 0;
        if (N == iftVarchar || N == iftChar)
            r = n->CharLength > o->CharLength ? 1 : (n->CharLength < o->CharLength ? -1 : 0);
    } else {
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
    if (n->ArrayBoundsDiff(o))
        r = -1;
    return r;
}

void TFldData::Assign(const TFldData* fData) {
    if (!fData)
        return;
    setObjName(fData->ObjName());
    FieldType = fData->FieldType;
    FieldLength = fData->FieldLength;
    CharLength = fData->CharLength;
    FldType = fData->FldType;
    Precision = fData->Precision;
    Scale = fData->Scale;
    Nullable = fData->Nullable;
    Position = fData->Position;
    FDefValue = fData->DefValue();
    Exists = fData->Exists;
    Compare = fData->Compare;
    DomainName = fData->DomainName;
    DomainSchema = fData->DomainSchema;
    CharSet = fData->CharSet;
    CharSetID = fData->CharSetID;
    setBody(fData->Body());
    CheckDef = fData->CheckDef;
    Collation = fData->Collation;
    CollationID = fData->CollationID;
    setDescription(fData->Description());
    BlobSubType = fData->BlobSubType;
    BlobSubTypeIdent = fData->BlobSubTypeIdent;
    BlobSegSize = fData->BlobSegSize;
    InOut = fData->InOut;
    FncByValue = fData->FncByValue;
    FncByDescriptor = fData->FncByDescriptor;
    FncParameter = fData->FncParameter;
    IndexSortType = fData->IndexSortType;
    TypeOf = fData->TypeOf;
    TypeOfTbl = fData->TypeOfTbl;
    TypeOfFld = fData->TypeOfFld;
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
    TDbObj::DoBeforeCreate();
    if (!DomainName.isEmpty())
        if (const TCustomObjs* master = masterObjsOf(this))
            if (TDmnData* dmn = master->Dmn.find(DomainName); dmn && !dmn->ObjCreated())
                dmn->CreateDependDef();
    if (Computed())
        for (TDependObj* e : UseOf())
            if (e->Active && dynamic_cast<TUdfData*>(e->Obj)) {
                e->Active = false;
                e->Obj->CreateDependDef();
            }
}

void TFldData::DoBeforeDrop() {
    const QString self = OwnName + QLatin1Char('(') + ObjName() + QLatin1Char(')');
    for (int i = 0; i < UseIn().count(); ++i) {
        TDependObj* e = UseIn().object(i);
        TDbObj* o = e->Obj;
        if (!e->Active || !o)
            continue;
        if (auto* prc = dynamic_cast<TPrcData*>(o)) {
            if (prc->hasEmptyBody())
                continue;
            addComment(prc, QStringLiteral("Empty ") + prc->ObjName() + QStringLiteral(" for drop ") + self);
            prc->AssignEmptyBody(true);
            e->Active = false;
        } else if (auto* fld = dynamic_cast<TFldData*>(o); fld && fld->Computed()) {
            addComment(fld, QStringLiteral("Drop ") + fld->OwnName + QLatin1Char('(') + fld->ObjName() +
                                QStringLiteral(") for drop ") + self);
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
                    e->Active = false;
                    viw->DropDependDef();
                    break;
                }
    TDbObj::DoBeforeDrop();
}

void TFldData::DoAfterDrop() {
    TDbObj::DoAfterDrop();
    if (auto* tbl = dynamic_cast<TTblData*>(OwnObj))
        tbl->setUpdateFieldPosition(true);
}

} // namespace dravik
