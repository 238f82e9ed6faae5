// The schema comparer's object model: the update-script statement, the schema object base with its
// names, counterparts, dependencies, descriptions and drop-and-recreate cascade, the statement
// store, and the bases of the structure component and of the extractors. The object kinds build
// on it: each kind's header includes this one; the schema container that holds a list of every
// kind is src/common/objects/TCustomObjs.h, and code that needs every kind includes
// src/common/objects/object_kinds.h.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "src/common/dbcClassesFwd.h"
#include "src/common/dbcDBOptions.h"
#include "src/common/dbcMsgMngr.h"
#include "src/common/dbcTypes.h"
#include "src/common/object_lists.h"

namespace plat {
class Feedback;
}

namespace dravik {

using TStatementExecuteEvent = std::function<void(QObject* Sender, int index)>;
/// A handler may supply the statement to fill (the executor then owns it).
using TStatementCreateEvent = std::function<void(QObject* Sender, std::unique_ptr<TStatement>& Statement)>;
using TStatementAddEvent = std::function<void(TStatement* st, bool& Accept)>;
using TAcceptObjEvent =
    std::function<void(QObject* Sender, const QString& aObjName, TDbObject aObjType, bool& Accept)>;
using TAccept_ObjEvent = std::function<void(QObject* Sender, TDbObj* aObj, bool& Accept)>;

/// The entries of an object's UseIn or UseOf list, in the order the links were made.
using TDependList = NamedList<TDependObj>;

// =============================================================================================
/// One statement of an update script, made and owned by its statement store.
class TStatement {
public:
    explicit TStatement(TCustomSQLExec* aSQLExec) : fSQLExec(aSQLExec) {}
    virtual ~TStatement() = default;
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    /// The store that owns the statement (not owned by the statement).
    TCustomSQLExec* SQLExec() const { return fSQLExec; }

    QStringList Text;
    TStatType Typ = stConnect;
    /// Line of the statement in the rendered script.
    int Line = 0;
    /// Number of lines of Text.
    int Len = 0;
    /// Skipped when the script runs.
    bool Disabled = false;
    TDbObject ObjType = dboUnknown;
    TDbOperation Operation = odbUnknown;
    QString ObjName;
    /// Owner name: the table of a column, the procedure of a parameter.
    QString OwnName;
    QString Shema;
    /// The description text a description statement carries.
    QString Description;
    bool Select = false;
    QString ErrMsg;
    QString Term;

    /// The object name with the operation ("ORDERS: drop"); for a column statement the table and
    /// the column ("ORDERS (NOTE): alter"); else the first line of the text.
    QString Caption() const;

private:
    TCustomSQLExec* fSQLExec;
};

// =============================================================================================
/// Every schema object Dravik reads, compares or scripts. Carries the name, the counterpart in the
/// other schema (RefObj), the dependency lists, description and body, the created flag (whether
/// the object exists in the target at the current point of the script) and the twenty virtual
/// slots through which each kind writes its DDL and takes part in the cascade.
///
/// Ownership: the object owns its UseIn/UseOf entries and its rule lists. Objs, RefObj and the
/// objects a dependency entry points at are not owned; they must belong to the same container
/// (RefObj: to the linked one) and outlive their use. Links are made and removed only through the
/// container (LinkDepend, RemoveDepend), so both ends always know each other; an object that is
/// destroyed removes the entries others hold about it and clears its counterpart's RefObj.
///
/// Cascades: CreateDependDef and DropDependDef recurse through the dependency lists. An entry is
/// switched off before the cascade follows it, and an object already inside its own create (or
/// drop) cascade is not entered again, so cyclic dependencies end. Kinds that override either
/// slot begin with the same guard: `const CascadeGuard guard(this, CascadeGuard::Create); if
/// (!guard.entered()) return;`.
class TDbObj {
public:
    explicit TDbObj(TCustomObjs* aObjs);
    virtual ~TDbObj();
    TDbObj(const TDbObj&) = delete;
    TDbObj& operator=(const TDbObj&) = delete;

    /// The class name as scripts print it ("TIdxData"); each kind returns its own.
    virtual QString ClassName() const;

