// Schema object kind: a domain, a named column type whose type item it owns, and its compare
// steps.
#include "src/common/objects/TDmnData.h"

#include "src/common/objects/TCustomObjs.h"
#include "src/common/objects/TFldData.h"
#include "src/common/objects/TTblData.h"
#include "src/common/objects/TViwData.h"
#include "src/common/sql_text.h"

namespace dravik {

// The type item holds the base type, default, check and nullability, and gets this domain as its
// second argument. The code here reads fData without a null test, so it has to exist as long as
// the domain does.
TDmnData::TDmnData(TCustomObjs* aObjs) : TDbObj(aObjs), fData(std::make_unique<TFldData>(aObjs, this)) {
    setObjType(dboDomain);
}

// Defined here because deleting through the unique_ptr needs the complete TFldData, whose header
// this source includes.
TDmnData::~TDmnData() = default;

QString TDmnData::GetCaption() const {
    return ObjName();
}

QString TDmnData::Def() const {
    return QStringLiteral("CREATE DOMAIN ") + QuoteIdent(ObjName()) + QStringLiteral(" AS ") + fData->Def();
}

// On MSSQL and Sybase ASE the type is the stored system type name plus its nullability:
// varchar(20) that is not nullable reads "varchar(20) NOT NULL". The other kinds leave the text to
// the type item.
QString TDmnData::TypeDef() const {
    const TDatabaseType type = DatabaseType();
    if (type == dbMSSQL || type == dbSybaseASE)
        return SysDataType + (fData->Nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL"));
    return fData->TypeDef();
}

QString TDmnData::DropDef() const {
    return TDbObj::DropDef();
}

// Domains that this one uses have to exist first. Active is cleared before the call, so the same
// entry is not followed again if the calls lead back to this domain.
void TDmnData::DoBeforeCreate() {
    TDbObj::DoBeforeCreate();
    for (TDependObj* e : UseOf())
        if (e->Active && dynamic_cast<TDmnData*>(e->Obj) && e->Obj != this) {
            e->Active = false;
            e->Obj->CreateDependDef();
        }
}

// AlterDomainIB's steps call this too, for a domain that stays but is about to change. Dependent
// views and domains are dropped, while columns are only told to prepare through their own
// DoBeforeDrop.
void TDmnData::DoBeforeDrop() {
    TDbObj::DoBeforeDrop();
    const TCustomObjs* target = Objs() ? Objs()->ObjsTarget() : nullptr;
    // The count is read on each pass, so the bound follows the list if one of the calls below
    // changes it.
    for (int i = 0; i < UseIn().count(); ++i) {
        TDependObj* e = UseIn().object(i);
        TDbObj* o = e->Obj;
        if (!e->Active || !o)
            continue;
        if (dynamic_cast<TDmnData*>(o) || dynamic_cast<TViwData*>(o)) {
            // Cleared before the call so that the drop does not come back through this entry. The
            // column branches leave Active set, so a later call asks the columns again.
            e->Active = false;
            o->DropDependDef();
        } else if (dynamic_cast<TTblData*>(o) && !e->ObjField.isEmpty()) {
            // An entry with a table and a column name is resolved by name in the target container,
            // whichever container this domain belongs to. Nothing happens when the target, the
            // table or the column is not found.
            if (target)
                if (const TTblData* tbl = target->Tbl.find(o->ObjName()))
                    if (TFldData* fld = tbl->Flds.find(e->ObjField))
                        fld->DoBeforeDrop();
        } else if (auto* fld = dynamic_cast<TFldData*>(o)) {
            fld->DoBeforeDrop();
        }
    }
}

void TDmnData::DoAfterDrop() {
    TDbObj::DoAfterDrop();
}

// =============================================================================================
// Compare steps

namespace {

bool isStringType(TDBFieldType t) {
    return t == iftVarchar || t == iftChar || t == iftCstring;
}

// The statements that change one domain, with what they need to know about the target.
class DomainAlteration {
public:
    // Keeps references to both type items and to the comparer's options, so it must not outlive
    // them; AlterDomainIB uses it as a temporary for a single run. mf is the wanted state from the
    // master, gf the present state of the target.
    DomainAlteration(TCustomDBComparer& aComparer, TDmnData* aM, TDmnData* aG)
        : C(aComparer), M(aM), G(aG), mf(*aM->fData), gf(*aG->fData), opt(aComparer.IBCompareOptions()),
          exec(aComparer.SQLExec()) {
        const TCustomObjs* target = aComparer.TObjs();
        // Without a target container the version counts as Firebird 4.0, which selects the ALTER
        // DOMAIN statements rather than system-table updates.
        version = target ? target->IBServerOptions().SQLServerVersion : st_Firebird_40;
        oldVersion = version == st_InterBase_4x || version == st_InterBase_5x;
        // The comparisons with < and > depend on the order of the version enum. This flag and the
        // next come from separate tests, and a version for which both are false gets no statement
        // from charsetUpdate or collationUpdate.
        beforeFirebird30 = version < st_Firebird_30;
        systemTablesRefused = isFirebird30OrLater(version);
        // The name is kept in three forms: plain to label statements in the store, quoted as an
        // identifier for DDL, and as a string literal to match RDB$FIELD_NAME.
        name = M->ObjName();
        quoted = aComparer.QuoteIdent(name);
        literal = QuoteStrByServer(name, dbInterBase);
        warningPrefix = QStringLiteral("Domain ") + quoted;
    }

    void run();

private:
    TStatement* add(const QString& aText) { return exec->Add(aText, stStatement, name, dboDomain, odbAlter); }
    TStatement* comment(const QString& aText) { return exec->AddComment(M->GenComment(aText)); }
    QString typeTarget() const {
        return QStringLiteral("ALTER DOMAIN ") + quoted + QStringLiteral(" TYPE ") + mf.FieldTypeDef();
    }
    // The CREATE DOMAIN text of a temporary domain with the master's type and clauses.
    QString temporaryDomainDef() const { return QStringLiteral("CREATE DOMAIN IBC$TEMP AS ") + mf.Def(); }

    void oldTypeConversion();
    void typeChange();
    void lengthUpdate();
    void charsetUpdate();
    void collationUpdate();
    void blobUpdate();
    void checkChange();
    void oldCheckChange();
    void defaultChange();
    void oldDefaultChange();
    void nullability();

    TCustomDBComparer& C;
    TDmnData* M;
    TDmnData* G;
    const TFldData& mf;
    const TFldData& gf;
    const TIBCompareOptions& opt;
    TCustomSQLExec* exec;
    TIBSQLServerVersionType version;
    bool oldVersion;
    bool beforeFirebird30;
    bool systemTablesRefused;
    QString name;
    QString quoted;
    QString literal;
    QString warningPrefix;
    // Whether the type has to change: the stored type, or with the option the character set.
    // Default, nullability and check have statements of their own and leave the type alone.
    bool typeChanged = false;
    // Set once ALTER DOMAIN ... TYPE has been added; typeRefused is set when the change was
    // written as a comment instead. charsetUpdate reads both so that it does not report the same
    // difference again.
    bool typeWritten = false;
    bool typeRefused = false;
    bool collationWarned = false;
};

// Type and length come first, because what typeChange wrote or refused decides what charsetUpdate
// still has to report. Check, default and nullability follow on their own, so a domain that
// differs only in its default gets no type statement.
void DomainAlteration::run() {
    typeChanged =
        mf.FieldTypeDef() != gf.FieldTypeDef() || (opt.FldCharsetCompare && mf.CharSet != gf.CharSet);

    // Type and length.
    const bool lengthChange =
        isStringType(mf.FieldType) && mf.FieldType == gf.FieldType && mf.CharLength != gf.CharLength;
    // A differing length of the same text type has its own path. InterBase 4.x and 5.x go to
    // lengthUpdate. Elsewhere growth, such as VARCHAR(20) to VARCHAR(40), goes to typeChange.
    // Shrinking goes to lengthUpdate only before Firebird 3.0 with AllowDataTypeConversion on,
    // otherwise to typeChange, which can refuse it with a comment.
    if (!lengthChange) {
        if (typeChanged) {
            if (oldVersion) {
                // The domain itself is not dropped here; the call clears its dependents out of the
                // way before the system tables are changed.
                G->DoBeforeDrop();
                oldTypeConversion();
            } else {
                typeChange();
            }
        }
    } else if (oldVersion) {
        G->DoBeforeDrop();
        lengthUpdate();
    } else if (mf.CharLength >= gf.CharLength) {
        typeChange();
    } else if (opt.AllowDataTypeConversion && beforeFirebird30) {
        G->DoBeforeDrop();
        lengthUpdate();
    } else {
        typeChange();
    }

    if (opt.FldCharsetCompare) {
        if (mf.CharSet != gf.CharSet)
            charsetUpdate();
        if (mf.Collation != gf.Collation)
            collationUpdate();
    }
    // typeChange returns early for two blobs, so their sub type and segment size are handled here
    // alone.
    if (mf.FieldType == iftBlob && gf.FieldType == iftBlob)
        blobUpdate();
    if (mf.CheckDef != gf.CheckDef) {
        if (oldVersion)
            oldCheckChange();
        else
            checkChange();
    }
    if (mf.DefValue() != gf.DefValue()) {
        if (oldVersion)
            oldDefaultChange();
        else
            defaultChange();
    }
    if (mf.Nullable != gf.Nullable)
        nullability();
}

// Serves InterBase 4.x and 5.x by updating the RDB$FIELDS row in place, for changes among the date
// and time types and between NUMERIC and DECIMAL.
void DomainAlteration::oldTypeConversion() {
    auto isDateType = [](TDBFieldType t) { return t == iftDate || t == iftTime || t == iftTimeStamp; };
    auto isNumeric = [](TDBFieldType t) { return t == iftNumeric || t == iftDecimal; };
    const int dialect = C.TObjs() ? C.TObjs()->IBServerOptions().SQLDialect : 3;
    if (isDateType(mf.FieldType) && isDateType(gf.FieldType) && dialect == 3) {
        // These are RDB$FIELD_TYPE codes: 12 for a date, 13 for a time and 35 for a timestamp.
        const int code = mf.FieldType == iftDate ? 12 : (mf.FieldType == iftTime ? 13 : 35);
        TStatement* st = add(QStringLiteral("UPDATE RDB$FIELDS SET RDB$FIELD_TYPE=") + QString::number(code) +
                             kCRLF + QStringLiteral("  WHERE RDB$FIELD_NAME = ") + literal);
        C.addWarning(warningPrefix + QStringLiteral(": Date/Time/TimeStamp conversion"), st);
    } else if (isNumeric(mf.FieldType) && isNumeric(gf.FieldType)) {
        // The system table stores the scale as a negative number: a master domain NUMERIC(9,2) has
        // Scale 2 and is written as -2. Precision is written unchanged. The two are tested apart,
        // so NUMERIC(9,2) to NUMERIC(12,4) gives two updates, each with its own warning.
        if (mf.Scale != gf.Scale) {
            comment(QStringLiteral("Alter Domain: ") + quoted + QStringLiteral(" - scale conversion"));
            TStatement* st =
                add(QStringLiteral("UPDATE RDB$FIELDS SET RDB$FIELD_SCALE = ") + QString::number(-mf.Scale) +
                    kCRLF + QStringLiteral("  WHERE RDB$FIELD_NAME = ") + literal);
            C.addWarning(warningPrefix + QStringLiteral(": Scale conversion"), st);
        }
        if (mf.Precision != gf.Precision) {
            comment(QStringLiteral("Alter Domain: ") + quoted + QStringLiteral(" - precision conversion"));
            TStatement* st = add(QStringLiteral("UPDATE RDB$FIELDS SET RDB$FIELD_PRECISION = ") +
                                 QString::number(mf.Precision) + kCRLF +
                                 QStringLiteral("  WHERE RDB$FIELD_NAME = ") + literal);
            C.addWarning(warningPrefix + QStringLiteral(": Precision conversion"), st);
        }
    }
}

void DomainAlteration::typeChange() {
    // Blobs differ in sub type and segment size, which blobUpdate writes.
    if (mf.FieldType == iftBlob && gf.FieldType == iftBlob)
        return;
    if (!typeChanged)
        return;
    const QString warning = warningPrefix + QStringLiteral(": DataType conversion ") + gf.TypeDef() +
                            QStringLiteral(" -> ") + mf.FieldTypeDef();
    // The server refuses to shorten a text or to narrow a type; the script says so instead of
    // failing on every run.
    if (mf.CheckConversion(&gf) < 0) {
        // Shortening a text, such as VARCHAR(40) to VARCHAR(20), shows the statement that was left
        // out; other refusals name both types. The warning is tied to that comment, and the return
        // leaves the dependents untouched.
        TStatement* st;
        if (isStringType(mf.FieldType) && mf.FieldType == gf.FieldType && mf.CharLength < gf.CharLength)
            st = comment(QStringLiteral("String-length truncation not supported:") + kCRLF + typeTarget());
        else
            st = comment(QStringLiteral("WARNING:") + kCRLF +
                         QStringLiteral("Cannot perform safe conversion of ") + quoted +
                         QStringLiteral(" datatype from ") + gf.FieldTypeDef() + QStringLiteral(" to ") +
                         mf.FieldTypeDef());
        C.addWarning(warning, st);
        typeRefused = true;
        return;
    }
    // Called after the refusal test, so nothing is dropped for a change that ends up as a comment,
    // and before the statement is added, so that the drops come ahead of it in the script.
    G->DoBeforeDrop();
    QString text = typeTarget();
    // A type change without a character set puts the domain into the database's character set,
    // so the master's set is always named.
    if (mf.IsCharType() && !mf.CharSet.isEmpty())
        text += QStringLiteral(" CHARACTER SET ") + mf.CharSet;
    TStatement* st = add(text);
    C.addWarning(warning, st);
    typeWritten = true;
    if (opt.FldCharsetCompare && beforeFirebird30) {
        if (mf.CharSet != gf.CharSet)
            charsetUpdate();
        if (mf.Collation != gf.Collation)
            collationUpdate();
    }
    // The type change also resets the collation to its character set's default, and only a
    // system-table write could set it again.
    if (systemTablesRefused && !mf.Collation.isEmpty())
        collationUpdate();
}

// The option is tested here as well because the path for InterBase 4.x and 5.x arrives without
// having tested it.
void DomainAlteration::lengthUpdate() {
    if (!(beforeFirebird30 && opt.AllowDataTypeConversion))
        return;
    // The two lengths differ in unit: RDB$FIELD_LENGTH counts bytes and RDB$CHARACTER_LENGTH
    // characters. For 20 characters in a set of up to 4 bytes each they are 80 and 20, so both
    // have to be written together.
    TStatement* st =
        add(QStringLiteral("UPDATE RDB$FIELDS SET RDB$FIELD_LENGTH=") + QString::number(mf.FieldLength) +
            QStringLiteral(", ") + QStringLiteral("RDB$CHARACTER_LENGTH=") + QString::number(mf.CharLength) +
            kCRLF + QStringLiteral("  WHERE RDB$FIELD_NAME=") + literal);
    C.addWarning(warningPrefix + QStringLiteral(": character length alter"), st);
}

void DomainAlteration::charsetUpdate() {
    if (systemTablesRefused) {
        // The type statement names the character set; without one (a text blob) only a
        // system-table write could change it.
        if (!typeWritten && !typeRefused)
            C.addSystemTableWarning(warningPrefix + QStringLiteral(": CharSet difference"));
        return;
    }
    if (!beforeFirebird30)
        return;
    // An empty set in the master is treated like NONE: a target already on NONE needs no
    // statement, any other is set to NULL. A master set of NONE adds no statement either, and the
    // warning then goes out with a null st. A named set is looked up by name when the script runs,
    // so no id from the master's database reaches the target.
    TStatement* st = nullptr;
    if (mf.CharSet.isEmpty() && gf.CharSet != QLatin1String("NONE"))
        st = add(QStringLiteral("Update Rdb$Fields set Rdb$Character_Set_ID = NULL") + kCRLF +
                 QStringLiteral("where Rdb$Field_Name=") + literal);
    else if (!mf.CharSet.isEmpty() && mf.CharSet != QLatin1String("NONE"))
        st = add(QStringLiteral("Update Rdb$Fields set Rdb$Character_Set_ID =") + kCRLF +
                 QStringLiteral("(Select C.Rdb$Character_Set_ID from Rdb$Character_Sets C") + kCRLF +
                 QStringLiteral("where C.Rdb$Character_Set_Name=") +
                 QuoteStrByServer(mf.CharSet, dbInterBase) + QLatin1Char(')') + kCRLF +
                 QStringLiteral("where Rdb$Field_Name=") + literal);
    C.addWarning(warningPrefix + QStringLiteral(": CharSet difference"), st);
}

void DomainAlteration::collationUpdate() {
    if (systemTablesRefused) {
        // Both typeChange and run can arrive here for the same domain; the flag keeps the warning
        // to one.
        if (!collationWarned)
            C.addSystemTableWarning(warningPrefix + QStringLiteral(": Collation difference"));
        collationWarned = true;
        return;
    }
    if (!beforeFirebird30)
        return;
    // As with the character set, the id is looked up by name in the target when the script runs.
    // An empty collation in the master clears the column.
    TStatement* st;
    if (!mf.Collation.isEmpty())
        st = add(QStringLiteral("Update Rdb$Fields set Rdb$Collation_ID =") + kCRLF +
                 QStringLiteral("(Select C.Rdb$Collation_ID from Rdb$Collations C") + kCRLF +
                 QStringLiteral("where C.Rdb$Collation_Name=") + QuoteStrByServer(mf.Collation, dbInterBase) +
                 QLatin1Char(')') + kCRLF + QStringLiteral("where Rdb$Field_Name=") + literal);
    else
        st = add(QStringLiteral("Update Rdb$Fields set Rdb$Collation_ID = NULL") + kCRLF +
                 QStringLiteral("where Rdb$Field_Name = ") + literal);
    C.addWarning(warningPrefix + QStringLiteral(": Collation difference"), st);
}

// run calls this only when both sides are blobs. Sub type and segment size are checked separately,
// so a domain that differs in both gets two updates, or two warnings where system-table writes are
// refused.
void DomainAlteration::blobUpdate() {
    if (mf.BlobSubType != gf.BlobSubType) {
        const QString warning = warningPrefix + QStringLiteral(": Blob SUB_TYPE difference");
        if (systemTablesRefused) {
            C.addSystemTableWarning(warning);
        } else {
            TStatement* st = add(QStringLiteral("Update Rdb$Fields set RDB$FIELD_SUB_TYPE = ") +
                                 QString::number(mf.BlobSubType) + kCRLF +
                                 QStringLiteral("where Rdb$Field_Name=") + literal);
            C.addWarning(warning, st);
        }
    }
    if (mf.BlobSegSize != gf.BlobSegSize) {
        const QString warning = warningPrefix + QStringLiteral(": Blob SEGMENT SIZE difference");
        if (systemTablesRefused) {
            C.addSystemTableWarning(warning);
        } else {
            TStatement* st = add(QStringLiteral("Update Rdb$Fields set RDB$SEGMENT_LENGTH = ") +
                                 QString::number(mf.BlobSegSize) + kCRLF +
                                 QStringLiteral("where Rdb$Field_Name=") + literal);
            C.addWarning(warning, st);
        }
    }
}

void DomainAlteration::checkChange() {
    comment(QStringLiteral("Alter Domain: ") + quoted + QStringLiteral(" - Check(...)"));
    // A domain can hold one check at most, so the old one has to go before the new one is added. A
    // check present only in the target gives just the DROP, one present only in the master just
    // the ADD.
    if (!gf.CheckDef.isEmpty())
        add(QStringLiteral("ALTER DOMAIN ") + quoted + QStringLiteral(" DROP CONSTRAINT"));
    // CheckDef is joined directly to the keyword and has to bring its own parentheses: "(VALUE >
    // 0)" gives ADD CHECK(VALUE > 0).
    if (!mf.CheckDef.isEmpty())
        add(QStringLiteral("ALTER DOMAIN ") + quoted + QStringLiteral(" ADD CHECK") + mf.CheckDef);
}

// Lets the server compile the check: a temporary domain is created with the master's definition,
// its validation columns are copied to the real domain, and it is dropped. The order must hold,
// and the drop matters beyond tidiness, because oldDefaultChange may create IBC$TEMP again for the
// same domain.
void DomainAlteration::oldCheckChange() {
    comment(QStringLiteral("Alter Domain: ") + quoted + QStringLiteral(" - Check(...)"));
    add(temporaryDomainDef());
    // Source and BLR are copied together, as the server runs the BLR and the source is its text.
    // If the master has no check, both are NULL in the temporary domain and the update removes the
    // target's check.
    TStatement* st = add(
        QStringLiteral("Update RDB$Fields set Rdb$Validation_Source =") + kCRLF +
        QStringLiteral("(Select Rdb$Validation_Source from Rdb$Fields where Rdb$Field_Name='IBC$TEMP'),") +
        kCRLF + QStringLiteral("Rdb$Validation_BLR =") + kCRLF +
        QStringLiteral("(Select Rdb$Validation_BLR from Rdb$Fields where Rdb$Field_Name='IBC$TEMP')") +
        kCRLF + QStringLiteral("where RDB$FIELD_NAME=") + literal);
    add(QStringLiteral("DROP DOMAIN IBC$TEMP"));
    C.addWarning(warningPrefix + QStringLiteral(": check expression alter"), st);
}

void DomainAlteration::defaultChange() {
    if (version == st_InterBase_4x || version == st_InterBase_5x)
        return;
    // An empty value means that the master has no default. SET DEFAULT replaces an existing
    // default, so no DROP is needed first: a value of 0 gives just SET DEFAULT 0.
    const QString def = mf.DefValue();
    if (def.isEmpty())
        add(QStringLiteral("ALTER DOMAIN ") + quoted + QStringLiteral(" DROP DEFAULT"));
    else
        add(QStringLiteral("ALTER DOMAIN ") + quoted + QStringLiteral(" SET DEFAULT ") + def);
}

// Uses the temporary domain as oldCheckChange does, here to get the compiled form of the default
// in Rdb$Default_Value along with its source. A master without a default copies NULL into both
// columns.
void DomainAlteration::oldDefaultChange() {
    add(temporaryDomainDef());
    TStatement* st =
        add(QStringLiteral("Update RDB$Fields set Rdb$Default_Source =") + kCRLF +
            QStringLiteral("(Select Rdb$Default_Source from Rdb$Fields where Rdb$Field_Name='IBC$TEMP'),") +
            kCRLF + QStringLiteral("Rdb$Default_Value =") + kCRLF +
            QStringLiteral("(Select Rdb$Default_Value from Rdb$Fields where Rdb$Field_Name='IBC$TEMP')") +
            kCRLF + QStringLiteral("where RDB$FIELD_NAME=") + literal);
    add(QStringLiteral("DROP DOMAIN IBC$TEMP"));
    C.addWarning(warningPrefix + QStringLiteral(": Default-value alter"), st);
}

// ALTER DOMAIN can change nullability from Firebird 3.0 on. Earlier versions get a direct write of
// Rdb$Null_Flag, where 1 means NOT NULL and NULL means nullable, and only with
// AllowDataTypeConversion on; without it the difference is left as it is.
void DomainAlteration::nullability() {
    if (version > st_Firebird_25) {
        add(QStringLiteral("ALTER DOMAIN ") + quoted +
            (mf.Nullable ? QStringLiteral(" DROP NOT NULL") : QStringLiteral(" SET NOT NULL")));
    } else if (opt.AllowDataTypeConversion) {
        TStatement* st = add(QStringLiteral("Update Rdb$Fields set Rdb$Null_Flag = ") +
                             (mf.Nullable ? QStringLiteral("NULL") : QStringLiteral("1")) + kCRLF +
                             QStringLiteral("where Rdb$Field_Name=") + literal);
        C.addWarning(QStringLiteral("Convert: Domain ") + quoted + QStringLiteral(": Nullable difference"),
                     st);
    }
}

} // namespace

// M is the master's domain and G its counterpart in the target. The test has to come first because
// the constructor dereferences both.
void AlterDomainIB(TCustomDBComparer& aComparer, TDmnData* M, TDmnData* G) {
    if (!M || !G || !aComparer.SQLExec())
        return;
    DomainAlteration(aComparer, M, G).run();
}

void CreateDomains(TCustomDBComparer& aComparer) {
    TCustomObjs* master = aComparer.MObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    if (!master || !exec)
        return;
    const TCustomObjs* target = aComparer.TObjs();
    // The kind only chooses the heading; without a target container the master's kind stands in.
    const TDatabaseType type = target ? target->DatabaseType() : master->DatabaseType();
    bool first = true;
    // RefObj is the counterpart in the target, so a domain that has one is left to AlterDomains.
    // ObjCreated skips a domain already written, for instance because an earlier one uses it and
    // created it through DoBeforeCreate.
    for (TDmnData* dmn : master->Dmn) {
        if (dmn->CompExclude || dmn->RefObj() || dmn->ObjCreated())
            continue;
        // The heading waits for the first domain that passes the test, so a run with nothing to
        // create leaves no empty section in the script.
        if (first) {
            if (type == dbMSSQL)
                exec->AddComment(QStringLiteral("/* Create User datatypes... */"));
            else if (type == dbOracle)
                exec->AddComment(QStringLiteral("/* Create types... */"));
            else
                exec->AddComment(QStringLiteral("/* Create Domains... */"));
            first = false;
        }
        dmn->CreateDependDef();
        if (aComparer.CompareObjects().contains(coDescription)) {
            if (!dmn->fData->Description().isEmpty())
                exec->AddDescription(dmn->fData.get());
            if (!dmn->Description().isEmpty())
                exec->AddDescription(dmn);
        }
    }
}

void AlterDomains(TCustomDBComparer& aComparer) {
    TCustomObjs* master = aComparer.MObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    const TCustomObjs* target = aComparer.TObjs();
    if (!master || !exec || !target)
        return;
    for (TDmnData* m : master->Dmn) {
        // The cast also gives null for a domain without a counterpart, which is then passed over
        // here.
        auto* g = dynamic_cast<TDmnData*>(m->RefObj());
        if (m->CompExclude || !g)
            continue;
        // The other servers' domain changes are not needed by this system.
        if (target->DatabaseType() == dbInterBase)
            AlterDomainIB(aComparer, m, g);
        // Descriptions are compared for any kind of target, apart from the type changes. One that
        // is empty only in the master counts as a difference too and is passed on.
        if (aComparer.CompareObjects().contains(coDescription) && m->Description() != g->Description())
            exec->AddDescription(m);
    }
}

// Works in three passes: mark the views to bring back, drop the domains, then recreate the marked
// views. The marks must be set first, because dropping a domain takes its views along through
// DoBeforeDrop.
void DropDomains(TCustomDBComparer& aComparer) {
    TCustomObjs* master = aComparer.MObjs();
    TCustomObjs* target = aComparer.TObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    if (!master || !target || !exec)
        return;
    // Picks target domains without a counterpart in the master. The test is repeated in the drop
    // loop, so that a domain whose ObjCreated was reset when an earlier one took it along is
    // passed over.
    auto dropped = [](const TDmnData* dmn) {
        return !dmn->CompExclude && !dmn->RefObj() && dmn->ObjCreated();
    };

    // Views that use a domain about to go are dropped with it; those the master also has come
    // back afterwards.
    for (TDmnData* dmn : target->Dmn)
        if (dropped(dmn))
            for (TDependObj* e : dmn->UseIn())
                if (auto* viw = dynamic_cast<TViwData*>(e->Obj); viw && master->Viw.find(viw->ObjName()))
                    viw->setReCreate(true);

    bool first = true;
    for (TDmnData* dmn : target->Dmn) {
        if (!dropped(dmn))
            continue;
        if (first) {
            if (target->DatabaseType() == dbMSSQL)
                exec->AddComment(QStringLiteral("/* Drop user datatypes... */"));
            else if (target->DatabaseType() == dbOracle)
                exec->AddComment(QStringLiteral("/* Drop types... */"));
            else
                exec->AddComment(QStringLiteral("/* Drop domains... */"));
            first = false;
        }
        dmn->DropDependDef();
    }

    // Runs after the domain drops, so the master's version of a view is created when the unwanted
    // domains are out of the way.
    for (TViwData* viw : target->Viw) {
        if (!viw->ReCreate())
            continue;
        viw->DropDependDef();
        if (auto* m = dynamic_cast<TViwData*>(viw->RefObj())) {
            m->CreateDependDef();
            // The target's view takes over the master's definition, so that later steps reading it
            // see the state the script leaves behind.
            viw->setCurrentDefinition(m->CurrentDefinition());
            m->setReCreate(false);
        }
        // The mark is removed even when the view has no counterpart to create, so no later step
        // acts on it.
        viw->setReCreate(false);
    }
}

// Firebird keeps domains as rows of RDB$FIELDS, so the shared builder gets that table and its key
// column, and the same keyword for its remaining forms.
QString TDmnData::descriptionStatement(DescriptionForm aForm, const DescriptionParts& aParts) const {
    return standardDescription(aForm, aParts,
                               {"RDB$FIELDS", "RDB$FIELD_NAME", "DOMAIN ", "DOMAIN ", "DOMAIN "});
}

QString TDmnData::exportFileKind() const {
    return QStringLiteral("domain");
}

std::pair<QString, TDbObject> TDmnData::maskedNameAndKind() const {
    return {ObjName(), dboDomain};
}

// AddObj files a domain through this answer. The list comes from the container passed in, which
// need not be the one the domain was made with.
KindListBase* TDmnData::kindList(TCustomObjs& aObjs) const {
    return &aObjs.Dmn;
}

} // namespace dravik
