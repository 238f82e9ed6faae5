// Schema object kind: a table constraint (primary, unique or foreign key, check), and its compare
// steps.
#include "src/common/objects/TCtrData.h"

#include "src/common/objects/TCustomObjs.h"
#include "src/common/objects/TFldData.h"
#include "src/common/objects/TTblData.h"
#include "src/common/sql_text.h"

namespace dravik {

namespace {

// Turns a table constraint into SQL and decides which constraints a compare script drops and
// creates, and in what order. ConstraintDef builds the clause and Def wraps it in ALTER TABLE; the
// caption, the list key and the drop text fall back on Def when a constraint has no name.
// DropConstraints walks the target's list and CreateConstraints the master's, both using
// ObjCreated to pass over constraints that need no statement. DoBeforeCreate and DoBeforeDrop
// bring in the tables a constraint needs and the foreign keys that stand in the way of dropping a
// key.
QString ruleWord(TUDAction a) {
    switch (a) {
    case udaRestrict:
        return QStringLiteral("RESTRICT");
    case udaCascade:
        return QStringLiteral("CASCADE");
    case udaDefault:
        return QStringLiteral("SET DEFAULT");
    case udaNull:
        return QStringLiteral("SET NULL");
    case udaNoAction:
        break;
    }
    return {};
}

} // namespace

TCtrData::TCtrData(TCustomObjs* aObjs) : TDbObj(aObjs) {
    // The order matters: setctType sets the foreign key kind, and the next line replaces it with
    // the general one. A new object therefore has type ctFKey but kind dboConstraint until
    // setctType is called again.
    setctType(ctFKey);
    setObjType(dboConstraint);
}

TCtrData::~TCtrData() {
    // Both lists own their columns, so these are released here while the other members and the
    // base class are still intact.
    RefFlds.clear();
    Flds.clear();
}

void TCtrData::setctType(TConstraintType Value) {
    fCtType = Value;
    switch (Value) {
    case ctPKey:
        setObjType(dboPKey);
        break;
    case ctUnique:
        setObjType(dboUnique);
        break;
    case ctFKey:
        setObjType(dboFKey);
        break;
    case ctCheck:
        setObjType(dboCheck);
        break;
    case ctDefault:
        setObjType(dboDefault);
        break;
    case ctReferences:
        setObjType(dboReferences);
        break;
    // These two types leave the kind code as it was: a constraint changed from ctCheck to
    // ctNotNull keeps dboCheck.
    case ctKey:
    case ctNotNull:
        break;
    }
}

namespace {

// Names of an MSSQL schema that compares them case-insensitively are kept in upper case.
QString storedName(const TCtrData* ctr, const QString& Value) {
    // The case option is read when a name is set, so a later change of the option does not convert
    // names already stored. With the option off, Orders is stored as ORDERS; without an object set
    // the name stays as given.
    const TCustomObjs* objs = ctr->Objs();
    if (ctr->DatabaseType() == dbMSSQL && objs &&
        !objs->MSSQLServerOptions().MSSQLCompareOptions.CaseSensitiveIdentifiers)
        return Value.toUpper();
    return Value;
}

} // namespace

void TCtrData::setTblName(const QString& Value) {
    fTblName = storedName(this, Value);
}

void TCtrData::setRefTblName(const QString& Value) {
    fRefTblName = storedName(this, Value);
}

void TCtrData::setRefSchema(const QString& Value) {
    fRefSchema = storedName(this, Value);
}

QString TCtrData::quote(const QString& aName) const {
    // Names go in bare only while ReadObjKeyDef has mKeyText set. A name that bypasses this method
    // in ConstraintDef or Def would make the key depend on the dialect.
    return mKeyText ? aName : QuoteIdent(aName);
}

QString TCtrData::fieldList(const NamedList<TFldData>& aList) const {
    QStringList names;
    // Uses the names the columns are filed under, in list order, which is the column order of the
    // key. An empty list gives an empty string.
    for (int i = 0; i < aList.count(); ++i)
        names << quote(aList.key(i));
    return names.join(QStringLiteral(", "));
}

QString TCtrData::FieldsSeq() const {
    return fieldList(Flds);
}

QString TCtrData::RefFldsSeq() const {
    return fieldList(RefFlds);
}

QString TCtrData::ConstraintDef(bool /*ForField*/) const {
    QString r;
    if (!ObjName().isEmpty())
        r = QStringLiteral("CONSTRAINT ") + quote(ObjName()) + QLatin1Char(' ');
    QString index;
    // The index clause brings its own line break, so it can be appended without a test when it is
    // empty.
    if (!UsingIndex.isEmpty())
        index = kCRLF +
                (UsingDescIndex ? QStringLiteral("USING DESC INDEX ") : QStringLiteral("USING INDEX ")) +
                quote(UsingIndex);
    switch (fCtType) {
    case ctFKey: {
        r += QStringLiteral("FOREIGN KEY ") + QLatin1Char('(') + FieldsSeq() + QLatin1Char(')') +
             QStringLiteral(" REFERENCES ") + quote(fRefTblName);
        if (!RefFlds.isEmpty())
            r += QStringLiteral(" (") + RefFldsSeq() + QLatin1Char(')');
        // On-disk structures before version 9 know no referential rules.
        const int ods = Objs() ? Objs()->ODSMajorVersionOfTarget() : 0;
        // A version of 0, which also stands for a missing object set, keeps the rules: ON DELETE
        // CASCADE is left out for 8 but written for 9 and for 0.
        if (!(DatabaseType() == dbInterBase && ods >= 1 && ods <= 8)) {
            // ruleWord has no word for udaNoAction, so without this test the clause would end
            // after ON UPDATE.
            if (OnUpdate != udaNoAction)
                r += QStringLiteral(" ON UPDATE ") + ruleWord(OnUpdate);
            if (OnDelete != udaNoAction)
                r += QStringLiteral(" ON DELETE ") + ruleWord(OnDelete);
        }
        if (NotForReplication)
            r += QStringLiteral(" NOT FOR REPLICATION");
        r += index;
        if (CheckOnCommit)
            r += QStringLiteral(" CHECK ON COMMIT");
        break;
    }
    case ctCheck:
        r += QStringLiteral("CHECK");
        if (NotForReplication)
            r += QStringLiteral(" NOT FOR REPLICATION");
        // The body follows CHECK directly, so it must carry its own parentheses: a body of (X > 0)
        // gives CHECK(X > 0).
        r += Body();
        break;
    case ctPKey:
        r += QStringLiteral("PRIMARY KEY ") + QLatin1Char('(') + FieldsSeq() + QLatin1Char(')') + index;
        break;
    case ctUnique:
        r += QStringLiteral("UNIQUE ") + QLatin1Char('(') + FieldsSeq() + QLatin1Char(')') + index;
        break;
    case ctReferences:
        r += QStringLiteral("REFERENCES ") + quote(fRefTblName);
        if (!RefFlds.isEmpty())
            r += QLatin1Char('(') + RefFldsSeq() + QLatin1Char(')');
        break;
    case ctKey:
    case ctDefault:
    case ctNotNull:
        break;
    }
    if (DeferrableInitiallyDeferred)
        r += kCRLF + QStringLiteral("DEFERRABLE INITIALLY DEFERRED");
    if (const QString space = fTblSpace.Def(); !space.isEmpty())
        r += kCRLF + space;
    return r;
}

QString TCtrData::Def() const {
    // Firebird keeps no such constraints of their own (a NOT NULL belongs to its column), and a
    // bare "ALTER TABLE ... ADD" would not run.
    if (DatabaseType() == dbInterBase && (fCtType == ctKey || fCtType == ctDefault || fCtType == ctNotNull))
        return {};
    return QStringLiteral("ALTER TABLE ") + quote(fTblName) + QStringLiteral(" ADD ") + ConstraintDef(false);
}

// Prefers the given name, then the server-made one, then the whole statement, which can itself be
// empty for the kinds Def leaves out.
QString TCtrData::GetCaption() const {
    if (!ObjName().isEmpty())
        return ObjName();
    if (!SysName.isEmpty())
        return SysName;
    return Def();
}

QString TCtrData::ReadObjKeyDef() const {
    if (!ObjName().isEmpty())
        return TDbObj::ReadObjKeyDef();
    // An unnamed constraint is known by its definition, so two with the same text get the same
    // key. A plain primary key on ID gives ALTER TABLE ORDERS ADD PRIMARY KEY (ID).
    if (DatabaseType() != dbInterBase)
        return Def();
    // Dialect 1 never quotes, so the key is the same whichever dialect the schema has.
    mKeyText = true;
    // Def must run between the two assignments; a flag left set would strip the quotes from later
    // scripts.
    const QString key = Def();
    mKeyText = false;
    return key;
}

QString TCtrData::DropDef() const {
    const QString name = ObjName().isEmpty() ? SysName : ObjName();
    if (!name.isEmpty())
        return QStringLiteral("ALTER TABLE ") + QuoteIdent(fTblName) + QStringLiteral(" DROP CONSTRAINT ") +
               QuoteIdent(name);
    QString def = Def();
    // The definition is placed inside an SQL comment, and a comment within a check body would
    // otherwise close it early.
    def.replace(QLatin1String("*/"), QLatin1String("* /"));
    QString r = QStringLiteral("/* drop constraint: ") + def + QStringLiteral(" */") + kCRLF;
    // Other unnamed kinds end here, with a comment in the script and no statement.
    if (fCtType != ctPKey)
        return r;
    const TIBServerOptions* options = IBserverOptions();
    if (options && isFirebird30OrLater(options->SQLServerVersion))
        return r + QStringLiteral("/* WARNING: the primary key of ") + fTblName +
               QStringLiteral(
                   " has no name to drop it by: not dropped, the server refuses writes to its system "
                   "tables */");
    // Reached for servers before Firebird 3.0 and when the options are missing. A table has at
    // most one primary key, so its name and the constraint type pick out a single row.
    return r + QStringLiteral("Delete from Rdb$Relation_Constraints") + kCRLF +
           QStringLiteral("where Rdb$Relation_Name = ") + QuoteStrByServer(fTblName, dbInterBase) + kCRLF +
           QStringLiteral("and Rdb$Constraint_Type = ") + QStringLiteral("'PRIMARY KEY'");
}

void TCtrData::DoBeforeCreate() {
    for (TDependObj* e : UseOf()) {
        TDbObj* o = e->Obj;
        if (!o)
            continue;
        auto* fld = dynamic_cast<TFldData*>(o);
        // Accepts a table, or a column whose owner is a table; other links are ignored. For a
        // column the call goes to the column itself, not to its table.
        if (dynamic_cast<TTblData*>(o) || (fld && dynamic_cast<TTblData*>(fld->OwnObj)))
            o->CreateDependDef();
    }
}

void TCtrData::DoBeforeDrop() {
    // Foreign keys can only reference primary and unique keys, so other kinds have nothing to
    // clear away.
    if (fCtType != ctPKey && fCtType != ctUnique)
        return;
    if (DatabaseType() == dbInterBase)
        if (TCustomSQLExec* exec = SQLExec())
            exec->AddReConnect();
    // Recorded links are handled first; the ObjCreated test in the search below then passes over
    // foreign keys no longer marked as created.
    for (TDependObj* e : UseIn())
        if (auto* fk = dynamic_cast<TCtrData*>(e->Obj); fk && fk->ctType() == ctFKey)
            fk->DropDependDef();
    // The server refuses to drop a key that a foreign key references, whether or not a link
    // records the reference: the schema's foreign keys on the key's table and columns go first.
    if (const TCustomObjs* objs = Objs())
        for (TCtrData* fk : objs->Ctr) {
            if (fk->ctType() != ctFKey || !fk->ObjCreated() || fk->RefTblName() != TblName() ||
                fk->RefFlds.count() != Flds.count())
                continue;
            bool same = true;
            // Columns are compared by position: a foreign key referencing (B, A) does not match a
            // key on (A, B).
            for (int i = 0; i < Flds.count() && same; ++i)
                same = fk->RefFlds.key(i) == Flds.key(i);
            if (same)
                fk->DropDependDef();
        }
}

// =============================================================================================
// Compare steps

namespace {

// The member of CompareObjects that governs a kind of constraint; kinds that are always
// compared give true.
bool kindCompared(TConstraintType t, TCmpObjSetType compared) {
    switch (t) {
    case ctPKey:
        return compared.contains(coPrimaryKey);
    case ctUnique:
        return compared.contains(coUnique);
    case ctFKey:
        return compared.contains(coForeignKey);
    // Defaults and not-null constraints are governed by coCheck, as checks are.
    case ctCheck:
    case ctDefault:
    case ctNotNull:
        return compared.contains(coCheck);
    case ctKey:
    case ctReferences:
        break;
    }
    return true;
}

} // namespace

void DropConstraints(TCustomDBComparer& aComparer) {
    const TCmpObjSetType compared = aComparer.CompareObjects();
    if (!compared.intersects({coPrimaryKey, coForeignKey, coUnique, coCheck, coCtrDefault}))
        return;
    TCustomObjs* target = aComparer.TObjs();
    if (!target || !aComparer.SQLExec())
        return;
    // Counting down keeps the indexes still to be visited valid if the entry at i leaves the list.
    for (int i = target->Ctr.count() - 1; i >= 0; --i) {
        TCtrData* ctr = target->Ctr.object(i);
        if (!kindCompared(ctr->ctType(), compared))
            continue;
        // A constraint stays when its counterpart has exactly the same definition; one that is
        // changed or has no counterpart is dropped.
        if (const TDbObj* m = ctr->RefObj(); m && m->Def() == ctr->Def())
            continue;
        // DoBeforeDrop of a key also drops foreign keys, so one met later in this walk may already
        // be gone.
        if (ctr->ObjCreated())
            ctr->DropDependDef();
    }
}

void CreateConstraints(TCustomDBComparer& aComparer, TConstraintTypeSet K) {
    TCustomObjs* master = aComparer.MObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    if (!master || !exec)
        return;
    const TCmpObjSetType compared = aComparer.CompareObjects();
    const TCustomObjs* target = aComparer.TObjs();
    const bool mssql = target && target->DatabaseType() == dbMSSQL;
    struct Group {
        bool runs;
        TConstraintTypeSet kinds;
        const char* comment;
        bool reconnect;
    };
    // The groups run in this order, so primary and unique keys exist before the foreign keys that
    // reference them. Not-null and default constraints appear in two groups, and the ObjCreated
    // test below keeps one made in the earlier group from being written again.
    const Group groups[] = {
        {compared.contains(coCheck), {ctNotNull}, "/* Create check(not null)... */", false},
        {compared.contains(coCheck) && mssql, {ctDefault}, "/* Create Default... */", false},
        {compared.contains(coPrimaryKey), {ctPKey}, "/* Create Primary Key... */", false},
        {compared.contains(coUnique), {ctUnique}, "/* Create Unique... */", false},
        // Firebird reads new keys only on a fresh attachment, so the foreign keys that use them
        // follow a reconnect.
        {compared.contains(coForeignKey), {ctFKey}, "/* Create Foreign Key... */", true},
        {compared.contains(coCheck), {ctCheck, ctNotNull}, "/* Create Check... */", false},
        {compared.contains(coCheck), {ctDefault}, "/* Create Default... */", false},
    };
    bool any = false;
    for (const Group& g : groups) {
        if (!g.runs)
            continue;
        // K narrows each group, so a caller can spread the work over several calls. With K holding
        // only ctPKey and ctFKey, the unique, check and default groups find nothing.
        const TConstraintTypeSet kinds = g.kinds & K;
        bool first = true;
        for (TCtrData* ctr : master->Ctr) {
            if (!kinds.contains(ctr->ctType()) || ctr->ObjCreated())
                continue;
            // The heading and the reconnect wait for the first constraint to create, so a group
            // without work adds neither to the script.
            if (first) {
                exec->AddComment(QString::fromLatin1(g.comment));
                if (g.reconnect)
                    exec->AddReConnect();
                first = false;
                any = true;
            }
            ctr->CreateDependDef();
        }
    }
    if (any)
        exec->AddComment(kCRLF);
}

QString TCtrData::exportFileKind() const {
    return QStringLiteral("constraint");
}

// The pair names the table even when the constraint has a name of its own, so whatever tests it
// decides for both alike.
std::pair<QString, TDbObject> TCtrData::maskedNameAndKind() const {
    // Follows its table.
    return {TblName(), dboTable};
}

KindListBase* TCtrData::kindList(TCustomObjs& aObjs) const {
    return &aObjs.Ctr;
}

// DropDef chooses its name by the same rule, and the two must stay in step.
QString TCtrData::dropName() const {
    // A constraint whose server-made name was moved into SysName is dropped by that name.
    return ObjName().isEmpty() ? SysName : ObjName();
}

} // namespace dravik
