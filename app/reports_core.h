// The reports form's work without widgets: its dataset statements, new templates, and the generation of a
// report as a document, plain text or a workbook.
#pragma once

#include <QDateTime>
#include <QString>
#include <map>
#include <utility>

namespace plat::db {
class Query;
class Transaction;
class UpdateSql;
} // namespace plat::db

namespace plat::docx {
struct Document;
}

namespace plat::ui {
class DialogService;
}

namespace kelb {

class DebugLog;

/// Texts the reports form shows.
inline constexpr char kSubjectReport[] = "Report";
// No Word or Excel session runs here: the report is written as a file and then opened, so the
// boxes say that instead.
inline constexpr char kMsgWordWarning[] =
    "Warning: When creating a document report, the report is written as a Word document (.docx) and opened "
    "with the desktop's default application when it is complete. Please refrain from opening or changing "
    "the report file while the report is running as it will interfere with output generation";
inline constexpr char kMsgExcelWarning[] =
    "Warning: When creating a workbook report, the report is written as a workbook (.xlsx) and opened with "
    "the desktop's default application when it is complete. Please refrain from opening or changing the "
    "report file while the report is running as it will interfere with output generation";
inline constexpr char kMsgWordCompleted[] = "Document report completed";
inline constexpr char kMsgNotepadCompleted[] = "Notepad (ASCII) Report completed";
inline constexpr char kMsgExcelCompleted[] = "Workbook report completed";
inline constexpr char kMsgProfileScenarioMissing[] = "Profile Function Scenario not defined for this report";
inline constexpr char kMsgInfluenceScenarioMissing[] =
    "Influence Function Scenario not defined for this report";
inline constexpr char kMsgOutputError[] = "Error saving output to report file (OutputToDoc0): ";
/// Shown when the written report file cannot be handed to an application.
inline constexpr char kMsgReportNotOpened[] =
    "The report was saved, but no application could be started to open it:\r\n";

/// The choices of "Report Format Options" (not stored with the template).
enum class ReportFormatOption { Document = 0, Notepad = 1, Spreadsheet = 2 };

/// The statements of the form's datasets. QRE is a detail of QDD_Grid (by RE_ID), QSC of QRE (the
/// template's RE_SC_ID) and QRP of QSC (its SC_ID).
struct ReportsSql {
    /// The templates of project :RE_PR_ID by code; with \p filtered, only codes containing :SEARCH
    /// (case-sensitive).
    static QString QDD_Grid(bool filtered);
    /// The project :PR_ID.
    static QString QPR();
    static QString QRE();
    /// The active scenarios (profile-function cases) of project :PR_ID by code.
    static QString QSC_Lookup();
    static QString QPF_Lookup();
    static QString QSC();
    /// The active rectangular panels of the scenario by RP_CODE, so the first is the same every time.
    static QString QRP();
};

/// Fills \p update with the insert, modify, delete and refresh statements of all 21 REPORTS columns
/// keyed by RE_ID (IBURE).
void setReportUpdateSql(plat::db::UpdateSql& update);

/// Binds the search box's text into QDD_Grid's :SEARCH as a "contains" pattern.
void bindReportSearch(plat::db::Query& grid, const QString& text);

/// Inserts a template with \p code, the description "<code> Description", for \p projectId in
/// \p transaction, reads its key back and commits; a failure rolls back and rethrows.
int insertNewReport(plat::db::Transaction& transaction, const QString& code, int projectId);

/// Deletes the current template of \p QRE through its update object, stored at once. Another user's
/// change of the template, or a template that is gone, ends it with the lost race "Report template
/// <code> could not be deleted because another user changed it at the same time. Nothing was
/// stored." and the engine's text on its own line; nothing is deleted then.
/// \throws plat::db::ConcurrentChangeError for a lost race, plat::DbError from the engine.
void deleteReportTemplate(plat::db::Query& QRE);

/// The Office version the registry names ("10" when none is installed, as always here).
QString officeVersionFromRegistry();

/// Where the generated text goes, one piece at a time.
class ReportTarget {
public:
    virtual ~ReportTarget() = default;
    /// Takes one piece of text. \throws plat::Error when it cannot.
    virtual void output(const QString& piece) = 0;
};

/// The plain-text report: the pieces one after the other (ReportText).
class NotepadReportTarget : public ReportTarget {
public:
    void output(const QString& piece) override { ReportText += piece; }
    /// The text with every "\r" made a CR LF line end, as the memo shows it.
    QString memoText() const;
    QString ReportText;
};

/// The document report: the text typed into the document; "\r" ends a paragraph.
class DocumentReportTarget : public ReportTarget {
public:
    void output(const QString& piece) override;
    /// Types \p text at the end of the document; answers whether it was taken.
    bool tryTypeText(const QString& text);
    const QString& typedText() const { return mTyped; }

private:
    QString mTyped;
};

/// The workbook report: one piece per cell at (ExcelRow, ExcelColumn) of the sheet "General",
/// going down the column. A piece's closing "\r" ends its row: the cell never holds it.
class WorkbookReportTarget : public ReportTarget {
public:
    void output(const QString& piece) override;
    int ExcelRow = 1;
    int ExcelColumn = 1;
    /// The cells written, by (row, column), 1-based.
    const std::map<std::pair<int, int>, QString>& cells() const { return mCells; }

private:
    std::map<std::pair<int, int>, QString> mCells;
};

/// The datasets a report reads, positioned on the template (QRE), its project (QPR), its scenario
/// (QSC) and that scenario's active panels (QRP).
struct ReportSources {
    plat::db::Query& QRE;
    plat::db::Query& QPR;
    plat::db::Query& QSC;
    plat::db::Query& QRP;
};

/// One run of a report: writes the version and date lines and the sections the template asks for
/// into a target. Messages go through \p dialogs, log lines to \p log.
class ReportRun {
public:
    ReportRun(const ReportSources& sources, ReportTarget& target, plat::ui::DialogService& dialogs,
              DebugLog& log, const QString& programFile);

