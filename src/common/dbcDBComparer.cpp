// The schema comparison driver and the update run built on it.
#include "src/common/dbcDBComparer.h"

#include <QHash>
#include <exception>

#include "src/common/dbcCompObj.h"
#include "src/common/dbcIBDatabaseExtract.h"
#include "src/common/dbcSQL_Exec.h"
#include "src/common/sql_text.h"

namespace dravik {

namespace {

// The length of "WITH CHECK OPTION": 4 + 1 + 5 + 1 + 6 characters.
constexpr int kCheckOptionLength = 17;

// Pairs every object of aList with the object of the same key in aOther. Sorted kind lists are
// searched by key; constraints, whose keys may repeat, take the first entry of a key.
template <class T>
void pairObjectList(const KindList<T>& aList, const KindList<T>& aOther, bool aFirstOfKey) {
    // Filled only for lists with repeating keys. The other lists are searched through their own
    // find, which relies on their sorting.
    QHash<QString, T*> firstOfKey;
    if (aFirstOfKey)
        for (T* o : aOther) {
            const QString key = o->ObjKeyDef();
            if (!firstOfKey.contains(key))
                firstOfKey.insert(key, o);
        }
    for (T* o : aList) {
        const QString key = o->ObjKeyDef();
        // Both ways of searching give null for a key the other side lacks, and such an object is
        // left as it is.
        T* hit = aFirstOfKey ? firstOfKey.value(key) : aOther.find(key);
        if (!hit)
            continue;
        // The link is set on both sides at once, so either object leads to its counterpart.
        o->setRefObj(hit);
        hit->setRefObj(o);
    }
}

// The columns of two paired tables or views: the first column of the same key.
void pairFields(const NamedList<TFldData>& aList, const NamedList<TFldData>& aOther) {
    // Columns are not looked up with find; the table of first entries gives the same rule as for
    // constraints: the earliest column of a key wins.
    QHash<QString, TFldData*> firstOfKey;
    for (TFldData* f : aOther) {
        const QString key = f->ObjKeyDef();
        if (!firstOfKey.contains(key))
            firstOfKey.insert(key, f);
    }
    for (TFldData* f : aList)
        if (TFldData* hit = firstOfKey.value(f->ObjKeyDef())) {
            f->setRefObj(hit);
            hit->setRefObj(f);
        }
}

// Tables and views are paired before their columns, because the column step finds the other table
// through the RefObj just set. Constraints are the one list paired by the first entry of a key.
void pairSchemaLists(TCustomObjs& a, TCustomObjs& b) {
    pairObjectList(a.Sch, b.Sch, false);
    pairObjectList(a.Dmn, b.Dmn, false);
    pairObjectList(a.Tbl, b.Tbl, false);
    for (TTblData* t : a.Tbl)
        if (auto* other = dynamic_cast<TTblData*>(t->RefObj()))
            pairFields(t->Flds, other->Flds);
    pairObjectList(a.Prc, b.Prc, false);
    pairObjectList(a.Trg, b.Trg, false);
    pairObjectList(a.Gnr, b.Gnr, false);
    pairObjectList(a.Exc, b.Exc, false);
    pairObjectList(a.Udf, b.Udf, false);
    pairObjectList(a.Viw, b.Viw, false);
    for (TViwData* v : a.Viw)
        if (auto* other = dynamic_cast<TViwData*>(v->RefObj()))
            pairFields(v->Flds, other->Flds);
    pairObjectList(a.Idx, b.Idx, false);
    pairObjectList(a.Rol, b.Rol, false);
    pairObjectList(a.Gnt, b.Gnt, false);
    pairObjectList(a.Ctr, b.Ctr, true);
    pairObjectList(a.Pkg, b.Pkg, false);
    pairObjectList(a.Def, b.Def, false);
    pairObjectList(a.Rul, b.Rul, false);
    pairObjectList(a.Pbl, b.Pbl, false);
    pairObjectList(a.Opr, b.Opr, false);
    pairObjectList(a.Opc, b.Opc, false);
    pairObjectList(a.Cnv, b.Cnv, false);
    pairObjectList(a.Evt, b.Evt, false);
    pairObjectList(a.Clt, b.Clt, false);
}

template <class T> void setCreated(const KindList<T>& aList, bool aTarget) {
    // Target objects all count as created, since they exist in the target. A master object counts
    // only when it has a counterpart: a table found in the master alone gets false and is still to
    // be created.
    for (T* o : aList)
        o->setObjCreated(aTarget || o->RefObj() != nullptr);
}

void setCreatedFlags(TCustomObjs& objs, bool aTarget) {
    setCreated(objs.Sch, aTarget);
    setCreated(objs.Dmn, aTarget);
    setCreated(objs.Tbl, aTarget);
    // Columns carry the flag too, so a master column missing from an existing target table can be
    // told apart from one already there.
    for (TTblData* t : objs.Tbl)
        for (TFldData* f : t->Flds)
            f->setObjCreated(aTarget || f->RefObj() != nullptr);
    setCreated(objs.Prc, aTarget);
    setCreated(objs.Trg, aTarget);
    setCreated(objs.Gnr, aTarget);
    setCreated(objs.Exc, aTarget);
    setCreated(objs.Udf, aTarget);
    setCreated(objs.Viw, aTarget);
    setCreated(objs.Idx, aTarget);
    setCreated(objs.Rol, aTarget);
    setCreated(objs.Gnt, aTarget);
    setCreated(objs.Ctr, aTarget);
    setCreated(objs.Pkg, aTarget);
    setCreated(objs.Def, aTarget);
    setCreated(objs.Rul, aTarget);
    setCreated(objs.Pbl, aTarget);
    setCreated(objs.Opr, aTarget);
    setCreated(objs.Opc, aTarget);
    setCreated(objs.Cnv, aTarget);
    setCreated(objs.Evt, aTarget);
    setCreated(objs.Clt, aTarget);
}

void fire(const TNotifyEvent& aEvent, QObject* aSender) {
    if (aEvent)
        aEvent(aSender);
}

} // namespace

TDBComparer::TDBComparer(QObject* aOwner) : TCustomDBComparer(aOwner) {}

TDBComparer::~TDBComparer() = default;

QString TDBComparer::notAssigned(const char* aProperty) const {
    // For a comparer named Cmp and the property ExtractorTarget this gives "TDBComparer(Cmp):
    // property ExtractorTarget not assigned."
    return QStringLiteral("TDBComparer(") + Name() + QStringLiteral("): property ") +
           QLatin1String(aProperty) + QStringLiteral(" not assigned.");
}

// =============================================================================================
// Extraction run

bool TDBComparer::extractSide(TCustomExtract* aExtractor, TCustomDBStructure* aStructure,
                              const char* aExtractorName, const char* aStructureName,
                              const TNotifyEvent& aBefore, const TNotifyEvent& aAfter) {
    // Fires before the flag is tested, so the handler can still switch this side off. A side
    // switched off counts as success, and its after-event does not fire.
    fire(aBefore, this);
    if (!(aStructure == DBStructureTarget() ? AllowExtractTarget : AllowExtractMaster))
        return true;
    bool ok = true;
    // Both properties are checked before giving up, so a caller missing both hears of both.
    if (!aExtractor) {
        DoErrorMessage(notAssigned(aExtractorName));
        ok = false;
    }
    if (!aStructure) {
        DoErrorMessage(notAssigned(aStructureName));
        ok = false;
    }
    if (!ok) {
        // One entry goes to the message list: the extractor when it is missing, otherwise the
        // structure.
        fMsgMngr.AddMsg(notAssigned(aExtractor ? aStructureName : aExtractorName), mt_Err);
        return false;
    }
    // The link comes before everything else, since the options below must land in the schema that
    // this extractor is going to fill.
    aExtractor->setDBStructure(aStructure);
    aExtractor->setShowFullLog(ShowFullLog());
    TCustomObjs* objs = aStructure->Objs();
    // The schema gets the comparer's options before it is read, so they are already in place
    // during the extraction.
    objs->IBServerOptions().IBCompareOptions.Assign(IBCompareOptions());
    objs->MSSQLServerOptions().MSSQLCompareOptions = MSSQLCompareOptions();
    objs->MySQLServerOptions().MySQLCompareOptions = MySQLCompareOptions();
    objs->ASAServerOptions().ASACompareOptions = ASACompareOptions();
    objs->ASEServerOptions().ASECompareOptions = ASECompareOptions();
    // Without ExtractOnlyComparedObjects all kinds are read, even though only the selected ones
    // are compared.
    aExtractor->setExtractObjects(IBCompareOptions().ExtractOnlyComparedObjects ? CompareObjects()
                                                                                : kAllCmpObjTypes);
    objs->setCompareObjects(CompareObjects());
    // The result is not used here: a failed read shows in the messages copied next. A true from
    // extractSide therefore means that the side was run or skipped, and callers test IsErr for
    // errors.
    aExtractor->ExtractDatabase();
    fMsgMngr.CopyFrom(&aExtractor->MsgManager());
    fire(aAfter, this);
    return true;
}

bool TDBComparer::ExtractDatabases() {
    fMsgMngr.Clear();
    // The flags start as true on each call, so a handler of OnBeforeExtract or of one side's
    // before-event has to clear them every time.
    AllowExtractMaster = true;
    AllowExtractTarget = true;
    AllowCompare = true;
    WrnScript().clear();
    fire(OnBeforeExtract, this);
    bool targetRead = false;
    bool masterRead = false;
    if (AllowExtractTarget) {
        if (!extractSide(ExtractorTarget(), DBStructureTarget(), "ExtractorTarget", "DBStructureTarget",
                         OnBeforeExtractTarget, OnAfterExtractTarget)) {
            AllowCompare = false;
            return false;
        }
        // Read again after the call, because the side's before-event may have cleared the flag and
        // nothing was read then.
        targetRead = AllowExtractTarget;
        if (targetRead && TObjs())
            ConnectionOptions().Assign(TObjs()->ConnectionOptions());
    }
    if (fMsgMngr.IsErr()) {
        // A target that could not be read is never compared, so the master is not read either.
        AllowCompare = false;
    } else if (AllowExtractMaster) {
        if (!extractSide(ExtractorMaster(), DBStructureMaster(), "ExtractorMaster", "DBStructureMaster",
                         OnBeforeExtractMaster, OnAfterExtractMaster)) {
            AllowCompare = false;
            return false;
        }
        masterRead = AllowExtractMaster;
    }
    if (fMsgMngr.IsErr())
        AllowCompare = false;
    // The target's connection data wins; the master's is used only when the target was not read in
    // this run.
    if (targetRead && TObjs())
        ConnectionOptions().Assign(TObjs()->ConnectionOptions());
    else if (masterRead && MObjs())
        ConnectionOptions().Assign(MObjs()->ConnectionOptions());
    // Conversion is tried only between different server kinds and only after clean reads. It comes
    // before pairing, so the pairs are made on the converted schema.
    if (!fMsgMngr.IsErr() && DBStructureMaster() && DBStructureTarget() &&
        DBStructureMaster()->DatabaseType() != DBStructureTarget()->DatabaseType())
        ConvertMasterDatabase();
    // Runs even after an error, as long as both schemas exist. The pairs are then set, but
    // AllowCompare is already false and keeps CompareDatabases from using them.
    if (MObjs() && TObjs()) {
        PairDatabases();
        MObjs()->SetSourceDefinition();
        TObjs()->SetSourceDefinition();
        SetCreatedFlags();
        AdjustMasterForTarget();
    }
    fire(OnAfterExtract, this);
    return !fMsgMngr.IsErr();
}

void TDBComparer::ConvertMasterDatabase() {
    // Dravik compares Firebird with Firebird; the conversions to other servers' types are not
    // part of this system.
    if (TObjs() && TObjs()->DatabaseType() == dbInterBase && MObjs()) {
        DoLogNextLine(QStringLiteral("Convert master-database to IB/FB-database..."));
        // Works on a copy that is stored back, so the narrowed selection also holds for the
        // comparison that follows. Kinds whose text is written in the server's own SQL dialect are
        // taken out.
        TCmpObjSetType compared = CompareObjects();
        for (TCmpObjType kind :
             {coFunction, coView, coProcedure, coTrigger, coGrant, coDefault, coCtrDefault})
            compared.erase(kind);
        setCompareObjects(compared);
        MObjs()->setDatabaseType(dbInterBase);
    }
}

// Does nothing here. ExtractDatabases calls it last, when pairs and created flags are already set.
void TDBComparer::AdjustMasterForTarget() {}

// =============================================================================================
// Comparison run

void TDBComparer::PairDatabases() {
    TCustomObjs* master = MObjs();
    TCustomObjs* target = TObjs();
    if (!master || !target)
        return;
    // Pairing runs in both directions because constraint and column keys may repeat. If the target
    // has two entries of one key, the first pass reaches only the earlier one; the second looks up
    // each target entry and gives the later one a counterpart too.
    pairSchemaLists(*master, *target);
    pairSchemaLists(*target, *master);
}

void TDBComparer::SetCreatedFlags() {
    // The target's flags go last: writing a flag also writes the counterpart's.
    if (TCustomObjs* master = MObjs())
        setCreatedFlags(*master, false);
    if (TCustomObjs* target = TObjs())
        setCreatedFlags(*target, true);
}

void TDBComparer::PairCompareObjects() {
    WrnScript().clear();
    // Messages from the extraction are dropped here, so after a comparison the list speaks of the
    // comparison alone.
    fMsgMngr.Clear();
    TCustomObjs* master = MObjs();
    TCustomObjs* target = TObjs();
    // Both schemas are used without a null test; CompareDatabases has made sure that they exist.
    for (TCustomObjs* objs : {master, target}) {
        objs->CurrentSchema.clear();
        objs->CurrentSchemaPath.clear();
    }
    PairDatabases();
    if (master->DatabaseType() == dbInterBase && target->DatabaseType() == dbInterBase) {
        // A difference in the letter case of WITH CHECK OPTION alone is no change of the view.
        for (TViwData* m : master->Viw) {
            TDbObj* t = m->RefObj();
            if (!t)
                continue;
            // Example: the master's view ends in "with check option" and the target's in "WITH
            // CHECK OPTION". The last 17 characters of the target's body are replaced by the
            // master's spelling, so the ends match. A shorter body fails the comparison and is
            // left alone. Only the schema in memory changes, not the database.
            const QString mEnd = m->Body().right(kCheckOptionLength);
            const QString tEnd = t->Body().right(kCheckOptionLength);
            if (mEnd.compare(QLatin1String("WITH CHECK OPTION"), Qt::CaseInsensitive) == 0 &&
                tEnd.compare(QLatin1String("WITH CHECK OPTION"), Qt::CaseInsensitive) == 0 && mEnd != tEnd)
                t->setBody(t->Body().left(t->Body().size() - kCheckOptionLength) + mEnd);
        }
    }
    master->SetSourceDefinition();
    target->SetSourceDefinition();
    SetCreatedFlags();
    // Handlers see paired schemas with their flags set. The script is cleared after this point, so
    // it is too early to add statements to it.
    fire(OnBeforeCompare, this);
}

void TDBComparer::AddScriptHeader() {
    TCustomObjs* target = TObjs();
    TCustomSQLExec* exec = SQLExec();
    // The header consists of Firebird script commands, so other servers get none.
    if (!target || !exec || target->DatabaseType() != dbInterBase)
        return;
    const TIBServerOptions& options = target->IBServerOptions();
    const QString info = options.DBInfoDef();
    if (!trimText(info).isEmpty())
        exec->AddComment(info + kCRLF);
    // SET NAMES and SET SQL DIALECT apply to the next attachment, so both are written before the
    // CONNECT statement.
    const QString names = options.DBCharSetDef();
    if (!trimText(names).isEmpty())
        exec->Add(names, stSetNames, options.DBCharSet());
    // Dialects other than 2 and 3 write no line.
    if (options.SQLDialect == 2 || options.SQLDialect == 3)
        exec->Add(options.SQLDialectDef(), stSqlDialect, QString::number(options.SQLDialect));
    exec->Add(options.ConnectDatabaseDef(target->ConnectionOptions()), stConnect);
    // Without COMMIT statements in the script, AUTODDL makes isql commit each DDL statement by
    // itself, so later statements can use the objects created.
    if (!IBCompareOptions().GenerateCOMMIT)
        exec->Add(QStringLiteral("SET AUTODDL ON"), stSet);
}

void TDBComparer::CompareDatabaseCharset() {
    TCustomObjs* master = MObjs();
    TCustomObjs* target = TObjs();
    TCustomSQLExec* exec = SQLExec();
    if (!master || !target || !exec || target->DatabaseType() != dbInterBase ||
        !IBCompareOptions().DbCharsetCompare)
        return;
    // An empty name stands for no character set. It turns into NONE or Null below, depending on
    // the statement.
    const QString wanted = master->IBServerOptions().DBCharSet();
    if (wanted == target->IBServerOptions().DBCharSet())
        return;
    const TIBSQLServerVersionType version = target->IBServerOptions().SQLServerVersion;
    // Firebird 3.0 and later refuse writes to RDB$DATABASE and change the default character set
    // with ALTER DATABASE, a set or NONE alike.
    if (isFirebird30OrLater(version)) {
        // Example: master UTF8, target WIN1252, Firebird 3. The script gets ALTER DATABASE SET
        // DEFAULT CHARACTER SET UTF8, a comment naming UTF8, SET NAMES UTF8 and a reconnect.
        const QString set = wanted.isEmpty() ? QStringLiteral("NONE") : wanted;
        exec->Add(QStringLiteral("ALTER DATABASE SET DEFAULT CHARACTER SET ") + set, stStatement);
        exec->AddComment(QStringLiteral("/* Database charset: ") +
                         (wanted.isEmpty() ? QStringLiteral("<none>") : wanted) + QStringLiteral(" */") +
                         kCRLF);
    } else if (!wanted.isEmpty()) {
        // Older servers take the new default as a direct update of the system table, with the name
        // as a quoted string.
        exec->Add(QStringLiteral("UPDATE RDB$DATABASE SET RDB$CHARACTER_SET_NAME = ") +
                      QuoteStrByServer(wanted, dbInterBase),
                  stStatement);
    } else {
        exec->Add(QStringLiteral("UPDATE RDB$DATABASE SET RDB$CHARACTER_SET_NAME = Null"), stStatement);
    }
    // A connection character set takes effect only when attaching, so the reconnect has to follow
    // it.
    exec->Add(QStringLiteral("SET NAMES ") + (wanted.isEmpty() ? QStringLiteral("NONE") : wanted), stCharSet);
    exec->AddReConnect();
}

void TDBComparer::FinishCompare() {
    // Called as the last step of runSteps. The event does not fire when CompareDatabases leaves
    // early.
    fire(OnAfterCompare, this);
}

void TDBComparer::CompareDatabases() {
    // Leaves without a message. ExtractDatabases clears the flag after a failed read and has
    // recorded the reason by then.
    if (!AllowCompare)
        return;
    if (!DBStructureTarget()) {
        DoErrorMessage(notAssigned("DBStructureTarget"));
        return;
    }
    if (!DBStructureMaster()) {
        DoErrorMessage(notAssigned("DBStructureMaster"));
        return;
    }
    if (!MObjs() || !TObjs())
        return;
    PairCompareObjects();
    // Without a script object from outside, the comparer makes its own and keeps it for later
    // runs. The handlers are copied at this moment only.
    if (!SQLExec()) {
        auto exec = std::make_unique<TSQLExec>();
        exec->OnErrorMessage = OnErrorMessage;
        exec->OnLogNextLine = OnLogNextLine;
        exec->OnProgressUpdate = OnProgressUpdate;
        exec->setFeedback(feedback());
        fInternalSQLExec = std::move(exec);
    }
    TCustomSQLExec* exec = SQLExec();
    // Comes before the check for an empty master, so leaving there does not keep statements of an
    // earlier comparison.
    exec->Clear();
    if (MObjs()->Tbl.isEmpty()) {
        // A master without tables is empty or was not read: comparing it would drop the target's
        // tables, keys, routines and generators.
        const QString text = QStringLiteral(
            "The master schema holds no tables: it is empty or could not be read. Nothing is compared, "
            "so that nothing of the target database is dropped.");
        fMsgMngr.AddMsg(text, mt_Err);
        DoErrorMessage(text);
        return;
    }
    // The server and connection options are taken from the target, because the script runs there.
    if (auto* sqlExec = dynamic_cast<TSQLExec*>(exec)) {
        sqlExec->setIBServerOptions(TObjs()->IBServerOptions());
        sqlExec->setMSSQLServerOptions(TObjs()->MSSQLServerOptions());
        sqlExec->setMySQLServerOptions(TObjs()->MySQLServerOptions());
        sqlExec->setConnectionOptions(TObjs()->ConnectionOptions());
    }
    // Set again although extractSide does it too: schemas read by calling the extractors directly,
    // as TSchemaUpdateRun does, have not been given them, and the options may have changed since
    // the extraction.
    for (TCustomObjs* objs : {MObjs(), TObjs()})
        objs->IBServerOptions().IBCompareOptions.Assign(IBCompareOptions());
    // Both schemas write into the same script, so the order of the steps is the order of the
    // statements.
    MObjs()->setSQLExec(exec);
    TObjs()->setSQLExec(exec);
    ConnectionOptions().Assign(TObjs()->ConnectionOptions());
    MObjs()->setGenTargetDef(true);
    DoLogNextLine(QStringLiteral("Comparing databases..."));
    runSteps();
    MObjs()->setGenTargetDef(false);
}

void TDBComparer::runSteps() {
    TCustomObjs* m = MObjs();
    TCustomObjs* t = TObjs();
    TCustomSQLExec* x = SQLExec();
    // Taken once, so the selection stays the same through all steps.
    const TCmpObjSetType co = CompareObjects();
    const TDatabaseType kind = t->DatabaseType();
    // Any one of the four kinds switches on the constraint steps.
    const bool constraints = co.intersects({coPrimaryKey, coForeignKey, coUnique, coCheck});
    const bool grants = co.intersects({coGrant, coRoleGrant, coUserGrant});
    const bool packages = kind == dbInterBase || kind == dbOracle;
    // Default constraints are left out here and created separately in step 47, after the first
    // AlterProcedures.
    TConstraintTypeSet allButDefault;
    for (TConstraintType ct : {ctPKey, ctUnique, ctFKey, ctCheck, ctNotNull, ctKey, ctReferences})
        allButDefault.insert(ct);

    // Comes first, before any statement is written, whatever the selection.
    PrepareTableFields(*this); // 2
    AddScriptHeader();         // 3
    CompareDatabaseCharset();  // 4
    CreateCollations(*this);   // 5
    AlterCollations(*this);    // 6
    CreateSchemas(*this);      // 7
    AlterSchemas(*this);       // 8
    // 9 to 14 are PostgreSQL's conversions, operators and operator classes.
    if (kind == dbMSSQL) { // 15 to 18
        CreateRules(*this);
        CreateDefaults(*this);
        AlterRules(*this);
        AlterDefaults(*this);
    }
    // Constraints go early because a column or index that a key still uses cannot be dropped or
    // freely changed.
    if (constraints)
        DropConstraints(*this); // 19
    if (co.contains(coDomain))
        CreateDomains(*this); // 20
    if (co.contains(coFunction))
        DeclareFunctions(m, t, x, co); // 21
    // Bodies are emptied before the drops: Firebird refuses to drop an object that a trigger or
    // procedure still refers to. The real bodies follow in the later alter steps.
    if (co.contains(coTrigger))
        EmptyTriggerBodies(m, t, x, co); // 22
    if (co.contains(coProcedure))
        EmptyProcedureBodies(*this); // 23
    if (co.contains(coTrigger))
        DropTriggers(m, t, x, co); // 24
    if (co.contains(coIndex))
        DropIndices(*this); // 25
    // Views go before the tables are altered, since a view holds on to the columns it selects.
    if (co.contains(coView))
        DropViews(m, t, x, co); // 26
    if (co.contains(coFunction))
        AlterFunctions(*this); // 27
    if (co.contains(coException))
        DropExceptions(m, t, x, co); // 28
    if (co.contains(coFunction))
        DropFunctions(m, t, x, co); // 29
    if (co.contains(coDomain))
        AlterDomains(*this); // 30
    // New tables come first, then changes to existing ones. Columns are dropped last, when what
    // depended on them has been dealt with.
    if (co.contains(coTable)) {
        CreateTables(*this);    // 31
        AlterTables(*this);     // 32
        ReCreateTables(*this);  // 33
        DropTableFields(*this); // 34
    }
    if (co.contains(coProcedure))
        CreateProcedures(*this); // 35
    // Only now, after the table steps, can a domain be free of columns that used it; one still in
    // use cannot be dropped.
    if (co.contains(coDomain))
        DropDomains(*this); // 36
    if (co.contains(coView)) {
        try { // 37: what this pass cannot create yet, the second pass creates
            CreateViews(*this);
        } catch (const std::exception& e) {
            // An error in this pass is reported and the steps go on, since CreateViews is called
            // again in step 49.
            DoErrorMessage(QString::fromUtf8(e.what()));
        }
        AlterViews(m, t, x, co); // 38
    }
    if (co.contains(coRule))
        CreateRules(*this); // 39
    if (co.contains(coIndex)) {
        // Follows the table steps, because an index needs its columns to exist.
        CreateIndices(*this); // 40
        AlterIndices(*this);  // 41
    }
    if (co.contains(coGenerator))
        CreateGenerators(*this); // 42
    if (co.contains(coException)) {
        CreateExceptions(m, t, x, co); // 43
        AlterExceptions(m, t, x, co);  // 44
    }
    // Constraints come after tables and indices are in their new form, so keys and foreign keys
    // find the columns they name.
    if (constraints)
        CreateConstraints(*this, allButDefault); // 45
    if (co.contains(coProcedure)) {
        AlterProcedures(*this); // 46
        if (constraints)
            CreateConstraints(*this, TConstraintTypeSet{ctDefault}); // 47
    }
    if (co.contains(coTrigger))
        CreateTriggers(m, t, x, co); // 48
    if (co.contains(coView))
        CreateViews(*this); // 49
    if (co.contains(coTrigger))
        AlterTriggers(*this); // 50
    // Generators are dropped after the triggers are altered, since a trigger that still uses one
    // would block the drop.
    if (co.contains(coGenerator)) {
        AlterGenerators(*this); // 51
        DropGenerators(*this);  // 52
    }
    // Second pass over the procedures, at a point where triggers, views and generators have had
    // their steps.
    if (co.contains(coProcedure))
        AlterProcedures(*this); // 53
    if (kind == dbMSSQL) {      // 54, 55
        DropDefaults(*this);
        DropRules(*this);
    }
    if (packages) {
        DropPackages(*this);   // 56
        AlterPackages(*this);  // 57
        CreatePackages(*this); // 58
    }
    if (co.contains(coTable)) {
        UpdateColumnPositions(*this); // 59
        DropPublications(*this);      // 60
        AlterPublications(*this);     // 61
        CreatePublications(*this);    // 62
    }
    // Roles are created before step 76, because a grant can only name a role that exists.
    if (co.contains(coRole)) {
        CreateRoles(*this); // 63
        AlterRoles(*this);  // 64
    }
    // 65 to 69 are PostgreSQL's.
    CreateEvents(*this);   // 70
    AlterEvents(*this);    // 71
    DropEvents(*this);     // 72
    DropSchemas(*this);    // 73
    DropCollations(*this); // 74
    // Grants come near the end, when the objects they name have been created. Roles are dropped
    // after them.
    if (grants) {
        DropGrants(*this);   // 75
        CreateGrants(*this); // 76
    }
    if (co.contains(coRole))
        DropRoles(*this); // 77
    FinishCompare();      // 78
}

// =============================================================================================
// TSchemaUpdateRun

TSchemaUpdateRun::TSchemaUpdateRun(TDBComparer& aComparer, TCustomExtract& aTargetExtractor,
                                   TCustomExtract& aMasterExtractor)
    : fComparer(aComparer), fTargetExtractor(aTargetExtractor), fMasterExtractor(aMasterExtractor) {}

bool TSchemaUpdateRun::fail(const QString& aText) {
    // Keeps the first error, which is the cause; later ones are mostly its consequences. Returning
    // false lets callers write "return fail(...)".
    if (fError.isEmpty())
        fError = aText;
    return false;
}

namespace {

bool extractedWhole(TCustomExtract& aExtractor) {
    // The extraction has to run first, since the messages tested after it are the ones it
    // recorded. Either sign of trouble, a false result or a recorded error, makes the schema
    // unusable.
    return aExtractor.ExtractDatabase() && !aExtractor.MsgManager().IsErr();
}

QString extractionError(TCustomExtract& aExtractor, const QString& aSide) {
    const QString summary = aExtractor.MsgManager().ErrSummary();
    return QStringLiteral("The ") + aSide + QStringLiteral(" database's schema could not be read") +
           (summary.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + summary);
}

} // namespace

bool TSchemaUpdateRun::ExtractTarget() {
    // A new read makes an earlier comparison stale, so Execute refuses to run until Compare has
    // succeeded again.
    fCompared = false;
    // The extractor must fill the very structure the comparer reads. Otherwise the comparison
    // would use a schema other than the one just extracted.
    if (!fComparer.DBStructureTarget() || fTargetExtractor.DBStructure() != fComparer.DBStructureTarget())
        return fail(QStringLiteral("The target extractor is not bound to the comparer's target structure."));
    return extractedWhole(fTargetExtractor) ||
           fail(extractionError(fTargetExtractor, QStringLiteral("target")));
}

bool TSchemaUpdateRun::ExtractMaster() {
    fCompared = false;
    if (!fComparer.DBStructureMaster() || fMasterExtractor.DBStructure() != fComparer.DBStructureMaster())
        return fail(QStringLiteral("The master extractor is not bound to the comparer's master structure."));
    if (!extractedWhole(fMasterExtractor))
        return fail(extractionError(fMasterExtractor, QStringLiteral("master")));
    // Checked here as well as in CompareDatabases, so an empty master ends the run before anything
    // is compared.
    if (!fComparer.MObjs() || fComparer.MObjs()->Tbl.isEmpty())
        return fail(
            QStringLiteral("The master database holds no tables: it is not a master of this system."));
    return true;
}

bool TSchemaUpdateRun::Compare() {
    fCompared = false;
    // An earlier ExtractDatabases may have left the flag false, and CompareDatabases would then
    // return without a word.
    fComparer.AllowCompare = true;
    try {
        fComparer.CompareDatabases();
    } catch (const std::exception& e) {
        // The steps may have written part of the script before the exception; clearing it keeps
        // that part from being run.
        if (TCustomSQLExec* exec = fComparer.SQLExec())
            exec->Clear();
        return fail(QStringLiteral("The comparison failed: ") + QString::fromUtf8(e.what()));
    }
    if (fComparer.MsgManager().IsErr())
        return fail(fComparer.MsgManager().ErrSummary());
    if (!fComparer.SQLExec())
        return fail(QStringLiteral("The comparison wrote no script."));
    // Preset updates are appended to the same script, after the schema's statements, so the
    // columns they write to exist by then.
    if (!comparePresets())
        return false;
    // Set only after both the schema and the presets succeeded; NeedsUpdate, NotUpdated and
    // Execute all depend on it.
    fCompared = true;
    return true;
}

bool TSchemaUpdateRun::comparePresets() {
    // The presets are rows of databases: a side read from script files carries none.
    auto* master = dynamic_cast<TIBDBExtract*>(&fMasterExtractor);
    auto* target = dynamic_cast<TIBDBExtract*>(&fTargetExtractor);
    // Success with nothing added: without a live connection on both sides there are no rows to
    // compare.
    if (!master || !target || !master->DBCConnection() || !target->DBCConnection())
        return true;
    TCustomSQLExec* exec = fComparer.SQLExec();
    if (fPresets.addUpdates(*master->DBCConnection(), *target->DBCConnection(), *exec))
        return true;
    // A failure here throws away the schema's statements as well, so there is no script with only
    // half of the update.
    exec->Clear();
    return fail(fPresets.errorText());
}

bool TSchemaUpdateRun::NeedsUpdate() const {
    return fCompared && fComparer.SQLExec() && fComparer.SQLExec()->IsUpdateScript();
}

QStringList TSchemaUpdateRun::NotUpdated() const {
    QStringList texts;
    if (!fCompared)
        return texts;
    for (const TWarningLine& w : fComparer.WrnScript()) {
        // A warning on a statement that runs is about a change that is made.
        if (!w.Statement || w.Statement->Typ != stComment)
            continue;
        QString text = w.Statement->Text.join(u' ').simplified();
        if (text.startsWith(QLatin1String("/*")) && text.endsWith(QLatin1String("*/")))
            text = text.mid(2, text.size() - 4).trimmed();
        // The same text is listed once, in the place where it first occurred.
        if (!texts.contains(text))
            texts << text;
    }
    return texts;
}

bool TSchemaUpdateRun::Execute() {
    TCustomSQLExec* exec = fComparer.SQLExec();
    if (!fCompared || !exec)
        return fail(QStringLiteral("There is no compared script to run."));
    // A script without updates is a success and is not run at all.
    if (!exec->IsUpdateScript())
        return true;
    // Stops at the first failing statement, since later ones may build on it.
    exec->setBreakOnError(true);
    // Firebird 3 takes the whole script in one transaction (the update transactions benchmark):
    // a kill during the run then leaves the target as it was, not half updated.
    const bool grouped = exec->GroupStatements();
    exec->setGroupStatements(true);
    const bool ran = exec->ExecuteScript();
    // The caller's own grouping setting is put back, because the script object belongs to the
    // comparer and is used beyond this run.
    exec->setGroupStatements(grouped);
    if (ran)
        return true;
    // A stopped script is told apart from a failed one, and the number of committed statements
    // shows how far the target has been changed.
    if (exec->Stopped())
        return fail(QStringLiteral("The update script was stopped before its end; %1 of its statements had "
                                   "been committed.")
                        .arg(exec->CommittedStatements()));
    return fail(QStringLiteral("The update script failed: ") + QString::number(exec->Errors()) +
                QStringLiteral(" error(s)."));
}

bool TSchemaUpdateRun::Run(const std::function<bool()>& aBeforeExecute) {
    // Cleared only here. When the steps are called one by one, the first error of the earlier
    // calls stays.
    fError.clear();
    // The first step that fails ends the run, and its error is already stored. The target is read
    // before the master.
    if (!ExtractTarget() || !ExtractMaster() || !Compare())
        return false;
    // With nothing to update the run succeeds and aBeforeExecute is not called.
    if (!NeedsUpdate())
        return true;
    // An empty function counts as no step. If the step returns false, the script is not run and
    // the target stays unchanged.
    if (aBeforeExecute && !aBeforeExecute())
        return fail(QStringLiteral("The update was not run: the step before it did not succeed."));
    return Execute();
}

} // namespace dravik
