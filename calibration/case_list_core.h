// The case lists of the single-panel tools without widgets: what tells one tool's case table from
// another's, the statements of the list and the case, and the new, clone and delete commands.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace plat::db {
class Database;
class Query;
class Transaction;
class UpdateSql;
} // namespace plat::db

namespace kelb {

struct ExportTable;
struct KelbGlobals;

/// The refusal of a tool's calculation for a panel whose depth is 0 or negative, where the
/// width-to-depth ratio has no value; logged and shown, nothing is written.
inline constexpr char kMsgPanelDepth[] = "Calculations can not be performed for a panel depth of 0 or less";

/// One tool's case table and the words its case list shows. Every column of the table begins with
/// `prefix` and "_"; the common columns are the key (`_ID`), the project (`_PR_ID`), `_CODE`,
/// `_DESCR`, `_COMMENT`, `_UNITS`, `_DATE_CREATED`, `_DATE_MODIFIED_LAST` and `_ACTIVE_OPT`.
struct CaseListDefinition {
    QString table;           ///< "PROF_FUNCTION"
    QString prefix;          ///< "PF"
    QString codePrefix;      ///< the code of new cases: prefix and two digits ("Prof01")
    QString copyProcedure;   ///< COPY_PROFILE: a copy of the case in its project
    QString deleteProcedure; ///< DELETE_PROF_PANEL: the case with its results
    QString subject;         ///< the word of the standard messages ("Panel", "Case")

    // --- component names
    QString detailName;       ///< the case dataset ("QPF")
    QString updateName;       ///< its update object ("IBUPF")
    QString countLabelName;   ///< the count label of the list ("lblCountPF")
    QString copyButtonName;   ///< "btnCopyPanel"
    QString deleteButtonName; ///< "btnDelCase"

    // --- captions and messages
    QString caption;        ///< the form's caption before " for project: <code>"
    QString addCaption;     ///< "Add Panel"
    QString copyCaption;    ///< "Clone Current Panel"
    QString deleteCaption;  ///< "Delete Panel and Results"
    QString activeCaption;  ///< "Active Panel"
    QString listCaption;    ///< "Panel Code"
    QString summaryCaption; ///< "Panel Summary"
    QString deleteQuestion; ///< asked before a delete
    QString copiedMessage;  ///< shown after a clone
    bool copiedLogged = false;
    QString deletedMessage; ///< shown after a delete
    bool deletedLogged = false;
    int helpContext = 0; ///< the help page F1 shows

    /// The column prefix + "_" + \p suffix ("PF_CODE" for "CODE").
    QString column(const QString& suffix) const { return prefix + QLatin1Char('_') + suffix; }
    /// The key column ("PF_ID").
    QString key() const { return column(QStringLiteral("ID")); }
};

/// The case-list definitions of the tools.
CaseListDefinition ProfileFunctionCases();
CaseListDefinition SuperCritSFCases();
CaseListDefinition EdgeEffectCases();
/// The drillholes of the percent-hardrock tool (DRILLHOLES), for its form.
CaseListDefinition DrillholeCases();

/// The statements of a case list's datasets.
struct CaseListSql {
    /// Every column of the cases of project :PR_ID by code; with \p filtered only the codes whose
    /// upper case holds the search text (the bound like-pattern :PATTERN, see caseSearchPattern).
    static QString QDD_Grid(const CaseListDefinition& def, bool filtered);
    /// The case whose key equals the list's current key (the parameter named like the key column,
    /// filled from the list as its detail).
    static QString detail(const CaseListDefinition& def);
    /// Every column of project :PR_ID.
    static QString QPR();
};

/// The like-pattern of the search text: its upper case with "%" on both ends.
QString caseSearchPattern(const QString& text);

/// Fills \p update for the case dataset: it modifies the \p writable columns and deletes the case by
/// its old key, and reads the posted case back by key. Inserting is not allowed (new cases come
/// from insertNewCase).
void setCaseUpdateSql(plat::db::UpdateSql& update, const CaseListDefinition& def,
                      const QStringList& writable);

/// Inserts a new active case with \p code, the description "<code> Description", project
/// \p projectId and unit system \p units in \p transaction, reads its key back by code and project
/// and commits; a failure rolls back and rethrows, so no half-made case stays. Answers the key.
/// \throws plat::DbError.
int insertNewCase(plat::db::Transaction& transaction, const CaseListDefinition& def, const QString& code,
                  int projectId, int units);
/// Runs the clone procedure for the case \p key (code \p code, the name messages use) in one
/// command transaction of its own on \p db, with the case's row locked, and commits; a failure rolls
/// everything back. A case another user changed, holds or deleted meanwhile ends it with the lost
/// race "<subject> <code> could not be copied because another user changed it at the same time.
/// Nothing was stored." and the engine's text on its own line.
/// \throws plat::db::ConcurrentChangeError for a lost race, plat::DbError from the engine.
void cloneCase(plat::db::Database& db, const CaseListDefinition& def, int key, const QString& code);
/// The same for the delete procedure: the case with its results ("... could not be deleted ...").
void deleteCase(plat::db::Database& db, const CaseListDefinition& def, int key, const QString& code);

/// One column of an export: a dataset field and its header.
struct ExportColumn {
    QString field;
    QString caption;
};
/// The table an export of \p dataset writes: the captions, then the value of each field of every row
/// (all rows are fetched first). A field the dataset lacks gives empty cells.
ExportTable datasetTable(plat::db::Query& dataset, const std::vector<ExportColumn>& columns);

/// The file an export writes when the user chose \p chosen in the save dialog: the chosen name with
/// its final extension replaced by ".xlsx" (appended when there is none), as workbooks are what
/// the tools export.
QString caseExportFileName(const QString& chosen);

/// The length suffix of unit system \p units, entry 0 of the program's unit captions (" (ft)" or
/// " (m)"). \throws plat::Error "Range check error" for a unit system other than 0 and 1.
QString CaseLengthSuffix(const KelbGlobals& globals, int units);

} // namespace kelb