    void GenerateOutputDoc();
    void WriteProjectSection();
    void WriteScenarioSection();
    /// Hands one piece to the target; a failure is shown and logged as "Error saving output to
    /// report file (OutputToDoc0): " + message, and the report goes on.
    void OutputToDoc0(const QString& text);

    QDateTime ReportTime;
    QString BasicScenarioCode;

private:
    ReportSources mSources;
    ReportTarget& mTarget;
    plat::ui::DialogService& mDialogs;
    DebugLog& mLog;
    QString mProgramFile;
};

/// The document of a report: the typed text as Courier New 8 pt paragraphs with no spacing on a
/// letter page with 36 pt margins; the header "Project: ", "Basic Scenario: " (when there is one)
/// and "Date and Time: " lines; the footer "Page n of m", centred.
plat::docx::Document reportDocument(const QString& typedText, const QString& projectCode,
                                    const QString& basicScenarioCode, const QDateTime& reportTime);

/// Writes the document report to \p path. \throws plat::IoError.
void writeReportDocument(const QString& path, const DocumentReportTarget& target, const QString& projectCode,
                         const QString& basicScenarioCode, const QDateTime& reportTime);
/// Writes the workbook report (sheet "General", letter paper) to \p path. \throws plat::IoError.
void writeReportWorkbook(const QString& path, const WorkbookReportTarget& target);

/// A new file name in \p folder for a report of template \p reportCode made at \p time:
/// "Report_<code>_<yyyymmdd_hhnnss>.<extension>", the code reduced to letters, digits, "-" and "_"
/// so that it cannot lead the file elsewhere, and a number added when the name is taken.
QString reportFilePath(const QString& folder, const QString& reportCode, const QDateTime& time,
                       const QString& extension);

} // namespace kelb
