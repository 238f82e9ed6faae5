// The extractor that reads the schema of a live InterBase/Firebird database from its system tables
// into a schema container.
#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "src/common/dbcClasses.h"
#include "src/common/dbcDBEngine.h"

namespace dravik {

class TIBDBExtract;

/// What the last stage of a database extraction needs of a body parser: it reads the source texts
/// the schema's objects hold (routine, trigger and view bodies, index and column expressions,
/// check conditions, a domain's check and default) and records what they use as dependency links
/// of the schema (TCustomObjs::LinkDepend).
class ExtractBodyParser {
public:
    virtual ~ExtractBodyParser() = default;
    /// Reads the text stored in aObj and links what it uses; an object of a kind without a text
    /// is reported by the parser as an error.
    virtual void ParseObjBody(TDbObj* aObj) = 0;
    /// Builds the links that need the whole schema, once after the last text.
    virtual void Link_Depend() = 0;
    /// The parser's messages; the extractor copies them into its own after the stage.
    virtual const TMsgManager& MsgManager() const = 0;
};

/// Makes the body parser of one extraction. The factory gives the parser the extractor's schema
/// (DBStructure()), the schema's server options, the extractor's OnErrorMessage and OnLogNextLine
/// handlers, and switches its own progress reports off.
using ExtractBodyParserFactory = std::function<std::unique_ptr<ExtractBodyParser>(TIBDBExtract& aExtractor)>;

/// What the feature probe found on the server: each flag says that a system table or column
/// exists, and selects the queries and columns the stages read.
struct TIBServerFeatures {
    bool fRdbRoles = false;
    bool fRdbFldPrecision = false;
    bool fRdbUdfPrecision = false;
    /// Never probed; always false.
    bool fRdbPrcPrecision = false;
    bool fRdbGnrDescription = false;
    bool fRdbRolDescription = false;
    bool fRdbRolSysFlag = false;
    bool fRdbRelationType = false;
    bool fRdbUpdateRule = false;
    bool fRdbDeleteRule = false;
    bool fRdbProcParamParameterMechanism = false;
    bool fRdbProcParamDefaultSource = false;
    bool fRdbProcParamCollationID = false;
    bool fRdbProcParamNullFlag = false;
    bool fRdbRelFldGeneratorName = false;
    bool fRdbRelFldIdentityType = false;
    bool fRdbParamTableColumn = false;
    bool fRdbGeneratorIncrement = false;
    bool fRdbFunctionSource = false;
    bool fRdbFuncArgName = false;
    bool fRdbFuncArgDesc = false;
    bool fRdbPackages = false;
    bool fRdbProcPackageName = false;
    bool fRdbBaseCollationName = false;
    bool fRdbFuncOwnerName = false;
};

/// Reads a database's schema through a connection of the connection layer into the linked
/// structure: collations, functions, domains, tables with their columns, views, generators,
/// procedures, packages, triggers, indices, exceptions, unique, primary and foreign keys, checks,
/// roles and grants, then the dependency links. All reads run in the connection's one snapshot
/// transaction, so the schema is read as it stood at one moment; the detail rows of all objects of
/// a kind (columns, parameters, index segments ...) come from one query each.
///
/// A partial schema is a failure: ExtractDatabase answers true only when every stage read its
/// objects completely; when it answers false the structure holds no objects, and MsgManager()
/// holds the errors (the server's message for a lost or refused connection).
///
/// The connection and the structure are not owned (both are forgotten when they are destroyed).
/// GUI thread only: after each object the extraction lets the feedback keep the window alive
/// (ProcessDbcMessages) and stops when the feedback has been cancelled (AbortRequested).
class TIBDBExtract : public TCustomExtract {
public:
    explicit TIBDBExtract(QObject* aOwner = nullptr);
    ~TIBDBExtract() override;

    TDBCCustomConnection* DBCConnection() const { return fConnection.data(); }
    void setDBCConnection(TDBCCustomConnection* Value) { fConnection = Value; }

