// The schema comparison driver: two extracted schemas paired by name and compared in one fixed
// order of steps into one update script; and the update run that extracts, compares and executes.
#pragma once

#include <QString>
#include <functional>

#include "src/common/dbcClasses.h"
#include "src/common/dbcDBEngine.h"
#include "src/common/preset_rows.h"

namespace dravik {

/// Turns a master schema (the schema the database should have) and a target schema (the one it
/// has) into an update script: pairs their objects by key, then runs the compare step of every
/// object kind in a fixed order; each step adds its statements to the executor (SQLExec, or an
/// executor of its own when none is assigned).
///
/// A master that holds no table is empty or could not be read: the comparer refuses to compare
/// it (an error, an empty executor), so that no object of the target is dropped for its sake.
///
/// The compare steps change the two schemas as they write (created flags, emptied bodies): a
/// schema is compared once after it was extracted. GUI thread only.
class TDBComparer : public TCustomDBComparer {
public:
    explicit TDBComparer(QObject* aOwner = nullptr);
    ~TDBComparer() override;

    /// The component's name, used in error texts.
    QString Name() const { return objectName(); }
    /// The extraction messages, and the comparer's own refusals.
    TMsgManager& MsgManager() { return fMsgMngr; }
    const TMsgManager& MsgManager() const { return fMsgMngr; }

    TNotifyEvent OnBeforeExtract;
    TNotifyEvent OnAfterExtract;
    TNotifyEvent OnBeforeExtractTarget;
    TNotifyEvent OnAfterExtractTarget;
    TNotifyEvent OnBeforeExtractMaster;
    TNotifyEvent OnAfterExtractMaster;
    TNotifyEvent OnBeforeCompare;
    TNotifyEvent OnAfterCompare;

    /// Extracts the target, then (when that succeeded) the master through ExtractorTarget and
    /// ExtractorMaster; true when neither reported an error. An error clears AllowCompare.
    bool ExtractDatabases() override;
    /// The comparison run: pairs the schemas and runs the fixed steps into the executor, which
    /// it clears first. Does nothing while AllowCompare is off.
    /// \throws what a compare step throws (other than the first view pass); the statements
    /// written so far stay in the executor.
    void CompareDatabases() override;
    /// The script header: database facts, character set, dialect, CONNECT, SET AUTODDL.
    virtual void AddScriptHeader();

    // --- Parts of a run
    /// Step 1: pairs the objects of the two schemas, records their definitions and created flags,
    /// then fires OnBeforeCompare.
    void PairCompareObjects();
    /// Each object of one schema gets the object of the same kind and key in the other schema as
    /// its counterpart (columns of paired tables and views too), in both directions.
    void PairDatabases();
    /// A master object is created when it has a counterpart; every target object is.
    void SetCreatedFlags();
    /// Step 4: with DbCharsetCompare, the statements that give the target the master's default
    /// character set.
    void CompareDatabaseCharset();
    /// Step 78: fires OnAfterCompare.
    void FinishCompare();
    /// Rewrites the master for a target of another server kind; nothing between two Firebird
    /// schemas.
    void ConvertMasterDatabase();
    /// Fits the paired master objects to the target's server kind; nothing for Firebird.
    void AdjustMasterForTarget();

private:
    bool extractSide(TCustomExtract* aExtractor, TCustomDBStructure* aStructure, const char* aExtractorName,
                     const char* aStructureName, const TNotifyEvent& aBefore, const TNotifyEvent& aAfter);
    QString notAssigned(const char* aProperty) const;
    void runSteps();

    TMsgManager fMsgMngr;
};

/// One update of a target database to the master's schema, step by step, each step telling
/// whether it succeeded: extract the target, extract the master, compare, and run the script on
/// the target. A step runs only when every step before it succeeded, so a failed or partial
/// extraction, an empty master or a comparison that raised never leads to a statement being run.
///
/// The comparer, the two extractors (bound to the comparer's target and master structures) and
/// the executor (the comparer's SQLExec, bound to the target connection) are not owned.
class TSchemaUpdateRun {
public:
    TSchemaUpdateRun(TDBComparer& aComparer, TCustomExtract& aTargetExtractor,
                     TCustomExtract& aMasterExtractor);

    /// Reads the target's schema; false when the extraction failed or was partial.
    bool ExtractTarget();
    /// Reads the master's schema; false when the extraction failed or was partial, or when the
    /// master holds no table.
    bool ExtractMaster();
    /// Compares the two schemas into the executor, then, when both sides were read from
    /// databases, adds the rows that bring the regional presets the master ships into the target
    /// (PresetRows); false when a step raised, the comparer refused or the presets could not be
    /// read (the executor is then left without statements).
    bool Compare();
    /// True after a successful Compare when the script holds statements that change the target.
    bool NeedsUpdate() const;
    /// After a successful Compare: the differences from the master that the script only comments
    /// on because the server cannot make them safely (a shorter text, a narrower number, a write
    /// to its system tables), one text each as the script says it. The target keeps differing
    /// from the master there, also after a successful Execute.
    QStringList NotUpdated() const;
    /// Runs the script on the target in as few transactions as the server accepts (in one on
    /// Firebird 3, unless a statement needs the ones before it committed), in the script's order,
    /// stopping at the first failing statement or at a stop request (which rolls back what is not
    /// committed yet); true when every statement ran (also when there was none).
    bool Execute();
    /// The four steps in order, stopping at the first that fails; aBeforeExecute (for example a
    /// backup of the target) runs only when the script changes the target, and a false answer
    /// stops the run before anything is executed. True when every step that ran succeeded.
    bool Run(const std::function<bool()>& aBeforeExecute = {});

    /// The text of the first failure, empty while there was none.
    QString ErrorText() const { return fError; }

    /// The presets step of the last Compare.
    const PresetRows& Presets() const { return fPresets; }

private:
    bool fail(const QString& aText);
    bool comparePresets();

    TDBComparer& fComparer;
    TCustomExtract& fTargetExtractor;
    TCustomExtract& fMasterExtractor;
    PresetRows fPresets;
    bool fCompared = false;
    QString fError;
};

} // namespace dravik