    // --- Properties
    QString ObjName() const { return fObjName; }
    /// Stores the name as given (upper-cased for an MSSQL schema that compares case-insensitively).
    void setObjName(const QString& Value);
    QString Schema() const { return fSchema; }
    void setSchema(const QString& Value);
    /// ObjName without a leading db_prefix (case-sensitive).
    QString ShortObjName() const;
    /// ShortObjName, preceded by the linked container's db_prefix when there is a linked container.
    QString RefObjName() const;
    /// The name as statements write it: QuoteIdent(ObjName) on InterBase/Firebird.
    QString ObjFullName() const;
    QString Body() const { return fBody; }
    /// Line breaks become CR LF; blanks and control characters at both ends are removed.
    void setBody(const QString& Value);
    QString Description() const { return fDescription; }
    /// As setBody.
    void setDescription(const QString& Value);
    int ImageIndex() const { return ReadImageIndex(); }
    void setImageIndex(int Value) { fImageIndex = Value; }
    QString SourceDefinition() const { return fSourceDefinition; }
    void setSourceDefinition(const QString& Value) { fSourceDefinition = Value; }
    QString CurrentDefinition() const { return fCurrentDefinition; }
    void setCurrentDefinition(const QString& Value) { fCurrentDefinition = Value; }
    /// The container the object belongs to (not owned; may be null).
    TCustomObjs* Objs() const { return fObjs; }
    void setObjs(TCustomObjs* Value) { fObjs = Value; }
    /// Dependants: one entry per object that uses this one.
    const TDependList& UseIn() const { return fUseIn; }
    /// Dependencies: one entry per object this one uses.
    const TDependList& UseOf() const { return fUseOf; }
    /// The container's statement store, or null.
    TCustomSQLExec* SQLExec() const;
    /// dbAbstract without a container; the container's type, or the linked container's while the
    /// container's GenTargetDef is on.
    TDatabaseType DatabaseType() const;
    /// The server options the object renders with (the linked container's under GenTargetDef);
    /// null without a container.
    const TIBServerOptions* IBserverOptions() const;
    /// The container's compared kinds; all of them without a container.
    TCmpObjSetType CompareObjects() const;
    /// How descriptions are written. Firebird 3.0 and later refuse system-table writes and have no
    /// DESCRIBE statement, so for them this is always udComment.
    TUpdateDescriptionType UpdateDescriptionMode() const;
    bool ObjCreated() const { return GetObjCreated(); }
    void setObjCreated(bool Value) { WriteObjCreated(Value); }
    QString Caption() const { return GetCaption(); }
    /// The key under which the container files the object.
    QString ObjKeyDef() const { return ReadObjKeyDef(); }
    /// The object of the same kind and key in the other schema (not owned), or null.
    TDbObj* RefObj() const { return fRefObj; }
    void setRefObj(TDbObj* Value) { fRefObj = Value; }
    std::vector<std::unique_ptr<TDbObj>>& CompRules() { return fCompRules; }
    std::vector<std::unique_ptr<TDbObj>>& PumpRules() { return fPumpRules; }
    TDbObject ObjType() const { return fObjType; }
    void setObjType(TDbObject Value) { fObjType = Value; }
    /// The name prefix of the container's structure component; empty without one.
    QString db_prefix() const;

    // --- Fields
    /// A server-generated name moved out of ObjName: caption and drop name when ObjName is empty.
    QString SysName;
    int ObjID = 0;
    QString Text;
    /// Script line at which the object was read.
    int Line = 0;
    QString OwnUser;
    QString SchemaPath;
    bool MsQuotedIdent = false;
    bool MsAnsiNulls = false;
    /// Excludes the object from scripting (CreateDef and DescriptionDef are then empty).
    bool CompExclude = false;

    // --- Virtual slots, in slot order
    /// 0: read of ObjCreated.
    virtual bool GetObjCreated() const;
    /// 1: write of ObjCreated; mirrors the value onto RefObj, so master and target agree.
    virtual void WriteObjCreated(bool Value);
    /// 2: read of Caption: the short name, else SysName, else Def.
    virtual QString GetCaption() const;
    /// 3: read of ImageIndex.
    virtual int ReadImageIndex() const;
    /// 4: read of ObjKeyDef: ObjName, with a db_prefix removed but its last character kept.
    virtual QString ReadObjKeyDef() const;
    /// 5: the full CREATE definition; empty in the base.
    virtual QString Def() const;
    /// 6: the text compared between master and target.
    virtual QString CompareDef() const;
    /// 7: create cascade: creates what the object needs, then the object.
    virtual void CreateDependDef();
    /// 8: drop cascade: drops or empties the dependants, then the object.
    virtual void DropDependDef();
    /// 9: drops or empties the dependants before the object is dropped.
    virtual void DoBeforeDrop();
    /// 10: after the drop: ObjCreated := false.
    virtual void DoAfterDrop();
    /// 11: creates missing dependencies before the object is created.
    virtual void DoBeforeCreate();
    /// 12: after the create: ObjCreated := true.
    virtual void DoAfterCreate();
    /// 13: the CREATE statement (empty when CompExclude); sets the store's current schema.
    virtual QString CreateDef() const;
    /// 14: the DROP statement, after the comment line "/* Drop: <name> (<class>) */".
    virtual QString DropDef() const;
    /// 15: the ALTER statement; the base gives the comment "/* Alter <...> */".
    virtual QString AlterDef() const;
    /// 16: SourceDefinition when it is set, otherwise Def.
    virtual QString SourceDef();
    /// 17: "/* " + aComment + " */".
    virtual QString GenComment(const QString& aComment) const;
    /// 18: the identifier quoted for the server kind, version and dialect the object renders with.
    virtual QString QuoteIdent(const QString& Ident) const;
    /// 19: the statement that sets the object's description; empty when it has none to write.
    virtual QString DescriptionDef() const;