    /// The flags of the last feature probe.
    const TIBServerFeatures& Features() const { return fFeatures; }

    /// Fills the linked structure from the linked connection's database: connects (whatever the
    /// connection's state before), probes the server, runs the stages, disconnects. True when the
    /// whole schema was read: no stage failed, no error was reported on the way and the feedback
    /// was not cancelled. The body parser's messages join MsgManager() afterwards and leave the result.
    bool ExtractDatabase() override;

    /// The parser the last stage hands the schema's texts to, for every extractor of the process;
    /// without one the links come from what the system tables record alone. GUI thread only.
    static void setBodyParserFactory(ExtractBodyParserFactory aFactory);
    static const ExtractBodyParserFactory& bodyParserFactory();

    /// The kind of a server object type code (RDB$USER_TYPE, RDB$OBJECT_TYPE).
    static TDbObject DbObjectFromIBType(int aType);
    /// The privilege of the first letter of RDB$PRIVILEGE (S, I, U, D, X, R, G); empty for any
    /// other letter (M, a role membership).
    static TGrantPrivilegeSet PrivilegeFromChar(QChar aChar);
    /// A default source as the system tables hold it, cleaned: block comments outside quoted runs
    /// removed, a leading DEFAULT keyword or "=" removed, blanks trimmed.
    static QString CleanDefaultSource(const QString& aSource);

private:
    struct Run;

    void ReadServerFeatures(Run& r);
    void RunExtractStages(Run& r);
    void ExtractCollations(Run& r);
    void ExtractFunctions(Run& r);
    void ExtractDomains(Run& r);
    void ExtractTables(Run& r);
    void ExtractViews(Run& r);
    void ExtractGenerators(Run& r);
    void ExtractProcedures(Run& r);
    void ExtractPackages(Run& r);
    void ExtractTriggers(Run& r);
    void ExtractIndices(Run& r);
    void ExtractExceptions(Run& r);
    void ExtractUniques(Run& r);
    void ExtractPrimaryKeys(Run& r);
    void ExtractForeignKeys(Run& r);
    void ExtractChecks(Run& r);
    void ExtractRoles(Run& r);
    void ExtractGrants(Run& r);
    void ReadGrants(Run& r, const QString& aSQL);
    void ParseBodies(Run& r);
    void LinkRecordedDependencies(Run& r);

    /// Copies the connection's options, facts, character set, dialect and reported server version
    /// into the container.
    void CopyConnectionFacts();
    /// "---" + aText when ShowFullLog.
    void logObject(const QString& aText);
    /// Lets the application process pending messages; true when the feedback was cancelled.
    bool objectDone(Run& r);
    /// Runs the count query q holds and announces a detailed stage of that many objects under
    /// aCaption; the count.
    int countObjects(TDBCQuery& q, const QString& aCaption);
    /// One more object of a counted stage read; reported under aCaption to a detailed listener.
    void objectCounted(int& aRead, int aCount, const QString& aCaption);
    /// Logs aName and files aObj unless the name masks refuse aName for aKind.
    template <class T>
    void fileNamed(Run& r, std::unique_ptr<T>&& aObj, const QString& aName, TDbObject aKind);
    /// Whether the name masks take an index, key or check: by its table's name, whatever its own
    /// (AcceptObjByKind), so a masked schema holds every index and constraint of the tables it
    /// keeps and none of a table it drops.
    bool acceptWithTable(TDbObj& aObj);
    /// Calls aEach on each row of the open query q, letting the application breathe after each
    /// (objectDone) and ending early when the feedback was cancelled; then closes q and empties its text.
    template <class Each> void eachRow(Run& r, TDBCQuery& q, Each aEach);

    QPointer<TDBCCustomConnection> fConnection;
    /// The shared query of the current extraction; exists only while ExtractDatabase runs.
    std::unique_ptr<TDBCQuery> fQ;
    TIBServerFeatures fFeatures;
};

} // namespace dravik
