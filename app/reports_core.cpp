// The reports form's work without widgets: its dataset statements, new templates, and the generation of a
// report as a document, plain text or a workbook.
#include "app/reports_core.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include "app/ErrorH.h"
#include "app/db_names.h"
#include "app/kelb_utils.h"
#include "app/transaction_guard.h"
#include "platform/db/query.h"
#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/docx/docx_writer.h"
#include "platform/error.h"
#include "platform/format/delphi_format.h"
#include "platform/xlsx/workbook_writer.h"

namespace kelb {

namespace {

namespace RE = schema::REPORTS;
namespace PR = schema::PROJECTS;
namespace SC = schema::SCENARIOS;
namespace RP = schema::RECT_PANELS;
namespace PF = schema::PROF_FUNCTION;

// Turns a schema constant into the QString that the statements and field lookups below need. The
// statement builders splice in only these names with arg(); row values go in through named
// parameters.
QString n(const char* name) {
    return QLatin1String(name);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Datasets

QString ReportsSql::QDD_Grid(bool filtered) {
    // The parameter takes the name of the column it is compared with, so %2 appears twice and one
    // argument fills both places.
    QString sql = QStringLiteral("select * from %1 where %2 = :%2").arg(n(RE::kTable), n(RE::RE_PR_ID));
    // The condition has to be added before the order clause. :SEARCH exists only in the filtered
    // statement, so bindReportSearch() belongs to a grid opened with filtered = true.
    if (filtered)
        sql += QStringLiteral(" and %1 like :SEARCH").arg(n(RE::RE_CODE));
    return sql + QStringLiteral(" order by %1").arg(n(RE::RE_CODE));
}

QString ReportsSql::QPR() {
    return QStringLiteral("select * from %1 where %2 = :%2").arg(n(PR::kTable), n(PR::PR_ID));
}

QString ReportsSql::QRE() {
    return QStringLiteral("select * from %1 where %2 = :%2").arg(n(RE::kTable), n(RE::RE_ID));
}

// The parameter is named after the project's own key, PR_ID, while the column compared is the
// scenario's reference to it. Inactive scenarios are left out of the choice, yet QSC() has no such
// condition and still finds one that a template already names.
QString ReportsSql::QSC_Lookup() {
    return QStringLiteral("select %1, %2 from %3 where %4 = :%5 and %6 = 1 order by %2")
        .arg(n(SC::SC_ID), n(SC::SC_CODE), n(SC::kTable), n(SC::SC_PR_ID), n(PR::PR_ID),
             n(SC::SC_ACTIVE_OPT));
}

// Same shape as QSC_Lookup(): key first, code second, sorted by the code.
QString ReportsSql::QPF_Lookup() {
    return QStringLiteral("select %1, %2 from %3 where %4 = :%5 and %6 = 1 order by %2")
        .arg(n(PF::PF_ID), n(PF::PF_CODE), n(PF::kTable), n(PF::PF_PR_ID), n(PR::PR_ID),
             n(PF::PF_ACTIVE_OPT));
}

// The parameter bears the name of the template's field, RE_SC_ID, and not that of the scenario key
// it is compared with, because the value comes from the current QRE row.
QString ReportsSql::QSC() {
    return QStringLiteral("select * from %1 where %2 = :%3")
        .arg(n(SC::kTable), n(SC::SC_ID), n(RE::RE_SC_ID));
}

// RP_ID breaks the tie between panels with equal codes. WriteScenarioSection() prints only the
// first row, so without a complete order the same scenario could print a different panel from one
// run to the next.
QString ReportsSql::QRP() {
    return QStringLiteral("select * from %1 where %2 = :%3 and %4 = 1 order by %5, %6")
        .arg(n(RP::kTable), n(RP::RP_SC_ID), n(SC::SC_ID), n(RP::RP_ACTIVE_OPT), n(RP::RP_CODE),
             n(RP::RP_ID));
}

void setReportUpdateSql(plat::db::UpdateSql& update) {
    QStringList columns;
    // The length is passed along with the pointer, so the name does not have to end in a null
    // character, as n() would require.
    for (const auto& column : RE::kColumns)
        columns << QString::fromLatin1(column.name.data(), qsizetype(column.name.size()));
    update = plat::db::UpdateSql::forTable(n(RE::kTable), n(RE::RE_ID), columns);
}

void bindReportSearch(plat::db::Query& grid, const QString& text) {
    // The percent signs on both sides make the pattern match anywhere in the code: "AB" is bound
    // as "%AB%". An empty text becomes "%%", which matches every code that is not null.
    grid.param(QStringLiteral("SEARCH")).setString(QLatin1Char('%') + text + QLatin1Char('%'));
}

void deleteReportTemplate(plat::db::Query& QRE) {
    // The message is put together before the record is removed, while the current row still
    // supplies the code.
    plat::db::removeRecord(QRE,
                           QStringLiteral("Report template %1 could not be deleted")
                               .arg(QRE.field(n(RE::RE_CODE)).asString().trimmed()),
                           n(RE::kTable));
}

int insertNewReport(plat::db::Transaction& transaction, const QString& code, int projectId) {
    // The guard covers both the insert and the read-back. An exception at either step leaves
    // before commit(), so no template stays behind whose key the caller never received.
    TransactionGuard guard(transaction);
    // The key is not among the inserted columns, so the database has to supply it; that is why it
    // is read back afterwards.
    plat::db::Statement ins(&transaction,
                            QStringLiteral("insert into %1 (%2, %3, %4) values (:CODE, :DESCR, :PROJECT)")
                                .arg(n(RE::kTable), n(RE::RE_CODE), n(RE::RE_DESCR), n(RE::RE_PR_ID)));
    ins.param(QStringLiteral("CODE")).setString(code);
    ins.param(QStringLiteral("DESCR")).setString(code + QStringLiteral(" Description"));
    ins.param(QStringLiteral("PROJECT")).setInteger(projectId);
    ins.execute();
    // Runs in the same transaction and so sees the uncommitted row. A project may hold several
    // templates with this code; max() picks the highest key, which relies on new keys being larger
    // than old ones.
    plat::db::Statement back(&transaction,
                             QStringLiteral("select max(%1) from %2 where %3 = :CODE and %4 = :PROJECT")
                                 .arg(n(RE::RE_ID), n(RE::kTable), n(RE::RE_CODE), n(RE::RE_PR_ID)));
    back.param(QStringLiteral("CODE")).setString(code);
    back.param(QStringLiteral("PROJECT")).setInteger(projectId);
    back.open();
    // An aggregate without grouping returns one row even when nothing matches, and its value is
    // then null. The null test is therefore what detects a missing template; eof() alone would
    // not.
    if (back.eof() || back.isNull(0))
        throw plat::DbError(QStringLiteral("The new report template %1 could not be read back.").arg(code));
    const int id = int(back.asInt64(0));
    // The cursor is closed before the commit, so no open result set hangs on the transaction when
    // it ends.
    back.close();
    guard.commit();
    return id;
}

QString officeVersionFromRegistry() {
    QString version = QStringLiteral("10");
    for (const char* candidate : {"16.0", "15.0", "14.0", "12.0", "11.0"}) {
        const QString v = QLatin1String(candidate);
        for (const QString& root : {QStringLiteral("Software\\Microsoft\\Office\\"),
                                    QStringLiteral("Software\\Wow6432Node\\Microsoft\\Office\\")}) {
            if (!ReadRegistryString(root + v + QStringLiteral("\\Word\\InstallRoot"), QStringLiteral("Path"))
                     .isEmpty()) {
                version = v;
                break;
            }
        }
    }
    return version;
}

// ---------------------------------------------------------------------------------------------
// Targets

QString NotepadReportTarget::memoText() const {
    // Works on a copy, so ReportText keeps its bare "\r" ends and repeated calls give the same
    // result: "A\rB\r" becomes "A\r\nB\r\n" each time.
    QString text = ReportText;
    return text.replace(QLatin1Char('\r'), QStringLiteral("\r\n"));
}

// Turns a refused text into the exception that ReportRun::OutputToDoc0() catches, so a refusal is
// reported in the same way for every kind of target.
void DocumentReportTarget::output(const QString& piece) {
    if (!tryTypeText(piece))
        throw plat::Error(QStringLiteral("The text could not be added to the document."));
}

bool DocumentReportTarget::tryTypeText(const QString& text) {
    // The document is built in memory, so typing cannot be interrupted by another program.
    mTyped += text;
    return true;
}

void WorkbookReportTarget::output(const QString& piece) {
    QString cell = piece;
    // Strips all closing line ends, not just one. A piece that is only "\r" becomes an empty cell
    // and still uses up a row, which keeps the report's blank lines in the sheet.
    while (cell.endsWith(QLatin1Char('\r')) || cell.endsWith(QLatin1Char('\n')))
        cell.chop(1);
    // Writing to a position that is already filled replaces its text. With the default start, the
    // version line lands in row 1, the date in row 2 and the blank line in row 3; a project
    // section then fills rows 4 to 9 and its blank line row 10.
    mCells[{ExcelRow, ExcelColumn}] = cell;
    ++ExcelRow;
}

// ---------------------------------------------------------------------------------------------
// Generation

namespace {

/// A number of the report as \p format shows it; a missing value prints empty, never as 0.
QString numberText(plat::db::Query& query, const char* field, const QString& format) {
    // The null test comes first so that a missing value never reaches the formatting.
    return query.field(n(field)).isNull() ? QString() : FieldToText(query, n(field), 1, format);
}

} // namespace

// ReportSources holds references, and the target, dialogs and log are kept as references too, so
// all of them must outlive the run. Only the program file name is copied.
ReportRun::ReportRun(const ReportSources& sources, ReportTarget& target, plat::ui::DialogService& dialogs,
                     DebugLog& log, const QString& programFile)
    : mSources(sources), mTarget(target), mDialogs(dialogs), mLog(log), mProgramFile(programFile) {}

void ReportRun::OutputToDoc0(const QString& text) {
    try {
        // Only plat::Error is handled here; any other exception ends the run. A failed piece is
        // dropped and the next one is still tried, so a target that keeps failing shows one box
        // per piece.
        mTarget.output(text);
    } catch (const plat::Error& e) {
        const QString line = QLatin1String(kMsgOutputError) + e.message();
        mLog.WriteDebugLog(line);
        mDialogs.showError(line);
    }
}

// The template's fields steer the run: RE_PR_DATA adds the project section, RE_SC_DATA decides
// whether anything about a case follows, and RE_TYPE separates influence reports ("0") from
// profile reports. Each piece ends in "\r", which the targets turn into a line, a paragraph or a
// row.
void ReportRun::GenerateOutputDoc() {
    plat::db::Query& re = mSources.QRE;
    OutputToDoc0(QStringLiteral("KELB Version: ") +
                 GetFileVersionString(mProgramFile, QStringLiteral("%d.%d.%d.%d")) + QStringLiteral("\r"));
    // Taken once and kept, so the caller can use the same moment for the page header and the file
    // name as for this line. It is not set before the run.
    ReportTime = QDateTime::currentDateTime();
    OutputToDoc0(QStringLiteral("Date and Time: ") +
                 plat::format::formatDateTime(u"yyyy-mm-dd hh:nn", ReportTime) + QStringLiteral("\r"));
    OutputToDoc0(QStringLiteral("\r"));
    if (FieldToText(re, n(RE::RE_PR_DATA), 0, {}) == QLatin1String("1"))
        WriteProjectSection();
    // A report without scenario data ends here with BasicScenarioCode untouched, which is empty on
    // a new run, and reportDocument() then leaves out that header line.
    if (FieldToText(re, n(RE::RE_SC_DATA), 0, {}) != QLatin1String("1"))
        return;
    if (FieldToText(re, n(RE::RE_TYPE), 0, {}) != QLatin1String("0")) {
        // Profile-function reports write nothing of the case.
        if (FieldToText(re, n(RE::RE_PF_ID), 0, {}) == QLatin1String("0"))
            mDialogs.showMessage(QLatin1String(kMsgProfileScenarioMissing));
        else
            BasicScenarioCode.clear();
        return;
    }
    // A scenario deleted since the template named it is as undefined as one never named: its
    // section would otherwise print empty values as if they were the scenario's.
    if (FieldToText(re, n(RE::RE_SC_ID), 0, {}) == QLatin1String("0") || mSources.QSC.isEmpty()) {
        mDialogs.showMessage(QLatin1String(kMsgInfluenceScenarioMissing));
        return;
    }
    // Emptied first and filled again only at the end of the section, so a section cut short by an
    // exception leaves no scenario code behind.
    BasicScenarioCode.clear();
    WriteScenarioSection();
}

void ReportRun::WriteProjectSection() {
    plat::db::Query& pr = mSources.QPR;
    auto text = [&](const char* field) { return FieldToText(pr, n(field), 3, {}); };
    OutputToDoc0(QStringLiteral("Project Information\r"));
    OutputToDoc0(QStringLiteral("   Code: ") + text(PR::PR_CODE) + QStringLiteral("\r"));
    OutputToDoc0(QStringLiteral("   Description: ") + text(PR::PR_DESCR) + QStringLiteral("\r"));
    // Only "0" prints as English; any other stored value prints as Metric. The parcel and
    // prediction point options of the scenario follow the same pattern.
    const bool english = FieldToText(pr, n(PR::PR_UNITS), 0, {}) == QLatin1String("0");
    OutputToDoc0(QStringLiteral("   Units: ") +
                 (english ? QStringLiteral("English") : QStringLiteral("Metric")) + QStringLiteral("\r"));
    // A project without coordinates has none to print (not 0, which is a place on the map).
    OutputToDoc0(QStringLiteral("   Latitude: ") + numberText(pr, PR::PR_LATITUDE, QStringLiteral("0.0000")) +
                 QStringLiteral("\r"));
    OutputToDoc0(QStringLiteral("   Longitude: ") +
                 numberText(pr, PR::PR_LONGITUDE, QStringLiteral("0.0000")) + QStringLiteral("\r"));
    OutputToDoc0(QStringLiteral("\r"));
}

// Reads the current row of QSC and moves QRP to its first row. GenerateOutputDoc() has already
// made sure that QSC holds a scenario; a direct caller must do the same.
void ReportRun::WriteScenarioSection() {
    plat::db::Query& sc = mSources.QSC;
    plat::db::Query& rp = mSources.QRP;
    mLog.WriteDebugLog(QStringLiteral("Report: Output of Influence Scenario Data"));
    OutputToDoc0(QStringLiteral("Scenario Information\r"));
    OutputToDoc0(QStringLiteral("   Scenario Code: ") + FieldToText(sc, n(SC::SC_CODE), 3, {}) +
                 QStringLiteral("\r"));
    OutputToDoc0(QStringLiteral("   Description: ") + FieldToText(sc, n(SC::SC_DESCR), 3, {}) +
                 QStringLiteral("\r"));
    const bool rectangular = FieldToText(sc, n(SC::SC_MINE_PLAN_OPT), 0, {}) == QLatin1String("0");
    OutputToDoc0(QStringLiteral("   Parcels: ") +
                 (rectangular ? QStringLiteral("Rectangular") : QStringLiteral("Polygonal")) +
                 QStringLiteral("\r"));
    const bool grid = FieldToText(sc, n(SC::SC_PRED_POINTS_OPT), 0, {}) == QLatin1String("0");
    OutputToDoc0(QStringLiteral("   Prediction Points: ") +
                 (grid ? QStringLiteral("Gridded Points") : QStringLiteral("Scattered Points")) +
                 QStringLiteral("\r"));
    // The heading is written for polygonal scenarios as well, and then no lines follow it.
    OutputToDoc0(QStringLiteral("MinePlan Information\r"));
    // active() is asked before isEmpty(), so a panel dataset that is not open is skipped without
    // being queried.
    if (rectangular && rp.active() && !rp.isEmpty()) {
        // Only the first panel in QRP's order is printed, even when the scenario has several.
        rp.first();
        auto number = [&](const char* field) { return numberText(rp, field, QString()); };
        // All values are read before the first line goes out. Each entry becomes a piece of its
        // own, so a workbook gets one row per line.
        const std::pair<const char*, QString> lines[] = {
            {"   MinePlan Code: ", FieldToText(rp, n(RP::RP_CODE), 3, {})},
            {"   Description: ", FieldToText(rp, n(RP::RP_DESCR), 3, {})},
            {"   Extraction Thickness: ", number(RP::RP_EXTR_THICKNESS)},
            {"   Average Elevation: ", number(RP::RP_ELEVATION)},
            {"   West Boundary: ", number(RP::RP_WEST_BOUNDARY)},
            {"   East Boundary: ", number(RP::RP_EAST_BOUNDARY)},
            {"   South Boundary: ", number(RP::RP_SOUTH_BOUNDARY)},
            {"   North Boundary: ", number(RP::RP_NORTH_BOUNDARY)},
        };
        for (const auto& [label, value] : lines)
            OutputToDoc0(QLatin1String(label) + value + QStringLiteral("\r"));
    }
    // Set last, once the section is complete; the document header shows this code.
    BasicScenarioCode = FieldToText(sc, n(SC::SC_CODE), 3, {});
}

// ---------------------------------------------------------------------------------------------
// Files

plat::docx::Document reportDocument(const QString& typedText, const QString& projectCode,
                                    const QString& basicScenarioCode, const QDateTime& reportTime) {
    using plat::docx::Paragraph;
    using plat::docx::Run;
    plat::docx::Document d;
    // Sizes are in points, 72 to the inch: 612 by 792 is 8.5 by 11 inches. The margins of 36 leave
    // 540 points of width, which holds about 112 characters of 8 point Courier New at 4.8 points
    // each.
    d.page.widthPt = 612;
    d.page.heightPt = 792;
    d.page.topPt = d.page.bottomPt = d.page.leftPt = d.page.rightPt = 36;
    d.page.gutterPt = 0;
    d.page.headerPt = d.page.footerPt = 36;
    auto paragraph = [](const QString& text) {
        Paragraph p;
        p.runs = {Run::plain(text)};
        return p;
    };
    d.header.push_back(paragraph(QStringLiteral("Project: ") + projectCode));
    if (!basicScenarioCode.isEmpty())
        d.header.push_back(paragraph(QStringLiteral("Basic Scenario: ") + basicScenarioCode));
    // A 12-hour clock, unlike the 24-hour line in the report text: 14:05 reads "2:05 pm" here and
    // "14:05" there. In these formats "nn" stands for minutes, since "mm" is the month.
    d.header.push_back(paragraph(QStringLiteral("Date and Time: ") +
                                 plat::format::formatDateTime(u"yyyy-mm-dd h:nn am/pm", reportTime)));
    // "\rPage <n> of <m>": an empty paragraph, then the centred page line.
    Paragraph pages;
    pages.alignment = plat::docx::Alignment::Center;
    // The numbers are fields, because the page count is known only once the application that opens
    // the file has laid it out.
    pages.runs = {Run::plain(QStringLiteral("Page ")), Run::field(QStringLiteral("PAGE  \\* Arabic ")),
                  Run::plain(QStringLiteral(" of ")), Run::field(QStringLiteral("NUMPAGES  \\* Arabic "))};
    d.footer = {Paragraph{}, pages};
    // Typed text: every "\r" ends a paragraph, so a text ending in "\r" leaves an empty last one.
    const QStringList paragraphs = typedText.split(QLatin1Char('\r'));
    // Splitting yields at least one entry even for an empty text, so the body always has a
    // paragraph. "A\r\rB\r" gives four: "A", an empty one, "B" and an empty one.
    for (const QString& text : paragraphs) {
        Paragraph p = paragraph(text);
        // A blank line keeps its paragraph and the format set below, but carries no empty run.
        if (text.isEmpty())
            p.runs.clear();
        p.format.fontFamily = QStringLiteral("Courier New");
        p.format.fontSizePt = 8;
        p.format.compactSpacing = true;
        d.body.push_back(std::move(p));
    }
    return d;
}

void writeReportDocument(const QString& path, const DocumentReportTarget& target, const QString& projectCode,
                         const QString& basicScenarioCode, const QDateTime& reportTime) {
    plat::docx::writeDocument(path,
                              reportDocument(target.typedText(), projectCode, basicScenarioCode, reportTime));
}

void writeReportWorkbook(const QString& path, const WorkbookReportTarget& target) {
    plat::xlsx::Sheet sheet;
    sheet.name = QStringLiteral("General");
    sheet.paperSize = 1; // Letter
    // The map is ordered by row and then column, so the rows are filled from top to bottom.
    for (const auto& [cell, text] : target.cells()) {
        const auto [row, column] = cell;
        // ExcelRow and ExcelColumn are public and can be set to anything. A position below 1 would
        // index before the start of the lists, so such a cell is skipped.
        if (row < 1 || column < 1)
            continue;
        // Rows that were passed over come into being empty: with cells in rows 1 and 4 only, rows
        // 2 and 3 are blank.
        if (int(sheet.rows.size()) < row)
            sheet.rows.resize(size_t(row));
        QVariantList& cells = sheet.rows[size_t(row - 1)];
        // Pads with empty values up to the wanted column, as the assignment below needs an
        // existing element. For column 3 in a new row, three are added and the third is
        // overwritten.
        while (cells.size() < column)
            cells << QVariant();
        cells[column - 1] = text;
    }
    plat::xlsx::writeWorkbook(path, {sheet});
}

QString reportFilePath(const QString& folder, const QString& reportCode, const QDateTime& time,
                       const QString& extension) {
    QString code = reportCode.trimmed();
    // Path separators and dots are replaced too, one underscore for each character: "../A 1"
    // becomes "___A_1".
    code.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    // Reached only when the code is empty or blank, because replaced characters still leave
    // underscores. The name then starts with "Report_Report_".
    if (code.isEmpty())
        code = QStringLiteral("Report");
    const QString stem = QStringLiteral("Report_") + code + QLatin1Char('_') +
                         plat::format::formatDateTime(u"yyyymmdd_hhnnss", time);
    const QDir dir(folder);
    QString path = dir.filePath(stem + QLatin1Char('.') + extension);
    // Counting starts at 2, so the second report within the same second ends in "_2" and the third
    // in "_3". Only files already on disk count as taken; nothing is created here, so a report has
    // to be written before the next name is requested. The stem contains no percent sign, so the
    // chained arg() calls find only their own markers.
    for (int i = 2; QFileInfo::exists(path); ++i)
        path = dir.filePath(QStringLiteral("%1_%2.%3").arg(stem).arg(i).arg(extension));
    return path;
}

} // namespace kelb