    // --- What each kind adds to the shared steps of the slots above
    /// The forms of a description statement: the one of each TUpdateDescriptionType, and
    /// InterBase 2020's ALTER DESCRIPTION.
    enum class DescriptionForm { SystemTables, Describe, CommentOn, AlterDescription };
    /// The quoted pieces every description statement is made of.
    struct DescriptionParts {
        /// The object's name as an identifier.
        QString name;
        /// The description as a string literal.
        QString text;
        /// The object's name as a string literal.
        QString nameLiteral;
    };
    /// The kind's description statement in one form, empty when the kind has none in that form.
    /// The base has a comment holding the description for the system-table form and nothing else.
    virtual QString descriptionStatement(DescriptionForm aForm, const DescriptionParts& aParts) const;
    /// The owner name the object's create and drop statements carry (a column's table); empty in
    /// the base.
    virtual QString statementOwnName() const;
    /// The owner object's name a description statement of the object carries (the table, view or
    /// routine of a column or parameter); empty in the base.
    virtual QString describedOwnerName() const;
    /// The members whose descriptions a script export writes after the object's own (a table's
    /// columns, a routine's parameters and return values), in that order; none in the base.
    virtual std::vector<const TDbObj*> describedMembers() const;
    /// The word that names the kind in the file names of a metadata export ("table"); empty in the
    /// base, whose objects are written without a kind word.
    virtual QString exportFileKind() const;
    /// The routine header a metadata export writes beside the body; empty in the base.
    virtual QString exportHeaderDef() const;
    /// The name and kind the extractor's name masks judge the object by: in the base the name and
    /// dboUnknown.
    virtual std::pair<QString, TDbObject> maskedNameAndKind() const;

    /// True when an active UseIn entry points at another object that exists in the target.
    bool UseInActive() const;
    /// True when an active UseOf entry points at another object that does not exist in the target.
    bool UseOfActive() const;

    /// Marks an object as inside its own create or drop cascade for the guard's lifetime.
    class CascadeGuard {
    public:
        enum Kind { Create, Drop };
        CascadeGuard(TDbObj* aObj, Kind aKind);
        ~CascadeGuard();
        CascadeGuard(const CascadeGuard&) = delete;
        CascadeGuard& operator=(const CascadeGuard&) = delete;
        /// False when the object was already inside that cascade (the caller returns at once).
        bool entered() const { return mEntered; }

    private:
        TDbObj* mObj;
        Kind mKind;
        bool mEntered;
    };

protected:
    /// The words a kind names itself by in the description statements of the standard shape; a
    /// null word: the kind has no statement of that form (a null system table: the system-table
    /// form is a comment holding the description).
    struct DescriptionWords {
        const char* systemTable = nullptr;
        const char* nameColumn = nullptr;
        const char* describeWord = nullptr;
        const char* commentWord = nullptr;
        const char* alterWord = nullptr;
    };
    /// The description statement of the standard shape: "UPDATE <table> SET RDB$DESCRIPTION = ...
    /// WHERE <column> = <name>", "DESCRIBE <word> <name> <text>", "COMMENT ON <word> <name> IS
    /// <text>", "ALTER DESCRIPTION FOR <word> <name> SET <text>".
    QString standardDescription(DescriptionForm aForm, const DescriptionParts& aParts,
                                const DescriptionWords& aWords) const;
    /// The create statement of CreateDependDef's step 3; the base adds an stStatement carrying
    /// ObjFullName and statementOwnName() and marks the object created.
    virtual void addCreateStatement();
    /// The description statements a create adds when descriptions are compared; none in the base.
    virtual void addCreateDescriptions(TCustomSQLExec& aExec) const;
    /// The name a drop statement carries; ObjName in the base.
    virtual QString dropName() const;
    /// Marks the parts that go with the object when it is dropped (a table's columns) as dropped;
    /// nothing in the base.
    virtual void markPartsDropped();
    /// The container's list that files objects of the kind; null in the base, which is filed
    /// nowhere.
    virtual KindListBase* kindList(TCustomObjs& aObjs) const;
    /// The object's part of a user's DoBeforeCreate, for an active entry of the user's UseOf that
    /// points at it: creates the object first when the user needs it (and switches the entry off
    /// once honoured); nothing in the base.
    virtual void createBeforeUser(TDbObj* aUser, TDependObj* aEntry);
    /// The object's part of DoBeforeDrop of an object it uses, for an active entry of that
    /// object's UseIn that points at it: drops or empties the object first (and switches the
    /// entry off once honoured); nothing in the base.
    virtual void dropBeforeUsed(TDbObj* aUsed, TDependObj* aEntry);
    /// True when DoBeforeDrop of an object it uses follows the link again while the object exists,
    /// although an earlier cascade switched it off; false in the base.
    virtual bool reopensDropLinks() const;
    /// True when a UseIn entry is the object's owner, which its drop never drops; false in the base.
    virtual bool isOwnerEntry(const TDependObj* aEntry) const;
    /// True while the object is inside its own drop cascade.
    bool inDropCascade() const { return mInDropCascade; }

