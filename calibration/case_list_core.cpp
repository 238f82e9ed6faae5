// The case lists of the single-panel tools without widgets: definitions, statements and commands.
#include "calibration/case_list_core.h"

#include "app/db_names.h"
#include "app/kelb_globals.h"
#include "app/transaction_guard.h"
#include "calc/result_exports_core.h"
#include "platform/db/query.h"
#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/error.h"

namespace kelb {

namespace {

QString s(const char* text) {
    return QString::fromLatin1(text);
}

// Runs a case procedure as one command: the case's row is locked first, so another user's change
// or delete of it, or a write of theirs the procedure meets, is the command's lost race.
void runCaseProcedure(plat::db::Database& db, const CaseListDefinition& def, const QString& procedure,
                      int key, const QString& subject) {
    // The subject is the start of the message a failure shows, such as "Panel Prof01 could not be
    // copied".
    plat::db::RunTransaction command(db, subject);
    command.guard([&] {
        command.lockRow(def.table, def.key(), key);
        // The parameter carries the key column's name, so one text serves all tools: for the
        // prefix PF the argument is :PF_ID. The procedure gets nothing but the key.
        plat::db::Statement call(&command.transaction(),
                                 QStringLiteral("execute procedure %1 (:%2)").arg(procedure, def.key()));
        call.param(def.key()).setInteger(key);
        call.execute();
        // The commit is inside the guarded lambda, so a conflict that only shows at commit is
        // handled like one from the lock or the call.
        command.commit();
    });
}

} // namespace

// The definition is plain data that the statements below are built from. The prefix matters most:
// column() derives the column names from it, so it must match the table, as PF does for PF_ID,
// PF_CODE and PF_PR_ID.
CaseListDefinition ProfileFunctionCases() {
    CaseListDefinition d;
    d.table = s(schema::PROF_FUNCTION::kTable);
    d.prefix = QStringLiteral("PF");
    d.codePrefix = QStringLiteral("Prof");
    d.copyProcedure = s(schema::procedures::COPY_PROFILE);
    d.deleteProcedure = s(schema::procedures::DELETE_PROF_PANEL);
    // Used to build the failure messages of cloneCase and deleteCase, not just as a caption, so it
    // should read well before a case code.
    d.subject = QStringLiteral("Panel");
    d.detailName = QStringLiteral("QPF");
    d.updateName = QStringLiteral("IBUPF");
    d.countLabelName = QStringLiteral("lblCountPF");
    d.copyButtonName = QStringLiteral("btnCopyPanel");
    d.deleteButtonName = QStringLiteral("btnDelCase");
    d.caption = QStringLiteral("Profile Function Method");
    d.addCaption = QStringLiteral("Add Panel");
    d.copyCaption = QStringLiteral("Clone Current Panel");
    d.deleteCaption = QStringLiteral("Delete Panel and Results");
    d.activeCaption = QStringLiteral("Active Panel");
    d.listCaption = QStringLiteral("Panel Code");
    d.summaryCaption = QStringLiteral("Panel Summary");
    d.deleteQuestion =
        QStringLiteral("This procedure will delete the current panel and all associated results. "
                       "\r\nThis action can not be undone. Continue?");
    d.copiedMessage = QStringLiteral("Panel copied");
    d.copiedLogged = true;
    d.deletedMessage = QStringLiteral("Panel and Results Deleted");
    d.deletedLogged = true;
    d.helpContext = 4100;
    return d;
}

// Also the base that EdgeEffectCases copies. A change to a field which that function does not set
// again, such as the delete question or the button names, changes both tools.
CaseListDefinition SuperCritSFCases() {
    CaseListDefinition d;
    d.table = s(schema::SUPER_CRIT_SF::kTable);
    d.prefix = QStringLiteral("SF");
    d.codePrefix = QStringLiteral("SSF");
    d.copyProcedure = s(schema::procedures::COPY_SUPER_CRIT_SF);
    d.deleteProcedure = s(schema::procedures::DELETE_SUPER_CRIT_SF);
    d.subject = QStringLiteral("Case");
    d.detailName = QStringLiteral("QSF");
    d.updateName = QStringLiteral("IBUSF");
    d.countLabelName = QStringLiteral("lblCountSF");
    d.copyButtonName = QStringLiteral("btnCopyCase");
    d.deleteButtonName = QStringLiteral("btnDelCase");
    d.caption = QStringLiteral("Supercritical Subsidence Factor Estimation");
    d.addCaption = QStringLiteral("Add Case");
    d.copyCaption = QStringLiteral("Clone Current Case");
    d.deleteCaption = QStringLiteral("Delete Current Case");
    d.activeCaption = QStringLiteral("Active Case");
    d.listCaption = QStringLiteral("Case Code");
    d.summaryCaption = QStringLiteral("Case Summary");
    d.deleteQuestion =
        QStringLiteral("This procedure will delete the current case and all associated results. "
                       "\r\nThis action can not be undone. Continue?");
    d.copiedMessage = QStringLiteral("Case copied");
    d.copiedLogged = false;
    d.deletedMessage = QStringLiteral("Case deleted");
    d.deletedLogged = false;
    d.helpContext = 4200;
    return d;
}

CaseListDefinition EdgeEffectCases() {
    // Starts from the supercritical definition and replaces what differs. The subject, the count
    // label and button names, the add, clone, delete, active, list and summary captions and the
    // delete question are kept. A new field in CaseListDefinition that should differ here must be
    // set below, or it silently takes the supercritical value.
    CaseListDefinition d = SuperCritSFCases();
    d.table = s(schema::EDGE_EFFECT::kTable);
    d.prefix = QStringLiteral("EF");
    d.codePrefix = QStringLiteral("EdgeEffect");
    d.copyProcedure = s(schema::procedures::COPY_EDGE_EFFECT);
    d.deleteProcedure = s(schema::procedures::DELETE_EDGE_EFFECT);
    d.detailName = QStringLiteral("QEF");
    d.updateName = QStringLiteral("IBUEF");
    d.caption = QStringLiteral("Edge Effect Offset Estimation");
    d.copiedMessage = QStringLiteral("Edge Effect Case copied");
    d.copiedLogged = true;
    d.deletedMessage = QStringLiteral("Edge Effect Case deleted");
    d.deletedLogged = true;
    d.helpContext = 4300;
    return d;
}

// Built from an empty definition instead of a copy, because nearly all its wording speaks of
// drillholes. Fields left out here would keep their defaults: empty strings, false and 0.
CaseListDefinition DrillholeCases() {
    CaseListDefinition d;
    d.table = s(schema::DRILLHOLES::kTable);
    d.prefix = QStringLiteral("DH");
    d.codePrefix = QStringLiteral("Hole");
    d.copyProcedure = s(schema::procedures::COPY_DRILLHOLE);
    d.deleteProcedure = s(schema::procedures::DELETE_DRILLHOLE);
    d.subject = QStringLiteral("Drillhole");
    d.detailName = QStringLiteral("QDH");
    d.updateName = QStringLiteral("IBUDH");
    d.countLabelName = QStringLiteral("lblCountSF");
    d.copyButtonName = QStringLiteral("btnCopyDrillhole");
    d.deleteButtonName = QStringLiteral("btnDelDrillhole");
    d.caption = QStringLiteral("Percent Hardrock Estimation");
    d.helpContext = 4400;
    d.addCaption = QStringLiteral("Add Drillhole");
    d.copyCaption = QStringLiteral("Clone Current Drillhole");
    d.deleteCaption = QStringLiteral("Delete Current Drillhole");
    d.activeCaption = QStringLiteral("Active Drillhole");
    d.listCaption = QStringLiteral("Drillhole Code");
    d.summaryCaption = QStringLiteral("Drillhole Summary");
    d.deleteQuestion =
        QStringLiteral("This procedure will delete the current drillhole and all associated data. "
                       "\r\nThis action can not be undone. Continue?");
    d.copiedMessage = QStringLiteral("Drillhole copied");
    d.copiedLogged = false;
    d.deletedMessage = QStringLiteral("Drillhole deleted");
    d.deletedLogged = false;
    return d;
}

// Only names from the definition enter the text; the project and the search text are bound. For
// the prefix PF the filtered form ends "where PF_PR_ID = :PR_ID and upper(PF_CODE) like :PATTERN
// order by PF_CODE". The :PATTERN parameter exists only when filtered is true, so the caller must
// bind it in that case alone.
QString CaseListSql::QDD_Grid(const CaseListDefinition& def, bool filtered) {
    QString sql = QStringLiteral("select * from %1 where %2 = :PR_ID")
                      .arg(def.table, def.column(QStringLiteral("PR_ID")));
    if (filtered)
        sql += QStringLiteral(" and upper(%1) like :PATTERN").arg(def.column(QStringLiteral("CODE")));
    return sql + QStringLiteral(" order by %1").arg(def.column(QStringLiteral("CODE")));
}

QString CaseListSql::detail(const CaseListDefinition& def) {
    // %2 stands twice and both places are filled with the key column, giving "where PF_ID =
    // :PF_ID" for the prefix PF. The parameter's name must equal the column's, since that is how
    // the list's current key finds it.
    return QStringLiteral("select * from %1 where %2 = :%2").arg(def.table, def.key());
}

QString CaseListSql::QPR() {
    return QStringLiteral("select * from %1 where %2 = :PR_ID")
        .arg(s(schema::PROJECTS::kTable), s(schema::PROJECTS::PR_ID));
}

QString caseSearchPattern(const QString& text) {
    // The upper case here matches the upper() around the code column in QDD_Grid; changing one
    // without the other would lose matches. "prof" becomes "%PROF%", and an empty text becomes
    // "%%", which matches every code that is not NULL.
    return QLatin1Char('%') + text.toUpper() + QLatin1Char('%');
}

void setCaseUpdateSql(plat::db::UpdateSql& update, const CaseListDefinition& def,
                      const QStringList& writable) {
    QStringList sets;
    // Each column is bound under its own name, so PF_CODE and PF_DESCR give "PF_CODE = :PF_CODE,
    // PF_DESCR = :PF_DESCR". The entries must be full column names with their prefix.
    for (const QString& column : writable)
        sets << QStringLiteral("%1 = :%1").arg(column);
    const QString key = def.key();
    // With no writable column the update text is left empty, because "set" without an assignment
    // is not valid SQL. The :OLD_ parameter holds the key as it was before the edit, so the row is
    // found even if the key field was changed in the dataset.
    update.setModifySql(sets.isEmpty() ? QString()
                                       : QStringLiteral("update %1 set %2 where %3 = :OLD_%3")
                                             .arg(def.table, sets.join(QStringLiteral(", ")), key));
    update.setInsertSql(QString());
    update.setDeleteSql(QStringLiteral("delete from %1 where %2 = :OLD_%2").arg(def.table, key));
    // The same text that fills the case dataset, so a row read back after posting has the same
    // columns as the one it replaces.
    update.setRefreshSql(CaseListSql::detail(def));
}

// The insert names no key column, so the database has to supply the key, and it is then looked up
// in the same transaction, where the uncommitted row is already visible.
int insertNewCase(plat::db::Transaction& transaction, const CaseListDefinition& def, const QString& code,
                  int projectId, int units) {
    // Covers everything up to guard.commit(); an exception from the insert or the read back leaves
    // the function with the guard uncommitted.
    TransactionGuard guard(transaction);
    plat::db::Statement ins(
        &transaction,
        QStringLiteral("insert into %1 (%2, %3, %4, %5, %6) values (:CODE, :DESCR, :PR_ID, "
                       ":UNITS, 1)")
            .arg(def.table, def.column(QStringLiteral("CODE")), def.column(QStringLiteral("DESCR")),
                 def.column(QStringLiteral("PR_ID")), def.column(QStringLiteral("UNITS")),
                 def.column(QStringLiteral("ACTIVE_OPT"))));
    ins.param(QStringLiteral("CODE")).setString(code);
    ins.param(QStringLiteral("DESCR")).setString(code + QStringLiteral(" Description"));
    ins.param(QStringLiteral("PR_ID")).setInteger(projectId);
    ins.param(QStringLiteral("UNITS")).setInteger(units);
    ins.execute();
    // A project may already hold a case with this code, and max picks the newest of them as long
    // as keys grow: with keys 7 and 12 for the same code, the answer is 12.
    plat::db::Statement back(&transaction,
                             QStringLiteral("select max(%1) from %2 where %3 = :CODE and %4 = :PR_ID")
                                 .arg(def.key(), def.table, def.column(QStringLiteral("CODE")),
                                      def.column(QStringLiteral("PR_ID"))));
    back.param(QStringLiteral("CODE")).setString(code);
    back.param(QStringLiteral("PR_ID")).setInteger(projectId);
    back.open();
    // An aggregate without a group answers one row even when nothing matched, with NULL in it. The
    // NULL test is therefore the one that catches a missing case; eof alone would not.
    if (back.eof() || back.isNull(0))
        throw plat::DbError(QStringLiteral("The new case %1 could not be read back.").arg(code));
    const int key = int(back.asInt64(0));
    back.close();
    guard.commit();
    return key;
}

// The code serves only the message; the case is chosen by key alone, so a stale code cannot copy
// the wrong case.
void cloneCase(plat::db::Database& db, const CaseListDefinition& def, int key, const QString& code) {
    runCaseProcedure(db, def, def.copyProcedure, key,
                     QStringLiteral("%1 %2 could not be copied").arg(def.subject, code));
}

// Goes through the same locked command as cloneCase and differs only in the procedure and the
// message. Removing the results is left to the procedure. The question to the user must have been
// asked before this call.
void deleteCase(plat::db::Database& db, const CaseListDefinition& def, int key, const QString& code) {
    runCaseProcedure(db, def, def.deleteProcedure, key,
                     QStringLiteral("%1 %2 could not be deleted").arg(def.subject, code));
}

// Field positions are looked up once and then reused for every row. The header and the index list
// grow together, so cell i of each row belongs to caption i.
ExportTable datasetTable(plat::db::Query& dataset, const std::vector<ExportColumn>& columns) {
    ExportTable table;
    std::vector<int> indexes;
    for (const ExportColumn& c : columns) {
        table.header << c.caption;
        // -1 marks a column without a source. It keeps its caption and its place, so the columns
        // after it do not shift.
        indexes.push_back(dataset.active() ? dataset.fieldIndex(c.field) : -1);
    }
    // A closed dataset gives a table with captions and no rows instead of an error.
    if (!dataset.active())
        return table;
    // Must come before recordCount, so that the count and the loop cover the whole result and not
    // only the rows read so far.
    dataset.fetchAll();
    const int rows = dataset.recordCount();
    table.rows.reserve(std::size_t(rows));
    for (int r = 0; r < rows; ++r) {
        QVariantList row;
        // With three rows and two columns, the second unknown to the dataset, this builds three
        // rows of two cells, each with an empty second cell.
        for (int index : indexes)
            row << (index < 0 ? QVariant() : dataset.valueAt(r, index));
        table.rows.push_back(row);
    }
    return table;
}

QString caseExportFileName(const QString& chosen) {
    return ForcedExtension(chosen, QStringLiteral(".xlsx"));
}

QString CaseLengthSuffix(const KelbGlobals& globals, int units) {
    // Checked before the cast below: -1 turned into size_t would be a huge index, and operator[]
    // does not check its range.
    if (units < 0 || units >= kUnitSystems)
        throw plat::Error(QStringLiteral("Range check error"));
    return globals.UnitCaptions[std::size_t(units)][0];
}

} // namespace kelb
