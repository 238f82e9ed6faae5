// The schema container of the comparer's model: one schema's objects in a sorted list per kind,
// with the options, the role and the dependency links that the kinds share. A new kind gets its
// list here.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

#include "src/common/dbcClasses.h"
#include "src/common/dbcClassesFwd.h"
#include "src/common/dbcDBOptions.h"
#include "src/common/dbcTypes.h"
#include "src/common/object_lists.h"

namespace plat {
class Feedback;
}

namespace dravik {

// =============================================================================================
/// One schema, master or target: the objects in 28 sorted kind lists (owned), one option object
/// per server kind, the database kind, the role in a comparison, the linked container of the
/// other schema and the statement store its objects' DDL goes to.
///
/// Kind lists keep the first object of a key and compare keys with the suite's en-US collation,
/// case-sensitively (case-insensitively for Sybase and MSSQL schemas).
class TCustomObjs : public QObject {
public:
    TCustomObjs();
    ~TCustomObjs() override;

    TConnectionOptions& ConnectionOptions() { return fConnectionOptions; }
    const TConnectionOptions& ConnectionOptions() const { return fConnectionOptions; }
    TIBServerOptions& IBServerOptions() { return fIBServerOptions; }
    const TIBServerOptions& IBServerOptions() const { return fIBServerOptions; }
    TMSSQLServerOptions& MSSQLServerOptions() { return fMSSQLServerOptions; }
    const TMSSQLServerOptions& MSSQLServerOptions() const { return fMSSQLServerOptions; }
    TMySQLServerOptions& MySQLServerOptions() { return fMySQLServerOptions; }
    TASAServerOptions& ASAServerOptions() { return fASAServerOptions; }
    TASEServerOptions& ASEServerOptions() { return fASEServerOptions; }
    TOracleServerOptions& OracleServerOptions() { return fOracleServerOptions; }
    TPGSQLServerOptions& PGSQLServerOptions() { return fPGSQLServerOptions; }
    TDB2ServerOptions& DB2ServerOptions() { return fDB2ServerOptions; }

    TDatabaseType DatabaseType() const { return fDatabaseType; }
    void setDatabaseType(TDatabaseType Value) { WriteDatabaseType(Value); }
    /// Stores the kind and sets the case rule of 23 kind lists: case-insensitive for Sybase ASA,
    /// MSSQL and Sybase ASE, case-sensitive for every other kind.
    void WriteDatabaseType(TDatabaseType Value);
    TCompareRoleType CompareRole() const { return fCompareRole; }
    void setCompareRole(TCompareRoleType Value) { fCompareRole = Value; }
    QString TermString() const { return fTermString; }
    void setTermString(const QString& Value) { fTermString = Value; }
    /// The structure component that owns the container (not owned), or null.
    TCustomDBStructure* DBStructure() const { return fDBStructure; }
    void setDBStructure(TCustomDBStructure* Value) { fDBStructure = Value; }
    TCmpObjSetType CompareObjects() const { return fCompareObjects; }
    void setCompareObjects(TCmpObjSetType Value) { fCompareObjects = Value; }
    /// The statement store (not owned), or null.
    TCustomSQLExec* SQLExec() const { return fSQLExec.data(); }
    void setSQLExec(TCustomSQLExec* Value) { fSQLExec = Value; }
    bool GenTargetDef() const { return fGenTargetDef; }
    void setGenTargetDef(bool Value) { fGenTargetDef = Value; }
    TIdentQuoteType IdentQuote() const { return fIdentQuote; }
    void setIdentQuote(TIdentQuoteType Value) { fIdentQuote = Value; }
    /// The container of the other schema of a comparison (not owned), or null until the comparer
    /// links the pair.
    TCustomObjs* LinkedObjs() const { return fLinkedObjs.data(); }
    void setLinkedObjs(TCustomObjs* Value) { fLinkedObjs = Value; }

    /// This container when it has the master role, otherwise the linked one (may be null).
    TCustomObjs* ObjsMaster() const;
    /// This container when it has the target role, otherwise the linked one (may be null).
    TCustomObjs* ObjsTarget() const;
    QString db_prefix() const;
    /// "Server Version (user defined): " + the display name of the configured version; empty when
    /// the kind has no versions.
    QString DefinedSQLVersion() const;
    /// The CONNECT statement of an InterBase/Firebird schema (holds the password; for execution).
    QString DbConnectStr() const;
    /// The on-disk major version of the target schema's database, 0 when unknown.
    int ODSMajorVersionOfTarget() const;

    TLogNextLineEvent OnLogNextLine;
    /// Last word on whether an object is filed; binding an extractor installs its test here.
    TAccept_ObjEvent OnAccept_Obj;