    /// The statement store's Add, when the container has a store.
    void addStatement(const QString& aText, TStatType aTyp, const QString& aObjName, TDbObject aObjType,
                      TDbOperation aOperation, const QString& aOwnName = {});
    /// Field write of the created flag (no virtual call, no mirroring).
    void setObjCreatedField(bool Value) { fObjCreated = Value; }

private:
    friend class TCustomObjs;
    /// Removes every entry of both lists and the entries the other ends hold about this object.
    void detachLinks();
    /// detachLinks() for an object destroyed together with those in `leaving`: their ends of its
    /// links are not looked for, as they go too.
    void detachLinksExcept(const QSet<const TDbObj*>& leaving);

    TDbObj* fRefObj = nullptr;
    std::vector<std::unique_ptr<TDbObj>> fCompRules;
    std::vector<std::unique_ptr<TDbObj>> fPumpRules;
    QString fDescription;
    QString fBody;
    TCustomObjs* fObjs;
    bool fObjCreated = true;
    TDependList fUseIn;
    TDependList fUseOf;
    QString fSourceDefinition;
    QString fCurrentDefinition;
    QString fObjName;
    QString fSchema;
    int fImageIndex = -1;
    TDbObject fObjType = dboUnknown;
    bool mInCreateCascade = false;
    bool mInDropCascade = false;
};

// =============================================================================================
/// One entry of a dependency list: the object at the other end of a link.
class TDependObj final : public TDbObj {
public:
    explicit TDependObj(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TDependObj"); }
    /// Name and field, "(+/-) " + name for a computed link, else the caption of Obj, else the name.
    QString GetCaption() const override;

    /// Column name of the link; always empty as links are made (a column link points at the column).
    QString ObjField;
    /// The object at the other end (not owned).
    TDbObj* Obj = nullptr;
    /// The link still has to be honoured by the cascade.
    bool Active = true;
    /// The link comes from a computed column.
    bool Computed = false;
    /// The table or view through which a column link was made, when its maker sets them (not owned).
    TDbObj* tblObj = nullptr;
    TDbObj* viwObj = nullptr;
    /// Position of the reference in the source text (column, line).
    int PosX = 0;
    int PosY = 0;
};

/// Whether a statement of this type changes the database, so that a script holding one is an
/// update script: statements, procedures, triggers, descriptions, inserts, updates and deletes.
bool ChangesDatabase(TStatType aTyp);

// =============================================================================================
/// The statement store: the update script as an ordered list of owned statements, with the events
/// through which it reports. This base adds and removes statements; rendering, loading and
/// execution are the slots its descendants fill (here they do nothing).
class TCustomSQLExec : public QObject {
public:
    explicit TCustomSQLExec(QObject* aOwner = nullptr);
    ~TCustomSQLExec() override;

    QString CurrentSchema() const { return fCurrentSchema; }
    void setCurrentSchema(const QString& Value) { WriteCurrentSchema(Value); }
    /// True once a statement that changes the database was added (a statement, procedure,
    /// trigger, description, insert, update or delete).
    bool IsUpdateScript() const { return fIsUpdate; }
    /// The lines of the statements that change the database (those that make it an update
    /// script; disabled ones left out): 0 for a script of header, comments and reconnects alone.
    int UpdateLineCount() const;
    bool BreakOnError() const { return fBreakOnError; }
    void setBreakOnError(bool Value) { fBreakOnError = Value; }
    /// Whether a run keeps the statements in one transaction as far as the server accepts them,
    /// instead of committing after each DDL statement (default false). A kill during such a run
    /// leaves the database as it was at the last commit, not after some statement in between.
    bool GroupStatements() const { return fGroupStatements; }
    void setGroupStatements(bool Value) { fGroupStatements = Value; }
    bool AutoDDL() const { return fAutoDDL; }
    void setAutoDDL(bool Value) { fAutoDDL = Value; }
    /// Error count of the last run.
    int Errors() const { return fErrors; }
    /// True when the last run was stopped before its end (a stop request through feedback()).
    /// What it had not committed by then was rolled back, never committed.
    bool Stopped() const { return fStopped; }
    /// How many statements of the last run had their changes committed, by their own commits or
    /// by a commit of the transaction they ran in. Without grouping a run commits each DDL
    /// statement as it goes; with grouping as few as the server accepts.
    int CommittedStatements() const { return fCommitted; }
    TDatabaseType DatabaseType() const { return fDatabaseType; }
    bool ShowFullLog() const { return ReadShowFullLog(); }
    TMsgManager& MsgManager() { return fMsgMngr; }
    TdbcEncode Encode() const { return fEncode; }
    void setEncode(TdbcEncode Value) { fEncode = Value; }
    QString ScriptFileName() const { return fScriptFileName; }
    /// The running line counter of the script text.
    int currentLine() const { return Line; }
    /// What a run reports to beside the events (not owned; null: nothing): the fallback box of an
    /// unassigned error event, keeping the window alive and the request to stop between statements.
    plat::Feedback* feedback() const { return fFeedback; }
    void setFeedback(plat::Feedback* Value) { fFeedback = Value; }

