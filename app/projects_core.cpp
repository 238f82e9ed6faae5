// The projects form's work without widgets: its dataset statements, new/clone/delete, presets and the tangent
// angle.
#include "app/projects_core.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

#include "app/db_names.h"
#include "app/transaction_guard.h"
#include "platform/db/query.h"
#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"
#include "platform/db/stored_proc.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/error.h"

namespace kelb {

namespace {

namespace PR = schema::PROJECTS;
namespace SC = schema::SCENARIOS;
namespace RG = schema::REGIONS;
namespace ST = schema::STATE_PARAMS;

// Only schema constants pass through here into statement text; search text, codes, ids and units
// are bound as parameters instead, so quotes in a project code cannot break a statement.
QString n(const char* name) {
    return QLatin1String(name);
}

// If work throws, commit() is skipped and the guard leaves scope uncommitted, which undoes
// everything work did.
template <class Work> void inOneTransaction(plat::db::Transaction& transaction, Work work) {
    TransactionGuard guard(transaction);
    work();
    guard.commit();
}

} // namespace

QString ProjectsSql::QDD_Grid(bool filtered) {
    QString sql = QStringLiteral("select * from %1").arg(n(PR::kTable));
    // The column is upper-cased here and the text in bindProjectSearch, so both must change
    // together. Without the filter the statement has no :SEARCH parameter to bind.
    if (filtered)
        sql += QStringLiteral(" where upper(%1) like :SEARCH").arg(n(PR::PR_CODE));
    sql += QStringLiteral(" order by %1").arg(n(PR::PR_CODE));
    return sql;
}

QString ProjectsSql::QPR() {
    // %2 occurs twice on purpose: the parameter gets the name of the key column, which is how it
    // takes its value from the row current in QDD_Grid.
    return QStringLiteral("select * from %1 where %2 = :%2").arg(n(PR::kTable), n(PR::PR_ID));
}

QString ProjectsSql::QSC() {
    namespace RP = schema::RECT_PANELS;
    namespace PP = schema::POLY_PANELS;
    namespace SP = schema::SCAT_POINTS;
    namespace GP = schema::GRID_POINTS;
    // Separate subqueries keep the counts independent: a scenario with 2 rectangular panels and 3
    // grid points yields 2 and 3, where joining the tables would yield 6 for both, and one without
    // panels still appears with 0. The first literal uses up %1 to %9, so the from clause is a
    // second literal with its own numbering.
    return QStringLiteral("select s.*,"
                          " (select count(*) from %1 r where r.%2 = s.%3) as RP_COUNT,"
                          " (select count(*) from %4 p where p.%5 = s.%3) as PP_COUNT,"
                          " (select count(*) from %6 t where t.%7 = s.%3) as SP_COUNT,"
                          " (select count(*) from %8 g where g.%9 = s.%3) as GP_COUNT")
               .arg(n(RP::kTable), n(RP::RP_SC_ID), n(SC::SC_ID), n(PP::kTable), n(PP::PP_SC_ID),
                    n(SP::kTable), n(SP::SP_SC_ID), n(GP::kTable), n(GP::GP_SC_ID)) +
           QStringLiteral(" from %1 s where s.%2 = :%3 order by s.%4")
               .arg(n(SC::kTable), n(SC::SC_PR_ID), n(PR::PR_ID), n(SC::SC_CODE));
}

QString ProjectsSql::QRG() {
    // The column belongs to the region but the parameter carries the project's column name,
    // because its value comes from QPR. QST follows the same pattern.
    return QStringLiteral("select * from %1 where %2 = :%3 order by %4")
        .arg(n(RG::kTable), n(RG::RG_PR_REG_GROUP_ID), n(PR::PR_REG_GROUP_ID), n(RG::RG_ORDER));
}

QString ProjectsSql::QST() {
    return QStringLiteral("select * from %1 where %2 = :%3 order by %4")
        .arg(n(ST::kTable), n(ST::ST_RG_ID), n(PR::PR_RG_ID), n(ST::ST_ORDER));
}

QString ProjectsSql::QST2() {
    return QStringLiteral("select * from %1 where %2 = :%2").arg(n(ST::kTable), n(ST::ST_ID));
}

void setProjectUpdateSql(plat::db::UpdateSql& update) {
    QStringList columns;
    // The column list comes from the schema table, so a column added there reaches the statements
    // without a change here. Data and size are passed together, so no terminating zero is relied
    // on.
    for (const auto& column : PR::kColumns)
        columns << QString::fromLatin1(column.name.data(), qsizetype(column.name.size()));
    update = plat::db::UpdateSql::forTable(n(PR::kTable), n(PR::PR_ID), columns);
}

void bindProjectSearch(plat::db::Query& grid, const QString& text) {
    // Typing "ab" binds "%AB%"; an empty text binds "%%", which matches every code that is not
    // null.
    grid.param(QStringLiteral("SEARCH")).setString(QLatin1Char('%') + text.toUpper() + QLatin1Char('%'));
}

int insertNewProject(plat::db::Transaction& transaction, const QString& code, int units) {
    int id = -1;
    inOneTransaction(transaction, [&] {
        plat::db::Statement ins(
            &transaction,
            QStringLiteral("insert into %1 (%2, %3, %4, %5) values (:CODE, :DESCR, 1, :UNITS)")
                .arg(n(PR::kTable), n(PR::PR_CODE), n(PR::PR_DESCR), n(PR::PR_ACTIVE_OPT), n(PR::PR_UNITS)));
        ins.param(QStringLiteral("CODE")).setString(code);
        ins.param(QStringLiteral("DESCR")).setString(code + QStringLiteral(" Description"));
        ins.param(QStringLiteral("UNITS")).setInteger(units);
        ins.execute();
        // The insert names no key, so the row is found again by its code, and max takes the
        // highest key if several rows share it. An aggregate returns a row even without a match,
        // with null in it, hence the isNull test below. Throwing there leaves before the commit
        // and so takes back the insert.
        plat::db::Statement back(&transaction, QStringLiteral("select max(%1) from %2 where %3 = :CODE")
                                                   .arg(n(PR::PR_ID), n(PR::kTable), n(PR::PR_CODE)));
        back.param(QStringLiteral("CODE")).setString(code);
        back.open();
        if (back.eof() || back.isNull(0))
            throw plat::DbError(QStringLiteral("The new project %1 could not be read back.").arg(code));
        id = int(back.asInt64(0));
        back.close();
    });
    return id;
}

namespace {
/// Runs the project procedure \p procedure (one input, PR_ID) for \p projectId as one command:
/// the project's row is locked first, so another user's change or delete of it, or a write of
/// theirs the procedure meets, is the command's lost race named by \p subject.
void runProjectProcedure(plat::db::Database& db, const QString& subject, const char* procedure,
                         int projectId) {
    // The subject is the start of a sentence that the lost-race message continues, so callers pass
    // it without a full stop.
    plat::db::RunTransaction command(db, subject);
    command.guard([&] {
        command.lockRow(n(PR::kTable), n(PR::PR_ID), projectId);
        plat::db::StoredProc proc(&command.transaction(), n(procedure));
        proc.param(n(PR::PR_ID)).setInteger(projectId);
        proc.execProc();
        // Committing inside the guarded work gives a failure of the commit itself the same
        // handling as one in the procedure.
        command.commit();
    });
}
} // namespace

void cloneProject(plat::db::Database& db, int projectId, const QString& code) {
    runProjectProcedure(db, QStringLiteral("Project %1 could not be copied").arg(code),
                        schema::procedures::COPY_PROJECT, projectId);
}

void deleteProject(plat::db::Database& db, int projectId, const QString& code) {
    runProjectProcedure(db, QStringLiteral("Project %1 could not be deleted").arg(code),
                        schema::procedures::DELETE_PROJECT, projectId);
}

bool projectCodeTaken(plat::db::Transaction& transaction, const QString& code, int projectId) {
    // Both sides are trimmed and upper-cased, so " ab1 " collides with a stored "AB1". Excluding
    // :ID lets a project keep its own code when it is posted again.
    plat::db::Statement q(
        &transaction, QStringLiteral("select count(*) from %1 where upper(trim(%2)) = :CODE and %3 <> :ID")
                          .arg(n(PR::kTable), n(PR::PR_CODE), n(PR::PR_ID)));
    q.param(QStringLiteral("CODE")).setString(code.trimmed().toUpper());
    q.param(QStringLiteral("ID")).setInteger(projectId);
    q.open();
    const bool taken = !q.eof() && q.asInt64(0) > 0;
    q.close();
    return taken;
}

std::optional<QString> angleTextFromTangent(const QString& tangentText) {
    const QString text = tangentText.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double tangent = QLocale::c().toDouble(text, &ok);
    // The number parser also accepts "inf" and "nan"; without the finite test "inf" would show as
    // 90.00.
    if (!ok || !std::isfinite(tangent))
        return std::nullopt;
    // A tangent of "2" gives 1.107149 radians and so "63.43"; "-1" gives "-45.00".
    return QString::number(std::atan(tangent) * 57.295779513082320877, 'f', 2);
}

bool copyStatePreset(plat::db::Query& stateQuery, int stateId, plat::db::Query& project) {
    // The query may still be open on an earlier state, so it is closed before the new key is set
    // and then opened to read that row.
    stateQuery.close();
    stateQuery.param(n(ST::ST_ID)).setInteger(stateId);
    stateQuery.open();
    if (stateQuery.isEmpty()) {
        stateQuery.close();
        return false;
    }
    // The angle is taken from the state row as stored, not recalculated from the tangent.
    const std::pair<const char*, const char*> pairs[] = {
        {ST::ST_TANB, PR::PR_TANB},
        {ST::ST_ANGLE, PR::PR_ANGLE},
        {ST::ST_BS, PR::PR_BS},
        {ST::ST_HARDROCK, PR::PR_HARDROCK},
        {ST::ST_SLOPE_COEFF, PR::PR_SLOPE_COEF},
        {ST::ST_TIME_FACTOR, PR::PR_TIME_FACTOR},
    };
    // Values go across without a null check, replacing what the project held. Nothing is posted
    // here; that is left to the caller.
    for (const auto& [from, to] : pairs)
        project.field(n(to)).setValue(stateQuery.field(n(from)).value());
    // The query stays open until the loop has read its last field, and both ways out leave it
    // closed.
    stateQuery.close();
    return true;
}

} // namespace kelb