    // --- The kind lists, in this order
    KindList<TSchData> Sch;
    KindList<TDmnData> Dmn;
    KindList<TUdfData> Udf;
    KindList<TTrgData> Trg;
    KindList<TPrcData> Prc;
    KindList<TTblData> Tbl;
    KindList<TExcData> Exc;
    KindList<TGnrData> Gnr;
    KindList<TIdxData> Idx;
    KindList<TViwData> Viw;
    KindList<TRolData> Rol;
    KindList<TGntData> Gnt;
    KindList<TCtrData> Ctr;
    KindList<TCtrData> Prk;
    KindList<TCtrData> Frk;
    KindList<TCtrData> Unq;
    KindList<TCtrData> Chk;
    KindList<TCtrData> Ref;
    KindList<TCtrData> Cdf;
    KindList<TRulData> Rul;
    KindList<TDefData> Def;
    KindList<TPkgData> Pkg;
    KindList<TPblData> Pbl;
    KindList<TOprData> Opr;
    KindList<TOpcData> Opc;
    KindList<TCnvData> Cnv;
    KindList<TEvtData> Evt;
    KindList<TCltData> Clt;
    /// Output buffer of the script export.
    QStringList MetaData;
    QString CurrentSchema;
    QString CurrentSchemaPath;
    QString DBDescription;
    TExtractFromType ExtractFrom = efUnknown;

    // --- Virtual slots
    /// Releases every object, empties the lists and the export buffer, clears the database facts
    /// and resets the terminator; role, linked container, kind and options stay.
    virtual void Clear();
    virtual void SetSourceDefinition() {}
    virtual void ExtractMetadata() {}
    virtual void ExtractMetadata(QStringList& /*Script*/) {}

    /// Files an object into the list of its class under its key and returns it, or returns null
    /// when it is refused: the accept test, an "IBE$" name while IgnoreIBEObjects is on, a class
    /// without a kind list (reported to the structure's extractor as "Unknown DbObject to add
    /// (<class>)"), or a key already filed (the first object stays; a warning is recorded). On
    /// success aObj is empty; a refused object is released when FreeNotAdded, else left in aObj.
    TDbObj* AddObj(std::unique_ptr<TDbObj>& aObj, bool FreeNotAdded = true);
    /// As AddObj, releasing a refused object; returns the filed object typed, or null.
    template <class T> T* AddObj(std::unique_ptr<T>&& aObj) {
        std::unique_ptr<TDbObj> obj(std::move(aObj));
        return static_cast<T*>(AddObj(obj, true));
    }
    /// Records that d1Obj uses d2Obj, through the column FldName when given: the link moves to the
    /// column of a table or view (a table that uses a constraint or domain through a column also
    /// gets a table-level link). A column name that cannot be resolved records no link (and logs a
    /// warning); an existing equal link is not made twice; null objects do nothing.
    void LinkDepend(TDbObj* d1Obj, TDbObj* d2Obj, const QString& FldName = {}, int aPosX = 0, int aPosY = 0);
    /// Removes and releases every dependency entry that points at aObj.
    void RemoveDepend(const TDbObj* aObj);
    /// Files a grant, or merges it into an equal grant of the list: returns gntData when filed
    /// (gntData is then empty), null when merged or refused (the caller still owns gntData).
    TGntData* AddGrant(std::unique_ptr<TGntData>& gntData);
    /// Re-keys every grant by its current ObjKeyDef and sorts the list again.
    void SortGrants();
    /// Raises OnLogNextLine, else the extractor's, else the store's, with the container as Sender.
    void DoLogNextLine(const QString& aText);
    /// The feedback of the structure's extractor, else the store's (null without either).
    plat::Feedback* feedback() const;

protected:
    /// The accept test: the extractor's name filter, then OnAccept_Obj.
    bool IsObjAccepted(TDbObj* aObj);
    /// Records a warning: a log line and, when the structure has an extractor, a warning entry in
    /// its message manager.
    void doWarning(const QString& aText, const TDbObj* aObj);

private:
    /// The kind list of the object's class, or null for a class without one.
    KindListBase* listFor(const TDbObj* aObj);
    void addDependPair(TDbObj* d1Obj, TDbObj* d2Obj, int aPosX, int aPosY);

    TCustomDBStructure* fDBStructure = nullptr;
    QPointer<TCustomObjs> fLinkedObjs;
    QString fTermString;
    TCmpObjSetType fCompareObjects = kAllCmpObjTypes;
    TConnectionOptions fConnectionOptions;
    TIBServerOptions fIBServerOptions;
    TMSSQLServerOptions fMSSQLServerOptions;
    TMySQLServerOptions fMySQLServerOptions;
    TASAServerOptions fASAServerOptions;
    TASEServerOptions fASEServerOptions;
    TOracleServerOptions fOracleServerOptions;
    TPGSQLServerOptions fPGSQLServerOptions;
    TDB2ServerOptions fDB2ServerOptions;
    TDatabaseType fDatabaseType = dbAbstract;
    TCompareRoleType fCompareRole = crUnknownRole;
    QPointer<TCustomSQLExec> fSQLExec;
    TIdentQuoteType fIdentQuote = iqAutoQuote;
    bool fGenTargetDef = false;
};

} // namespace dravik