    int StatementsCount() const { return int(StatSeq.size()); }
    /// \throws std::out_of_range for an index outside the list.
    TStatement* GetStatement(int Index) const { return StatSeq.at(size_t(Index)).get(); }
    /// Replaces the statement at Index.
    void SetStatement(int Index, std::unique_ptr<TStatement> Value);
    /// Index of a statement of the list, -1 when absent.
    int IndexOf(const TStatement* st) const;
    void SelectAll(bool aSelect);

    TLogNextLineEvent OnLogNextLine;
    TProgressUpdateEvent OnProgressUpdate;
    TErrorMessageEvent OnErrorMessage;
    TStatementExecuteEvent OnBeforeStatementExecute;
    TStatementExecuteEvent OnAfterStatementExecute;
    TStatementCreateEvent OnStatementCreate;
    TStatementAddEvent OnStatementAdd;
    TLoadScriptEvent OnLoadScript;

    // --- Virtual slots, in slot order
    virtual void DoLogNextLine(const QString& aText);
    virtual void DoProgressUpdate(int Value, int MaxValue);
    /// Fires OnErrorMessage, or shows the text in a plain message box (through feedback()); counts
    /// the error.
    virtual void DoErrorMessage(const QString& aText);
    virtual bool ReadShowFullLog() const { return fShowFullLog; }
    virtual void DoStatementAdd(TStatement* st, bool& Accept);
    virtual void DoBeforeStatementExecute(int Index);
    virtual void DoAfterStatementExecute(int Index);
    /// The statement to fill: the OnStatementCreate handler's, else a new one of this store.
    virtual std::unique_ptr<TStatement> CreateStatement();
    virtual void WriteCurrentSchema(const QString& Value) { fCurrentSchema = Value; }
    virtual void ConnectToDatabase() {}
    virtual void DisconnectFromDatabase() {}
    virtual void ExecuteIxStatement(int /*Index*/) {}
    virtual void ExecuteStatement(TStatement* /*st*/) {}
    virtual void LoadFromFile(const QString& /*aFileName*/) {}
    virtual void LoadFromStream(QIODevice* /*aStream*/) {}
    virtual void LoadScript(const QStringList& /*aScript*/) {}
    /// Appends one statement and returns it; an empty text adds nothing (except a comment) and
    /// returns null. aTerm empty: the default terminator of the store's server kind (none for a
    /// comment). A statement the OnStatementAdd handler refuses is released and null returned.
    virtual TStatement* Add(const QString& aText, TStatType aTyp, const QString& aObjName = {},
                            TDbObject aObjType = dboUnknown, TDbOperation aOperation = odbUnknown,
                            const QString& aOwnName = {}, const QString& aTerm = {});
    virtual TStatement* AddComment(const QString& /*aText*/) { return nullptr; }
    virtual TStatement* AddReConnect() { return nullptr; }
    virtual void ParseConnect(const QString& /*aText*/) {}
    /// Empties the list, Line 0, no update script.
    virtual void Clear();
    /// Releases and removes one statement.
    virtual void Delete(int Index);
    virtual TStatement* Add_Commit() { return nullptr; }
    /// Adds the object's description statement (stDescription, odbDescription) carrying the
    /// description text; a column or parameter carries its owner's name.
    virtual TStatement* AddDescription(const TDbObj* dbObj);
    virtual void GetScript(QStringList& /*sList*/, bool /*LineReNumber*/) {}
    /// Runs the script; the base runs nothing, sets Errors to 0 and succeeds.
    virtual bool ExecuteScript();

    /// DoErrorMessage with the text and an error entry for the object in the message manager.
    void DoMsgErr(const QString& aText, const TDbObj* aObj);
    /// Logs "Warning: " + the text and adds a warning entry for the object.
    void DoMsgWrn(const QString& aText, const TDbObj* aObj);

protected:
    QString fCurrentSchema;
    QString fScriptFileName;
    std::vector<std::unique_ptr<TStatement>> StatSeq;
    int Line = 0;
    bool fIsUpdate = false;
    bool fBreakOnError = false;
    bool fGroupStatements = false;
    bool fAutoDDL = true;
    int fErrors = 0;
    bool fStopped = false;
    int fCommitted = 0;
    TDatabaseType fDatabaseType = dbAbstract;
    bool fShowFullLog = false;
    TMsgManager fMsgMngr;
    TdbcEncode fEncode = encDefault;
    plat::Feedback* fFeedback = nullptr;
};

// =============================================================================================
/// The component that stands for one schema: it owns one container and passes its option objects
/// through. The extractor bound to it (the last one that named it) decides which objects are filed.
class TCustomDBStructure : public QObject {
public:
    explicit TCustomDBStructure(QObject* aOwner = nullptr);
    ~TCustomDBStructure() override;

    QString db_prefix() const { return fdb_prefix; }
    void setdb_prefix(const QString& Value) { fdb_prefix = Value; }
    /// The container's kind (dbAbstract without one); writing it also sets the lists' case rule.
    TDatabaseType DatabaseType() const;
    void setDatabaseType(TDatabaseType Value);
    TCustomObjs* Objs() const { return fObjs.get(); }
    /// The bound extractor (not owned), or null.
    TCustomExtract* Extractor() const { return fExtractor.data(); }

    /// The container's option objects (null without a container); the setters copy the values in.
    TIBServerOptions* IBServerOptions() const;
    void setIBServerOptions(const TIBServerOptions& Value);
    TASAServerOptions* ASAServerOptions() const;
    void setASAServerOptions(const TASAServerOptions& Value);
    TASEServerOptions* ASEServerOptions() const;
    void setASEServerOptions(const TASEServerOptions& Value);
    TMySQLServerOptions* MySQLServerOptions() const;
    void setMySQLServerOptions(const TMySQLServerOptions& Value);
    TMSSQLServerOptions* MSSQLServerOptions() const;
    void setMSSQLServerOptions(const TMSSQLServerOptions& Value);
    TOracleServerOptions* OracleServerOptions() const;
    void setOracleServerOptions(const TOracleServerOptions& Value);
    TDB2ServerOptions* DB2ServerOptions() const;
    void setDB2ServerOptions(const TDB2ServerOptions& Value);
    TPGSQLServerOptions* PGSQLServerOptions() const;
    void setPGSQLServerOptions(const TPGSQLServerOptions& Value);

    /// Empties the container (objects released) and db_prefix; the options survive except what
    /// the container's Clear resets.
    virtual void Clear();

protected:
    /// Made and owned by the concrete structure.
    std::unique_ptr<TCustomObjs> fObjs;

private:
    friend class TCustomExtract;
    QPointer<TCustomExtract> fExtractor;
    QString fdb_prefix;
};

// =============================================================================================
/// The base of every extractor: progress, log and error events, the include and exclude name
/// masks, the message manager of the last extraction, and the rules that decide whether an object
/// is taken into the schema. Reading a schema is ExtractDatabase of a descendant.
class TCustomExtract : public QObject {
public:
    explicit TCustomExtract(QObject* aOwner = nullptr);
    /// Unbinds from its structure.
    ~TCustomExtract() override;

    const TProgressUpdateEvent& OnProgressUpdate() const { return fOnProgressUpdate; }
    const TErrorMessageEvent& OnErrorMessage() const { return fOnErrorMessage; }
    const TLogNextLineEvent& OnLogNextLine() const { return fOnLogNextLine; }
    TProgressUpdateExEvent OnProgressUpdateEx;
    TLogNextLineEvent OnDebugMessage;
    TAcceptObjEvent OnAcceptObj;
    TAccept_ObjEvent OnAccept_Obj;

    TCmpObjSetType ExtractObjects() const { return GetExtractObjects(); }
    void setExtractObjects(TCmpObjSetType Value) { fExtractObjects = Value; }
    TDatabaseType DatabaseType() const { return fDatabaseType; }
    bool ShowFullLog() const { return fShowFullLog; }
    void setShowFullLog(bool Value) { fShowFullLog = Value; }
    TCustomDBStructure* DBStructure() const { return fStructure.data(); }
    const QStringList& IncludeObjsNames() const { return fInclObjsNames; }
    /// Takes the given masks, with blanks around the whole list removed.
    void setIncludeObjsNames(const QStringList& Value);
    const QStringList& ExcludeObjsNames() const { return fExclObjsNames; }
    void setExcludeObjsNames(const QStringList& Value);
    /// What an extraction reports to beside the events (not owned; null: nothing): the fallback
    /// box of an unassigned error event, keeping the window alive and the request to stop.
    plat::Feedback* feedback() const { return fFeedback; }
    void setFeedback(plat::Feedback* Value) { fFeedback = Value; }

    // --- Virtual slots, in slot order
    virtual void setOnProgressUpdate(TProgressUpdateEvent Value) { fOnProgressUpdate = std::move(Value); }
    virtual void setOnErrorMessage(TErrorMessageEvent Value) { fOnErrorMessage = std::move(Value); }
    virtual void setOnLogNextLine(TLogNextLineEvent Value) { fOnLogNextLine = std::move(Value); }
    /// Binds the extractor to a structure: it becomes the structure's extractor and its accept
    /// test the container's OnAccept_Obj; a structure bound before is released when it was bound
    /// to this extractor.
    virtual void setDBStructure(TCustomDBStructure* Value);
    virtual TCmpObjSetType GetExtractObjects() const { return fExtractObjects; }
    virtual void DoProgressUpdate(int Value, int MaxValue);
    virtual void DoProgressUpdateEx(bool Detailed, const QString& aText, int Value, int MaxValue);
    virtual TMsgManager& MsgManager() { return fMsgMngr; }
    virtual void DoDebugMessage(const QString& aText);
    virtual void DoLogLine(const QString& aText);
    /// Logs the structure's "Server Version (user defined): " line when there is one.
    virtual void LogDefinedSQLVersion();
    /// Fires OnErrorMessage (or shows the text in a plain message box through feedback()) and
    /// records an error.
    virtual void DoErrorMessage(const QString& aText);
    /// The base clears the messages and reads nothing (false).
    virtual bool ExtractDatabase();

    /// Files an object into the structure's container when its name and kind are accepted (an
    /// index or a constraint by its table's, AcceptObjByKind); otherwise, or without a structure,
    /// releases it. Returns the filed object or null.
    TDbObj* AddObj(std::unique_ptr<TDbObj> aObj);
    /// Not excluded by a mask and included (no include masks, or one matches); with a db_prefix,
    /// tables, procedures, functions, exceptions, domains, views, generators and events must start
    /// with it; OnAcceptObj has the last word.
    bool AcceptObjName(const QString& aName, TDbObject aKind);
    bool IsExcluded(const QString& aName) const;
    bool IsIncluded(const QString& aName) const;
    /// Matches a name against a mask (case-sensitive, "*" counts as "%"): "ABC%" matches names
    /// starting with ABC, "%ABC" names ending with it; every other mask matches nothing.
    static bool MatchObjMask(const QString& aName, const QString& aMask);
    /// The container's OnAccept_Obj while this extractor is bound: AcceptObjByKind.
    void StructureAcceptObj(QObject* Sender, TDbObj* aObj, bool& Accept);

protected:
    TProgressUpdateEvent fOnProgressUpdate;
    TLogNextLineEvent fOnLogNextLine;
    TErrorMessageEvent fOnErrorMessage;
    int fProgressMaxValue = 0;
    int fProgressValue = 0;
    bool fShowFullLog = true;
    QPointer<TCustomDBStructure> fStructure;
    TDatabaseType fDatabaseType = dbAbstract;
    TCmpObjSetType fExtractObjects = kAllCmpObjTypes;
    TMsgManager fMsgMngr;
    QStringList fInclObjsNames;
    QStringList fExclObjsNames;
    plat::Feedback* fFeedback = nullptr;

private:
    friend class TCustomDBStructure;
    void unbindStructure();
};

/// The extractor-side accept test: the extractor's OnAccept_Obj alone decides when assigned;
/// otherwise its name filter with the kind of the object's class (an index or constraint asks with
/// its table's name as a table).
bool AcceptObjByKind(TCustomExtract* aExtractor, TDbObj* aObj);

// =============================================================================================
/// One line of the comparer's warning list: the text and the statement it is about.
struct TWarningLine {
    QString Text;
    /// The statement the warning is about (not owned; owned by the executor and valid until the
    /// executor is cleared), or null.
    TStatement* Statement = nullptr;
};

/// The comparison driver's base: the two structures it compares, the executor the compare steps
/// write to, the kinds to compare, the compare options, the warning list the steps append to and
/// the events it reports through. The extraction and comparison runs are its descendant's.
///
/// The compare steps reach everything through it: MObjs() and TObjs() (the master's and the
/// target's container), SQLExec(), WrnScript(), CompareObjects() and the options.
class TCustomDBComparer : public QObject {
public:
    explicit TCustomDBComparer(QObject* aOwner = nullptr);
    ~TCustomDBComparer() override;

    TLogNextLineEvent OnLogNextLine;
    /// Not fired by the driver itself; handed to an executor it makes.
    TProgressUpdateEvent OnProgressUpdate;
    TErrorMessageEvent OnErrorMessage;
    /// What a comparison reports to beside the events (not owned; null: nothing): the fallback
    /// box of an unassigned error event, the boxes and the trace of the compare steps; handed to
    /// an executor it makes.
    plat::Feedback* feedback() const { return fFeedback; }
    void setFeedback(plat::Feedback* Value) { fFeedback = Value; }

    TCmpObjSetType CompareObjects() const { return fCompareObjects; }
    void setCompareObjects(TCmpObjSetType Value) { fCompareObjects = Value; }
    /// The structures compared (not owned; cleared when they are destroyed).
    TCustomDBStructure* DBStructureMaster() const { return fDBMaster.data(); }
    TCustomDBStructure* DBStructureTarget() const { return fDBTarget.data(); }
    /// Stores the structure, gives its container the master (target) role and its extractor the
    /// comparer's ShowFullLog, and links the two containers when both structures are set. A
    /// structure replaced by another loses its link to the other schema.
    void setDBStructureMaster(TCustomDBStructure* Value);
    void setDBStructureTarget(TCustomDBStructure* Value);
    /// The extractors (not owned; cleared when they are destroyed).
    TCustomExtract* ExtractorMaster() const { return fExtractorMaster.data(); }
    void setExtractorMaster(TCustomExtract* Value) { fExtractorMaster = Value; }
    TCustomExtract* ExtractorTarget() const { return fExtractorTarget.data(); }
    void setExtractorTarget(TCustomExtract* Value) { fExtractorTarget = Value; }
    /// The assigned executor, else the one the comparer made itself (null until one is made).
    TCustomSQLExec* SQLExec() const;
    void setSQLExec(TCustomSQLExec* Value) { fSQLExec = Value; }
    bool ShowFullLog() const { return fShowFullLog; }
    /// Also sets the flag of the structures' extractors.
    void setShowFullLog(bool Value);
    /// The warnings of the last comparison; they never enter the script.
    QList<TWarningLine>& WrnScript() { return fWrnScript; }
    const QList<TWarningLine>& WrnScript() const { return fWrnScript; }
    /// A copy of the target's connection options.
    TConnectionOptions& ConnectionOptions() { return fConnectionOptions; }
    TIBCompareOptions& IBCompareOptions() { return fIBCompareOptions; }
    const TIBCompareOptions& IBCompareOptions() const { return fIBCompareOptions; }
    void setIBCompareOptions(const TIBCompareOptions& Value) { fIBCompareOptions.Assign(Value); }
    TMSSQLCompareOptions& MSSQLCompareOptions() { return fMSSQLCompareOptions; }
    TMySQLCompareOptions& MySQLCompareOptions() { return fMySQLCompareOptions; }
    TASACompareOptions& ASACompareOptions() { return fASACompareOptions; }
    TASECompareOptions& ASECompareOptions() { return fASECompareOptions; }
    TOracleCompareOptions& OracleCompareOptions() { return fOracleCompareOptions; }
    TPGSQLCompareOptions& PGSQLCompareOptions() { return fPGSQLCompareOptions; }
    TDB2CompareOptions& DB2CompareOptions() { return fDB2CompareOptions; }
    /// Gates that event handlers may clear to skip a part of a run.
    bool AllowExtractMaster = true;
    bool AllowExtractTarget = true;
    bool AllowCompare = true;
    /// Stored only.
    TdbcEncode Encode = encDefault;

    /// The master's container, null while no master structure is assigned.
    TCustomObjs* MObjs() const;
    /// The target's container, null while no target structure is assigned.
    TCustomObjs* TObjs() const;

    /// The name quoted for the target's server kind, server version and SQL dialect; unchanged
    /// without a target.
    QString QuoteIdent(const QString& Ident) const;
    /// Fires OnLogNextLine with the comparer as Sender.
    void DoLogNextLine(const QString& aText);
    /// Fires OnErrorMessage with the comparer as Sender, or shows the text in a plain message box
    /// (through feedback()).
    void DoErrorMessage(const QString& aText);

    /// Appends a warning about a statement (or about nothing) to WrnScript.
    void addWarning(const QString& aText, TStatement* aStatement = nullptr);
    /// A change that only a write to the system tables could make, on a server that refuses such
    /// writes (Firebird 3.0 and later): the script gets a comment saying what stays unchanged, and
    /// WrnScript the warning, about that comment. Returns the comment statement (null when the
    /// executor keeps no comments).
    TStatement* addSystemTableWarning(const QString& aWarning);

    // --- Virtual slots, in slot order
    /// The base reads nothing (false).
    virtual bool ExtractDatabases() { return false; }
    /// The base compares nothing.
    virtual void CompareDatabases() {}
    /// CompareDatabases when ExtractDatabases succeeds.
    virtual void ExtractAndCompareDatabases();

protected:
    /// The executor the comparer makes when none is assigned; owned.
    std::unique_ptr<TCustomSQLExec> fInternalSQLExec;

private:
    /// Gives both containers their roles and links them to each other when both are set.
    void LinkStructures();
    void setStructure(QPointer<TCustomDBStructure>& aSlot, TCustomDBStructure* Value, TCompareRoleType aRole);

    QPointer<TCustomSQLExec> fSQLExec;
    TCmpObjSetType fCompareObjects = kAllCmpObjTypes;
    QPointer<TCustomDBStructure> fDBMaster;
    QPointer<TCustomDBStructure> fDBTarget;
    bool fShowFullLog = true;
    QList<TWarningLine> fWrnScript;
    TConnectionOptions fConnectionOptions;
    TIBCompareOptions fIBCompareOptions;
    TMSSQLCompareOptions fMSSQLCompareOptions;
    TMySQLCompareOptions fMySQLCompareOptions;
    TASACompareOptions fASACompareOptions;
    TASECompareOptions fASECompareOptions;
    TOracleCompareOptions fOracleCompareOptions;
    TPGSQLCompareOptions fPGSQLCompareOptions;
    TDB2CompareOptions fDB2CompareOptions;
    QPointer<TCustomExtract> fExtractorMaster;
    QPointer<TCustomExtract> fExtractorTarget;
    plat::Feedback* fFeedback = nullptr;
};

} // namespace dravik
