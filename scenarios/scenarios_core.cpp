// The scenario editor's record checks, grid size rules and commands.
#include "scenarios/scenarios_core.h"

#include <cmath>

#include "app/db_names.h"
#include "app/kelb_utils.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"
#include "platform/db/stored_proc.h"
#include "platform/db/transaction.h"

namespace kelb::scenario_editor {

namespace sc = kelb::schema;

namespace {

// Schema names are plain char constants, while the query and text calls here take QString, so
// every name goes through this conversion. It reads the bytes as Latin-1, so names must stay
// within that set.
QString n(const char* name) {
    return QString::fromLatin1(name);
}

// Reads one field of the query's current record as a number. A column the query does not select
// and a NULL value both come back as 0.0, so callers cannot tell either from a stored zero. The
// record checks rely on this: a NULL thickness becomes 0 and fails "greater than 0".
double num(plat::db::Query& q, const char* field) {
    const int i = q.fieldIndex(n(field));
    if (i < 0)
        return 0.0;
    const plat::db::Field f = q.field(i);
    return f.isNull() ? 0.0 : f.asDouble();
}

// Follows the same rule as num(): a missing column or NULL gives 0. For option fields this means
// an unset option is handled as option 0.
int integer(plat::db::Query& q, const char* field) {
    const int i = q.fieldIndex(n(field));
    if (i < 0)
        return 0;
    const plat::db::Field f = q.field(i);
    return f.isNull() ? 0 : f.asInteger();
}

QString msg(const char* text) {
    return QString::fromLatin1(text);
}

// Locks the row \p key of \p table for the command, so another user's change or delete of it
// ends the command as a lost race instead of leaving rows below a record that is gone.
void lockRow(plat::db::RunTransaction& command, const char* table, const char* keyColumn, int key) {
    command.lockRow(n(table), n(keyColumn), key);
}

// Runs an insert that ends in "returning <key>" and hands back the new key. The key must be the
// first returned column, and it is read before close() because the result belongs to the open
// statement.
int insertReturning(plat::db::Statement& s) {
    s.execute();
    const int id = int(s.asInt64(0));
    s.close();
    return id;
}

// Builds the sentence that describes a failed command, for example "Grid GRID01 could not be
// deleted" from "Grid", the record's code and "deleted". The three texts go into one arg() call,
// so a record code that happens to contain "%3" is not filled in a second time.
QString subjectFor(const char* what, const RecordRef& record, const char* verb) {
    return QStringLiteral("%1 %2 could not be %3").arg(n(what), record.code, n(verb));
}

// Names the parent and not the new row, because the new row has no code yet when the command
// starts. An example is "The vertex could not be added to parcel POLY01".
QString addSubject(const char* what, const char* parentKind, const RecordRef& parent) {
    return QStringLiteral("The %1 could not be added to %2 %3").arg(n(what), n(parentKind), parent.code);
}

// Inserts a new parcel of \p table with the next code and the project's non-NULL defaults.
int addParcel(plat::db::Database& db, const RecordRef& scenario, int projectId, bool rectangular) {
    const char* what = rectangular ? "rectangular parcel" : "polygonal parcel";
    // The lambda's return value, the new key, is passed on through inCommand to the caller. The
    // steps inside share one transaction: lock the scenario, pick the code, read the project
    // defaults, insert and recount.
    return inCommand(db, addSubject(what, "scenario", scenario), [&](plat::db::RunTransaction& command) {
        plat::db::Transaction& t = command.transaction();
        lockRow(command, sc::SCENARIOS::kTable, sc::SCENARIOS::SC_ID, scenario.id);
        namespace R = sc::RECT_PANELS;
        namespace P = sc::POLY_PANELS;
        namespace PR = sc::PROJECTS;
        // Both kinds of parcel have the same set of columns under different names. Choosing the
        // names once here lets one insert serve both tables; a column added for one kind needs its
        // counterpart for the other.
        const char* table = rectangular ? R::kTable : P::kTable;
        const char* key = rectangular ? R::RP_ID : P::PP_ID;
        const char* codeColumn = rectangular ? R::RP_CODE : P::PP_CODE;
        const char* parent = rectangular ? R::RP_SC_ID : P::PP_SC_ID;
        // The code is looked for among the rows of this table below this scenario, so rectangular
        // and polygonal parcels are numbered apart and two scenarios may use the same code.
        const QString code = NextUniqueCodeInParent(
            t, n(codeColumn), n(table), rectangular ? QStringLiteral("RECT") : QStringLiteral("POLY"), 2,
            n(parent), scenario.id);
        // The order of these five columns is the link to defaultColumns below: position 0 is tanb,
        // 1 the strain factor, 2 the hardrock percentage, 3 the slope coefficient and 4 the time
        // factor. Change both lists together, or a value lands in the wrong parcel column.
        plat::db::Statement project(&t, QStringLiteral("select %1, %2, %3, %4, %5 from %6 where %7 = :PR_ID")
                                            .arg(n(PR::PR_TANB), n(PR::PR_BS), n(PR::PR_HARDROCK),
                                                 n(PR::PR_SLOPE_COEF), n(PR::PR_TIME_FACTOR), n(PR::kTable),
                                                 n(PR::PR_ID)));
        project.param(QStringLiteral("PR_ID")).setInteger(projectId);
        project.open();
        // Holds exactly five entries even when the project row is not found; they are then all
        // null, and the parcel is inserted without project defaults.
        QVariantList defaults;
        for (int i = 0; i < 5; ++i)
            defaults << (project.eof() ? QVariant() : project.value(i));
        project.close();
        const QStringList defaultColumns =
            rectangular ? QStringList{n(R::RP_TANB), n(R::RP_BS_STRAIN), n(R::RP_PERCENT_HARDROCK),
                                      n(R::RP_SLOPE_COEFF), n(R::RP_DYNAMIC_TIME_FACTOR)}
                        : QStringList{n(P::PP_TANB), n(P::PP_BS_STRAIN), n(P::PP_PERCENT_HARDROCK),
                                      n(P::PP_SLOPE_COEFF), n(P::PP_DYNAMIC_TIME_FACTOR)};
        // The column and placeholder lists grow side by side, and the n-th name belongs to the
        // n-th placeholder. The four entries here are written for each new parcel; the loop below
        // adds the project values that exist.
        QStringList columns{n(parent), n(codeColumn), n(rectangular ? R::RP_DESCR : P::PP_DESCR),
                            n(rectangular ? R::RP_ACTIVE_OPT : P::PP_ACTIVE_OPT)};
        QStringList params{QStringLiteral(":SC_ID"), QStringLiteral(":CODE"), QStringLiteral(":DESCR"),
                           QStringLiteral("1")};
        for (int i = 0; i < 5; ++i) {
            // A NULL project value leaves the parcel's own default.
            if (defaults[i].isNull())
                continue;
            columns << defaultColumns[i];
            // The placeholder keeps the index of the default, not its place in the list. If only
            // the strain factor and slope coefficient are set in the project, the insert has :D1
            // and :D3 and no :D0, :D2 or :D4.
            params << QStringLiteral(":D%1").arg(i);
        }
        plat::db::Statement ins(&t, QStringLiteral("insert into %1 (%2) values (%3) returning %4")
                                        .arg(n(table), columns.join(QStringLiteral(", ")),
                                             params.join(QStringLiteral(", ")), n(key)));
        ins.param(QStringLiteral("SC_ID")).setInteger(scenario.id);
        ins.param(QStringLiteral("CODE")).setString(code);
        ins.param(QStringLiteral("DESCR")).setString(code + QStringLiteral(" Description"));
        // Must skip the same entries as the loop that built the text, since a placeholder exists
        // only for a non-null default.
        for (int i = 0; i < 5; ++i)
            if (!defaults[i].isNull())
                ins.param(QStringLiteral("D%1").arg(i)).setValue(defaults[i]);
        const int id = insertReturning(ins);
        // Comes after the insert and in the same transaction, so the recount includes the new
        // parcel.
        updateScenarioCounts(t, scenario.id);
        return id;
    });
}

// Sets each row to the opposite of the state the user was shown, not of the state now stored. A
// row listed twice therefore gets the same value twice instead of flipping back, and a flag
// changed by someone else in the meantime still ends up as the user asked.
void toggleActive(plat::db::Database& db, const RecordRef& scenario, const std::vector<ToggleRow>& rows,
                  const char* table, const char* key, const char* active, const char* parent,
                  const QString& subject) {
    inCommand(db, subject, [&](plat::db::RunTransaction& command) {
        plat::db::Statement s(&command.transaction(),
                              QStringLiteral("update %1 set %2 = :V where %3 = :ID and %4 = :SC_ID")
                                  .arg(n(table), n(active), n(key), n(parent)));
        // The scenario key is the same for the whole list, so it is bound once before the loop;
        // only the value and the row key change from one execute to the next.
        s.param(QStringLiteral("SC_ID")).setInteger(scenario.id);
        for (const ToggleRow& row : rows) {
            // Only an explicit 0 counts as inactive. A shown 0 is written as 1, a shown 1 as 0,
            // and a NULL, which counts as active, also as 0.
            const bool shownInactive = !row.shownActive.isNull() && row.shownActive.toInt() == 0;
            s.param(QStringLiteral("V")).setInteger(shownInactive ? 1 : 0);
            s.param(QStringLiteral("ID")).setInteger(row.id);
            s.execute();
            // The update has to match one row. It matches none if the row was deleted or does not
            // belong to this scenario, and a silent miss would leave the list and the table in
            // disagreement.
            command.requireRows(s, 1, n(table));
        }
    });
}

// Runs the delete procedure \p proc for \p key (its parameter \p keyParam) and the scenario key
// \p scenarioKey: a key of 0 stands for all rows of the other.
void execDeleteProc(plat::db::Transaction& t, const char* proc, const char* keyParam, int key,
                    int scenarioKey) {
    plat::db::StoredProc sp(&t, n(proc));
    // The name of the key parameter differs between the delete procedures (RP_ID, PP_ID or GP_ID),
    // so the caller supplies it; the scenario parameter is called SC_ID in all of them.
    sp.param(n(keyParam)).setInteger(key);
    sp.param(QStringLiteral("SC_ID")).setInteger(scenarioKey);
    sp.execProc();
}

// Deletes the rows of \p table below the record \p parentId (parameter \p param of \p parentColumn).
void deleteChildren(plat::db::RunTransaction& command, const char* table, const char* parentColumn,
                    const char* param, int parentId) {
    // Table and column names cannot be bound as SQL parameters, so they are put into the text from
    // the schema constants, and only the key is bound. The row count is not checked: a parent
    // without children is a normal case.
    plat::db::Statement s(
        &command.transaction(),
        QStringLiteral("delete from %1 where %2 = :%3").arg(n(table), n(parentColumn), n(param)));
    s.param(n(param)).setInteger(parentId);
    s.execute();
}

// The columns of a list below a scenario that a new row is added to.
struct ScenarioChild {
    // Filled by position in the brace lists of addScatPoint() and addGrid(). All members have the
    // same type, so the compiler will not notice two names that are swapped or a member inserted
    // in the middle.
    const char *table, *key, *parent, *code, *descr, *active;
};

// Inserts an active row of \p child below \p scenario with the next code after \p codePrefix.
int addScenarioChild(plat::db::Database& db, const RecordRef& scenario, const char* what,
                     const ScenarioChild& child, const QString& codePrefix) {
    // Serves the lists whose new rows need nothing beyond parent, code, description and active
    // flag. Parcels have their own version because they also take defaults from the project.
    return inCommand(db, addSubject(what, "scenario", scenario), [&](plat::db::RunTransaction& command) {
        plat::db::Transaction& t = command.transaction();
        // Locking comes before the code is chosen, so the scenario is known to exist and is held
        // while its rows are examined and added to.
        lockRow(command, sc::SCENARIOS::kTable, sc::SCENARIOS::SC_ID, scenario.id);
        const QString code = NextUniqueCodeInParent(t, n(child.code), n(child.table), codePrefix, 2,
                                                    n(child.parent), scenario.id);
        // Only four columns are written; the others are left to whatever the database gives a new
        // row. The active flag is the literal 1, so new rows start active.
        plat::db::Statement ins(
            &t, QStringLiteral("insert into %1 (%2, %3, %4, %5) values (:SC_ID, :CODE, :DESCR, 1) "
                               "returning %6")
                    .arg(n(child.table), n(child.parent), n(child.code), n(child.descr), n(child.active),
                         n(child.key)));
        ins.param(QStringLiteral("SC_ID")).setInteger(scenario.id);
        ins.param(QStringLiteral("CODE")).setString(code);
        ins.param(QStringLiteral("DESCR")).setString(code + QStringLiteral(" Description"));
        const int id = insertReturning(ins);
        updateScenarioCounts(t, scenario.id);
        return id;
    });
}

// What removing points or parcels changes of their scenario.
void recalcScenario(plat::db::Transaction& t, int scenarioId) {
    // Call this after the rows are deleted and in the same transaction, so that both steps work on
    // the rows that remain. The average that the function returns is not needed here.
    calcAverageElevation(t, scenarioId);
    updateScenarioCounts(t, scenarioId);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Record checks

RectParcelValues rectParcelValues(plat::db::Query& q) {
    namespace R = sc::RECT_PANELS;
    // The query must stand on the record to be checked. Values are copied without judging them, so
    // that checkRectParcel() can work on plain numbers with no database behind it.
    RectParcelValues v;
    v.extrThickness = num(q, R::RP_EXTR_THICKNESS);
    v.subsFactor = num(q, R::RP_SUBS_FACTOR);
    v.tanb = num(q, R::RP_TANB);
    v.bsStrain = num(q, R::RP_BS_STRAIN);
    v.slopeCoeff = num(q, R::RP_SLOPE_COEFF);
    v.west = num(q, R::RP_WEST_BOUNDARY);
    v.east = num(q, R::RP_EAST_BOUNDARY);
    v.south = num(q, R::RP_SOUTH_BOUNDARY);
    v.north = num(q, R::RP_NORTH_BOUNDARY);
    v.edgeEffectOpt = integer(q, R::RP_EDGE_EFFECT_OPT);
    // Both the automatic and the manual edge distances are loaded whatever the option says;
    // checkRectParcel() later picks the set that edgeEffectOpt selects.
    v.westAuto = num(q, R::RP_WEST_BOUNDARY_EDGE_AUTO);
    v.eastAuto = num(q, R::RP_EAST_BOUNDARY_EDGE_AUTO);
    v.southAuto = num(q, R::RP_SOUTH_BOUNDARY_EDGE_AUTO);
    v.northAuto = num(q, R::RP_NORTH_BOUNDARY_EDGE_AUTO);
    v.westManual = num(q, R::RP_WEST_BOUNDARY_EDGE);
    v.eastManual = num(q, R::RP_EAST_BOUNDARY_EDGE);
    v.southManual = num(q, R::RP_SOUTH_BOUNDARY_EDGE);
    v.northManual = num(q, R::RP_NORTH_BOUNDARY_EDGE);
    v.edgeAverage = num(q, R::RP_EDGE_EFFECT_AVERAGE);
    v.dynamicOpt = integer(q, R::RP_DYNAMIC_OPT);
    v.dynamicRate = num(q, R::RP_DYNAMIC_RATE);
    v.timeFactor = num(q, R::RP_DYNAMIC_TIME_FACTOR);
    v.faceStart = num(q, R::RP_DYNAMIC_FACE_START_LOC);
    v.advanceDirection = integer(q, R::RP_DYNAMIC_ADV_DIRECTION);
    return v;
}

namespace {

// The five coefficient checks shared by both kinds of parcel. Written as "not greater" so that a
// value that is no number fails too.
std::optional<QString> checkCoefficients(double thickness, double factor, double tanb, double bs,
                                         double slope) {
    // The checks stop at the first failure, so the user sees one message at a time, in this order.
    if (!(thickness > 0))
        return msg(kMsgExtrThickness);
    if (!(factor > 0))
        return msg(kMsgSubsFactor);
    if (!(tanb > 0))
        return msg(kMsgTanb);
    if (!(bs > 0))
        return msg(kMsgStrainFactor);
    // The slope coefficient is the one value of the five that may be zero.
    if (!(slope >= 0))
        return msg(kMsgSlopeCoeff);
    return std::nullopt;
}

} // namespace

// Returns the first message that applies, or nullopt when the parcel passes. The order matters:
// the edge and face checks compare against the boundaries, so these are checked first.
std::optional<QString> checkRectParcel(const RectParcelValues& v) {
    if (auto m = checkCoefficients(v.extrThickness, v.subsFactor, v.tanb, v.bsStrain, v.slopeCoeff))
        return m;
    // Strictly less, so a parcel of zero width is refused as well as one with its sides swapped.
    if (!(v.west < v.east))
        return msg(kMsgWestEast);
    if (!(v.south < v.north))
        return msg(kMsgSouthNorth);
    // Distances by which the four sides move inwards. The north one is called nn because n is the
    // name conversion function used in this file.
    double w = 0, e = 0, s = 0, nn = 0;
    bool edge = true;
    switch (v.edgeEffectOpt) {
    case 1:
        w = v.westAuto, e = v.eastAuto, s = v.southAuto, nn = v.northAuto;
        break;
    case 2:
        w = v.westManual, e = v.eastManual, s = v.southManual, nn = v.northManual;
        break;
    case 3:
        // The average option uses a single distance for all four sides.
        w = e = s = nn = v.edgeAverage;
        break;
    default:
        // Any other option means there is no edge effect, and the distances stay out of the check.
        edge = false;
    }
    if (edge) {
        // The moved sides must still leave some width. With west 0, east 100 and distances of 40
        // each, 40 < 60 passes; with 50 each, 50 < 50 fails because nothing is left between the
        // sides.
        if (!(v.west + w < v.east - e))
            return msg(kMsgEdgeWestEast);
        if (!(v.south + s < v.north - nn))
            return msg(kMsgEdgeSouthNorth);
    }
    // Rate, time factor and face position matter only for a dynamic parcel; with any other option
    // their values are ignored, even when they are zero.
    if (v.dynamicOpt == 1) {
        if (!(v.dynamicRate > 0))
            return msg(kMsgAdvanceRate);
        if (!(v.timeFactor > 0))
            return msg(kMsgTimeFactor);
        // The face may lie on a boundary.
        if (v.advanceDirection == 0 || v.advanceDirection == 1) {
            // Directions 0 and 1 measure the face position along the west-east axis, 2 and 3 along
            // south-north. A face at 120 in a parcel from 0 to 100 gets the east message. For any
            // other direction the position is not checked.
            if (v.faceStart < v.west)
                return msg(kMsgFaceWest);
            if (v.faceStart > v.east)
                return msg(kMsgFaceEast);
        } else if (v.advanceDirection == 2 || v.advanceDirection == 3) {
            if (v.faceStart < v.south)
                return msg(kMsgFaceSouth);
            if (v.faceStart > v.north)
                return msg(kMsgFaceNorth);
        }
    }
    return std::nullopt;
}

PolyParcelValues polyParcelValues(plat::db::Query& q) {
    namespace P = sc::POLY_PANELS;
    // Only the coefficients are read. A polygon has no west, east, south or north fields to
    // compare; its shape lies in separate vertex rows, which this check does not cover.
    PolyParcelValues v;
    v.extrThickness = num(q, P::PP_EXTR_THICKNESS);
    v.subsFactor = num(q, P::PP_SUBS_FACTOR);
    v.tanb = num(q, P::PP_TANB);
    v.bsStrain = num(q, P::PP_BS_STRAIN);
    v.slopeCoeff = num(q, P::PP_SLOPE_COEFF);
    return v;
}

std::optional<QString> checkPolyParcel(const PolyParcelValues& v) {
    return checkCoefficients(v.extrThickness, v.subsFactor, v.tanb, v.bsStrain, v.slopeCoeff);
}

GridDefinition gridDefinition(plat::db::Query& q) {
    namespace G = sc::GRID_POINTS;
    // A NULL step reads as 0 and is refused by checkGridDefinition(), but a NULL limit reads as
    // the coordinate 0, which is a legal value.
    GridDefinition g;
    g.xmin = num(q, G::GP_XMIN);
    g.xmax = num(q, G::GP_XMAX);
    g.xstep = num(q, G::GP_XSTEP);
    g.ymin = num(q, G::GP_YMIN);
    g.ymax = num(q, G::GP_YMAX);
    g.ystep = num(q, G::GP_YSTEP);
    return g;
}

// Steps are checked before ranges, and x before y, which decides the message shown when several
// values are wrong.
std::optional<QString> checkGridDefinition(const GridDefinition& g) {
    // The comparison alone rejects zero, negative values and NaN but lets infinity through, and an
    // infinite step would make the division in gridSize() meaningless.
    if (!(g.xstep > 0) || !std::isfinite(g.xstep))
        return msg(kMsgXStep);
    if (!(g.ystep > 0) || !std::isfinite(g.ystep))
        return msg(kMsgYStep);
    // Equal limits are allowed and give a single column. The finite checks are needed because a
    // range from minus to plus infinity would satisfy the comparison.
    if (!(g.xmin <= g.xmax) || !std::isfinite(g.xmin) || !std::isfinite(g.xmax))
        return msg(kMsgXRange);
    if (!(g.ymin <= g.ymax) || !std::isfinite(g.ymin) || !std::isfinite(g.ymax))
        return msg(kMsgYRange);
    return std::nullopt;
}

// Counts the nodes a definition yields, both end points included where the step reaches them. An
// invalid definition gives nullopt; a valid one has at least one column and one row, so its node
// count is never zero.
std::optional<GridSize> gridSize(const GridDefinition& g) {
    if (checkGridDefinition(g))
        return std::nullopt;
    // These are numbers of steps, not of nodes: 0 to 10 with step 3 gives 3.33, which becomes 4
    // columns at 0, 3, 6 and 9.
    const double fx = (g.xmax - g.xmin) / g.xstep;
    const double fy = (g.ymax - g.ymin) / g.ystep;
    // Beyond this the count is out of any useful range; it only has to compare as "too many".
    constexpr double kHuge = 4e18;
    // Finite inputs can still overflow here, for instance with a tiny step. Converting a double
    // beyond the 64-bit range to an integer is undefined, so the test comes before the conversion.
    // If one axis is too large, all three counts get the marker value.
    if (!std::isfinite(fx) || !std::isfinite(fy) || fx >= kHuge || fy >= kHuge)
        return GridSize{qint64(kHuge), qint64(kHuge), qint64(kHuge)};
    GridSize s;
    // The small addition absorbs rounding in the division. For 0 to 0.3 with step 0.1 the quotient
    // is just below 3, and a bare floor would lose the last column; with the addition it gives 3,
    // so 4 columns. It grows with the number of steps, and the "+ 1" keeps it above zero for very
    // short ranges.
    s.columns = qint64(std::floor(fx + 1e-9 * (fx + 1))) + 1;
    s.rows = qint64(std::floor(fy + 1e-9 * (fy + 1))) + 1;
    // Multiplied as doubles first because the integer product can overflow: 1e10 columns by 1e10
    // rows is 1e20, beyond a 64-bit integer. The integer product is taken only once it is known to
    // fit.
    const double product = double(s.columns) * double(s.rows);
    s.nodes = product >= kHuge ? qint64(kHuge) : s.columns * s.rows;
    return s;
}

// Combines both reasons to refuse a grid, a wrong definition and too many nodes. It returns
// nullopt when the grid may be created.
std::optional<QString> gridSizeRefusal(const GridDefinition& g) {
    if (auto m = checkGridDefinition(g))
        return m;
    // Can be dereferenced without a test because gridSize() returns nullopt only for a definition
    // that the check above has already refused.
    const GridSize s = *gridSize(g);
    // In the message a count at the marker value is shown as "too many" instead of a false number.
    // If an axis is out of range, all three counts read that way; if only the product is, the
    // columns and rows still show their real numbers.
    if (s.nodes > kMaxGridNodes)
        return QStringLiteral(
                   "The grid definition gives %1 grid points (%2 columns by %3 rows). A grid may hold "
                   "at most %4 points: increase the step sizes or reduce the extent.")
            .arg(s.nodes >= qint64(4e18) ? QStringLiteral("too many") : QString::number(s.nodes))
            .arg(s.columns >= qint64(4e18) ? QStringLiteral("too many") : QString::number(s.columns))
            .arg(s.rows >= qint64(4e18) ? QStringLiteral("too many") : QString::number(s.rows))
            .arg(kMaxGridNodes);
    return std::nullopt;
}

// Compares the stored counts with each other, with NULL taken as 0. A grid with all three NULL is
// consistent (0 * 0 = 0), while 10 columns by 5 rows with a NULL node count is a mismatch, 50
// against 0.
bool nodeCountMismatch(const QVariant& columns, const QVariant& rows, const QVariant& nodes) {
    const qint64 c = columns.isNull() ? 0 : columns.toLongLong();
    const qint64 r = rows.isNull() ? 0 : rows.toLongLong();
    const qint64 k = nodes.isNull() ? 0 : nodes.toLongLong();
    return c * r != k;
}

// Compares the stored node count with what the definition would give now, which shows that the
// definition was changed after the nodes were made. A valid grid without nodes also counts as a
// mismatch, since its size is at least 1. An invalid definition reports false, as it has no size
// to compare.
bool definitionNodeCountMismatch(const GridDefinition& g, const QVariant& nodes) {
    const std::optional<GridSize> size = gridSize(g);
    return size && size->nodes != (nodes.isNull() ? 0 : nodes.toLongLong());
}

// ---------------------------------------------------------------------------------------------
// Commands

void lockRecord(plat::db::RunTransaction& command, const char* table, const char* keyColumn, int key) {
    // Makes the file-local lockRow() available to code outside this file that runs its own
    // commands.
    lockRow(command, table, keyColumn, key);
}

// Works inside the caller's transaction and takes no lock, so that it can follow deletes in the
// same command. The overload that takes a Database wraps it in a command of its own.
double calcAverageElevation(plat::db::Transaction& transaction, int scenarioId) {
    // The procedure is called through a select because it delivers its result as a row; only the
    // first column is used.
    plat::db::Statement s(
        &transaction,
        QStringLiteral("select * from %1 (:SC_ID)").arg(n(sc::procedures::CALC_AVERAGE_Elevation)));
    s.param(QStringLiteral("SC_ID")).setInteger(scenarioId);
    s.open();
    // No row and a NULL average both give 0.0, so the caller cannot tell "no value" from an
    // average of zero. The value has to be read before the statement is closed.
    const double value = s.eof() || s.isNull(0) ? 0.0 : s.asDouble(0);
    s.close();
    return value;
}

double calcAverageElevation(plat::db::Database& db, const RecordRef& scenario) {
    return inCommand(db, subjectFor("The average elevation of scenario", scenario, "calculated"),
                     [&](plat::db::RunTransaction& command) {
                         lockRow(command, sc::SCENARIOS::kTable, sc::SCENARIOS::SC_ID, scenario.id);
                         return calcAverageElevation(command.transaction(), scenario.id);
                     });
}

// Counts the rows afresh instead of adding or subtracting one, so it gives the right result after
// any number of inserts or deletes and may be repeated freely. Inactive rows count too. Call it
// after the changes and in their transaction.
void updateScenarioCounts(plat::db::Transaction& transaction, int scenarioId) {
    namespace S = sc::SCENARIOS;
    // The first arg() call fills %1 to %9 and the second %10 to %14, so a name added in the middle
    // means renumbering across both. The one :SC_ID parameter serves the four subqueries and the
    // outer condition.
    plat::db::Statement s(
        &transaction, QStringLiteral("update %1 set %2 = (select count(*) from %3 where %4 = :SC_ID), "
                                     "%5 = (select count(*) from %6 where %7 = :SC_ID), "
                                     "%8 = (select count(*) from %9 where %10 = :SC_ID), "
                                     "%11 = (select count(*) from %12 where %13 = :SC_ID) where %14 = :SC_ID")
                          .arg(n(S::kTable), n(S::SC_RP_COUNT), n(sc::RECT_PANELS::kTable),
                               n(sc::RECT_PANELS::RP_SC_ID), n(S::SC_PP_COUNT), n(sc::POLY_PANELS::kTable),
                               n(sc::POLY_PANELS::PP_SC_ID), n(S::SC_SP_COUNT), n(sc::SCAT_POINTS::kTable))
                          .arg(n(sc::SCAT_POINTS::SP_SC_ID), n(S::SC_GP_COUNT), n(sc::GRID_POINTS::kTable),
                               n(sc::GRID_POINTS::GP_SC_ID), n(S::SC_ID)));
    s.param(QStringLiteral("SC_ID")).setInteger(scenarioId);
    s.execute();
}

int addScenario(plat::db::Database& db, const RecordRef& project, int units) {
    namespace S = sc::SCENARIOS;
    // The lock is on the project here, because it is the parent of the new row and the code has to
    // be unique among the project's scenarios.
    return inCommand(db, addSubject("scenario", "project", project), [&](plat::db::RunTransaction& command) {
        plat::db::Transaction& t = command.transaction();
        lockRow(command, sc::PROJECTS::kTable, sc::PROJECTS::PR_ID, project.id);
        const QString code = NextUniqueCodeInParent(
            t, n(S::SC_CODE), n(S::kTable), QStringLiteral("Scenario"), 2, n(S::SC_PR_ID), project.id);
        // The count columns are not written and no recount follows, as a new scenario has no
        // parcels, points or grids yet.
        plat::db::Statement ins(&t,
                                QStringLiteral("insert into %1 (%2, %3, %4, %5, %6) values (:PR_ID, :CODE, "
                                               ":DESCR, :UNITS, 1) returning %7")
                                    .arg(n(S::kTable), n(S::SC_PR_ID), n(S::SC_CODE), n(S::SC_DESCR),
                                         n(S::SC_UNITS), n(S::SC_ACTIVE_OPT), n(S::SC_ID)));
        ins.param(QStringLiteral("PR_ID")).setInteger(project.id);
        ins.param(QStringLiteral("CODE")).setString(code);
        ins.param(QStringLiteral("DESCR")).setString(code + QStringLiteral(" Description"));
        ins.param(QStringLiteral("UNITS")).setInteger(units);
        return insertReturning(ins);
    });
}

int copyScenario(plat::db::Database& db, const RecordRef& scenario, int projectId) {
    return inCommand(db, subjectFor("Scenario", scenario, "copied"), [&](plat::db::RunTransaction& command) {
        plat::db::Transaction& t = command.transaction();
        lockRow(command, sc::SCENARIOS::kTable, sc::SCENARIOS::SC_ID, scenario.id);
        // COPY_SCENARIO's own copy routine, called for the key of the copy so its counts can be
        // checked against what was copied.
        plat::db::Statement IBSP_Copy_SC(&t,
                                         QStringLiteral("select NEW_SC_ID from %1 (:OLD_SC_ID, :NEW_PR_ID)")
                                             .arg(n(sc::procedures::COPY_SCENARIO_INTO)));
        IBSP_Copy_SC.param(QStringLiteral("OLD_SC_ID")).setInteger(scenario.id);
        IBSP_Copy_SC.param(QStringLiteral("NEW_PR_ID")).setInteger(projectId);
        IBSP_Copy_SC.open();
        // The procedure reports the new key as a row. No row means no copy, and this is tested
        // before the key is read from it.
        command.requireRows(IBSP_Copy_SC.eof() ? 0 : 1, 1, n(sc::SCENARIOS::kTable));
        const int copy = int(IBSP_Copy_SC.asInt64(0));
        IBSP_Copy_SC.close();
        // Recounts the copy and not the source, whose rows have not changed.
        updateScenarioCounts(t, copy);
        return copy;
    });
}

void deleteScenario(plat::db::Database& db, const RecordRef& scenario) {
    inCommand(db, subjectFor("Scenario", scenario, "deleted"), [&](plat::db::RunTransaction& command) {
        // The counts are columns of the scenario's own row, so unlike the other deletes this one
        // has nothing to refresh afterwards.
        lockRow(command, sc::SCENARIOS::kTable, sc::SCENARIOS::SC_ID, scenario.id);
        plat::db::StoredProc IBSP_Del_SC(&command.transaction(), n(sc::procedures::DELETE_SCENARIO));
        IBSP_Del_SC.param(QStringLiteral("SC_ID")).setInteger(scenario.id);
        IBSP_Del_SC.execProc();
    });
}

int addRectParcel(plat::db::Database& db, const RecordRef& scenario, int projectId) {
    // The project key is used only to look up the default values; the parcel itself is attached to
    // the scenario.
    return addParcel(db, scenario, projectId, true);
}

int addPolyParcel(plat::db::Database& db, const RecordRef& scenario, int projectId) {
    return addParcel(db, scenario, projectId, false);
}

int addVertex(plat::db::Database& db, const RecordRef& scenario, const RecordRef& parcel) {
    namespace V = sc::POLY_PANEL_POINTS;
    // The parcel is locked instead of the scenario, since the order number is worked out among the
    // vertices of this parcel. No recount follows because the scenario keeps no vertex count.
    return inCommand(db, addSubject("vertex", "parcel", parcel), [&](plat::db::RunTransaction& command) {
        plat::db::Transaction& t = command.transaction();
        lockRow(command, sc::POLY_PANELS::kTable, sc::POLY_PANELS::PP_ID, parcel.id);
        plat::db::Statement last(&t, QStringLiteral("select max(%1) from %2 where %3 = :PP_ID")
                                         .arg(n(V::PPP_ORDER), n(V::kTable), n(V::PPP_PP_ID)));
        last.param(QStringLiteral("PP_ID")).setInteger(parcel.id);
        last.open();
        // max() over no rows still returns one row, holding NULL, so the null test is what catches
        // an empty parcel and starts it at 1. Otherwise the new vertex goes last: after 1, 2 and 5
        // comes 6, and gaps are not filled.
        const qint64 order = last.eof() || last.isNull(0) ? 1 : last.asInt64(0) + 1;
        last.close();
        plat::db::Statement ins(
            &t, QStringLiteral("insert into %1 (%2, %3, %4, %5) values (:SC_ID, :PP_ID, :ORD, 1) "
                               "returning %6")
                    .arg(n(V::kTable), n(V::PPP_SC_ID), n(V::PPP_PP_ID), n(V::PPP_ORDER),
                         n(V::PPP_ACTIVE_OPT), n(V::PPP_ID)));
        // A vertex stores the scenario key as well as the parcel key, so both must come from the
        // same parcel record.
        ins.param(QStringLiteral("SC_ID")).setInteger(scenario.id);
        ins.param(QStringLiteral("PP_ID")).setInteger(parcel.id);
        ins.param(QStringLiteral("ORD")).setInt64(order);
        return insertReturning(ins);
    });
}

void deleteRectParcel(plat::db::Database& db, const RecordRef& scenario, const RecordRef& parcel) {
    inCommand(
        db, subjectFor("Rectangular parcel", parcel, "deleted"), [&](plat::db::RunTransaction& command) {
            lockRow(command, sc::RECT_PANELS::kTable, sc::RECT_PANELS::RP_ID, parcel.id);
            // The parcel key alone selects the row; the scenario key is 0 because it is not used
            // as a filter here.
            execDeleteProc(command.transaction(), sc::procedures::DELETE_RECT_PARCELS, "RP_ID", parcel.id, 0);
            updateScenarioCounts(command.transaction(), scenario.id);
        });
}

void deleteAllRectParcels(plat::db::Database& db, const RecordRef& scenario) {
    inCommand(
        db, QStringLiteral("The rectangular parcels of scenario %1 could not be deleted").arg(scenario.code),
        [&](plat::db::RunTransaction& command) {
            // With no single parcel to lock, the scenario stands for the whole list. Its row is
            // also the one that the recount updates.
            lockRow(command, sc::SCENARIOS::kTable, sc::SCENARIOS::SC_ID, scenario.id);
            // The keys are the reverse of the single delete: parcel 0 and the real scenario key,
            // which asks for all its parcels. Passing 0 for both would leave the procedure without
            // any restriction.
            execDeleteProc(command.transaction(), sc::procedures::DELETE_RECT_PARCELS, "RP_ID", 0,
                           scenario.id);
            updateScenarioCounts(command.transaction(), scenario.id);
        });
}

void deletePolyParcel(plat::db::Database& db, const RecordRef& scenario, const RecordRef& parcel) {
    inCommand(db, subjectFor("Polygonal parcel", parcel, "deleted"), [&](plat::db::RunTransaction& command) {
        lockRow(command, sc::POLY_PANELS::kTable, sc::POLY_PANELS::PP_ID, parcel.id);
        execDeleteProc(command.transaction(), sc::procedures::DELETE_POLY_PARCELS, "PP_ID", parcel.id, 0);
        // Unlike the delete of a rectangular parcel, this also runs the average elevation
        // procedure, not just the recount.
        recalcScenario(command.transaction(), scenario.id);
    });
}

void deleteAllPolyParcels(plat::db::Database& db, const RecordRef& scenario) {
    inCommand(db,
              QStringLiteral("The polygonal parcels of scenario %1 could not be deleted").arg(scenario.code),
              [&](plat::db::RunTransaction& command) {
                  lockRow(command, sc::SCENARIOS::kTable, sc::SCENARIOS::SC_ID, scenario.id);
                  execDeleteProc(command.transaction(), sc::procedures::DELETE_POLY_PARCELS, "PP_ID", 0,
                                 scenario.id);
                  // Runs once after the procedure has removed the whole list, when the scenario
                  // has no polygonal parcels left to count.
                  recalcScenario(command.transaction(), scenario.id);
              });
}

void deleteAllVertices(plat::db::Database& db, const RecordRef& /*scenario*/, const RecordRef& parcel) {
    namespace V = sc::POLY_PANEL_POINTS;
    // The parcel key is enough to find the vertices, so the scenario argument stays unnamed. The
    // parcel itself remains, and the next addVertex() starts again at order 1.
    inCommand(db, QStringLiteral("The vertices of parcel %1 could not be deleted").arg(parcel.code),
              [&](plat::db::RunTransaction& command) {
                  lockRow(command, sc::POLY_PANELS::kTable, sc::POLY_PANELS::PP_ID, parcel.id);
                  deleteChildren(command, V::kTable, V::PPP_PP_ID, "PP_ID", parcel.id);
              });
}

void assignParcelParameterToAll(plat::db::Database& db, const RecordRef& scenario, const RecordRef& parcel,
                                int kind) {
    inCommand(db,
              QStringLiteral("The value of parcel %1 could not be assigned to all parcels").arg(parcel.code),
              [&](plat::db::RunTransaction& command) {
                  // Locks the parcel whose value is the source, so it cannot be changed or deleted
                  // by another user while the procedure spreads the value.
                  lockRow(command, sc::POLY_PANELS::kTable, sc::POLY_PANELS::PP_ID, parcel.id);
                  plat::db::StoredProc proc(&command.transaction(), n(sc::procedures::update_poly));
                  proc.param(QStringLiteral("SC_ID")).setInteger(scenario.id);
                  proc.param(QStringLiteral("PP_ID")).setInteger(parcel.id);
                  // The kind is passed on unchecked; what each number selects is decided in the
                  // procedure, so the callers and the procedure have to agree on it.
                  proc.param(QStringLiteral("VALUE_KIND")).setInteger(kind);
                  proc.execProc();
              });
}

void togglePolyParcelsActive(plat::db::Database& db, const RecordRef& scenario,
                             const std::vector<ToggleRow>& rows) {
    namespace P = sc::POLY_PANELS;
    // The arguments after the rows are the table, its key, its active flag and its parent column,
    // in the order that toggleActive() declares them. All are plain strings, so a swap would
    // compile.
    toggleActive(db, scenario, rows, P::kTable, P::PP_ID, P::PP_ACTIVE_OPT, P::PP_SC_ID,
                 QStringLiteral("The active flags of the parcels of scenario %1 could not be changed")
                     .arg(scenario.code));
}

void toggleScatPointsActive(plat::db::Database& db, const RecordRef& scenario,
                            const std::vector<ToggleRow>& rows) {
    namespace P = sc::SCAT_POINTS;
    toggleActive(db, scenario, rows, P::kTable, P::SP_ID, P::SP_ACTIVE_OPT, P::SP_SC_ID,
                 QStringLiteral("The active flags of the points of scenario %1 could not be changed")
                     .arg(scenario.code));
}

int addScatPoint(plat::db::Database& db, const RecordRef& scenario) {
    namespace P = sc::SCAT_POINTS;
    // The brace list follows the member order of ScenarioChild: table, key, parent, code,
    // description, active flag.
    return addScenarioChild(db, scenario, "point",
                            {P::kTable, P::SP_ID, P::SP_SC_ID, P::SP_CODE, P::SP_DESCR, P::SP_ACTIVE_OPT},
                            QStringLiteral("SCATPT"));
}

namespace {

// Deletes the points one by one within the caller's command, then refreshes the scenario once at
// the end instead of after each point. An empty list deletes nothing but still refreshes.
void deletePointsIn(plat::db::RunTransaction& command, const RecordRef& scenario,
                    const std::vector<int>& keys) {
    // One procedure object serves the whole loop; only its parameters are set again for each
    // point.
    plat::db::StoredProc IBSP_Del_Scat(&command.transaction(), n(sc::procedures::DELETE_SCAT_POINT));
    for (int key : keys) {
        // Each point is locked just before its delete, so a point that another user has already
        // removed is noticed instead of being skipped.
        lockRow(command, sc::SCAT_POINTS::kTable, sc::SCAT_POINTS::SP_ID, key);
        IBSP_Del_Scat.param(QStringLiteral("SP_ID")).setInteger(key);
        IBSP_Del_Scat.param(QStringLiteral("SC_ID")).setInteger(scenario.id);
        IBSP_Del_Scat.execProc();
    }
    recalcScenario(command.transaction(), scenario.id);
}

} // namespace

void deleteScatPoint(plat::db::Database& db, const RecordRef& scenario, const RecordRef& point) {
    // A single delete is a list of one key, so both ways of deleting points take the same path and
    // refresh the same values.
    inCommand(db, subjectFor("Point", point, "deleted"),
              [&](plat::db::RunTransaction& command) { deletePointsIn(command, scenario, {point.id}); });
}

void deleteScatPoints(plat::db::Database& db, const RecordRef& scenario, const std::vector<int>& keys) {
    inCommand(db,
              QStringLiteral("The selected points of scenario %1 could not be deleted").arg(scenario.code),
              [&](plat::db::RunTransaction& command) { deletePointsIn(command, scenario, keys); });
}

namespace {
// The procedure takes the points' measurements and results with them, which a plain delete of the
// points would leave behind without a point.
void deleteAllScatPointsIn(plat::db::Transaction& transaction, int scenarioId) {
    plat::db::StoredProc IBSP_Del_Scat_All(&transaction, n(sc::procedures::DELETE_SCAT_POINTS_ALL));
    IBSP_Del_Scat_All.param(QStringLiteral("SC_ID")).setInteger(scenarioId);
    IBSP_Del_Scat_All.execProc();
}
} // namespace

void deleteAllScatPoints(plat::db::Database& db, const RecordRef& scenario) {
    inCommand(db, QStringLiteral("The points of scenario %1 could not be deleted").arg(scenario.code),
              [&](plat::db::RunTransaction& command) {
                  lockRow(command, sc::SCENARIOS::kTable, sc::SCENARIOS::SC_ID, scenario.id);
                  deleteAllScatPointsIn(command.transaction(), scenario.id);
                  // Must follow the delete, so that the average and the counts are taken from the
                  // emptied list.
                  recalcScenario(command.transaction(), scenario.id);
              });
}

// The caller supplies the writing step as a function, and this method puts the lock, the optional
// delete and the recount around it. The function must not be empty, since calling an empty
// std::function throws.
void importScatteredPoints(plat::db::Database& db, const RecordRef& scenario, bool replace,
                           const std::function<void(plat::db::RunTransaction&)>& store) {
    inCommand(db, QStringLiteral("The points could not be imported into scenario %1").arg(scenario.code),
              [&](plat::db::RunTransaction& command) {
                  lockRow(command, sc::SCENARIOS::kTable, sc::SCENARIOS::SC_ID, scenario.id);
                  // The old points go before the new ones are stored; in the other order the
                  // delete would take the imported points with it. Without replace, the new points
                  // are added to the existing ones.
                  if (replace)
                      deleteAllScatPointsIn(command.transaction(), scenario.id);
                  // The function has to write through the command it is given. Rows written over
                  // another transaction would not be part of this one and could be missed by the
                  // recount below.
                  store(command);
                  updateScenarioCounts(command.transaction(), scenario.id);
              });
}

int addDynamicMeasurement(plat::db::Database& db, const RecordRef& scenario, const RecordRef& point) {
    namespace D = sc::SCAT_POINTS_DYNAMIC;
    // The lock is on the point, as the parent of the measurement. Measurements are not among the
    // counts kept in the scenario, so nothing is refreshed afterwards.
    return inCommand(db, addSubject("measurement", "point", point), [&](plat::db::RunTransaction& command) {
        lockRow(command, sc::SCAT_POINTS::kTable, sc::SCAT_POINTS::SP_ID, point.id);
        // The date is given as 'now', which leaves it to the database to fill in the moment of the
        // insert, not to the clock of the user's machine.
        plat::db::Statement ins(
            &command.transaction(),
            QStringLiteral("insert into %1 (%2, %3, %4, %5) values (:SP_ID, :SC_ID, 1, 'now') "
                           "returning %6")
                .arg(n(D::kTable), n(D::SPD_SP_ID), n(D::SPD_SC_ID), n(D::SPD_ACTIVE_OPT), n(D::SPD_DATE),
                     n(D::SPD_ID)));
        ins.param(QStringLiteral("SP_ID")).setInteger(point.id);
        ins.param(QStringLiteral("SC_ID")).setInteger(scenario.id);
        return insertReturning(ins);
    });
}

void deleteAllMeasurements(plat::db::Database& db, const RecordRef& /*scenario*/, const RecordRef& point) {
    namespace D = sc::SCAT_POINTS_DYNAMIC;
    inCommand(db, QStringLiteral("The measurements of point %1 could not be deleted").arg(point.code),
              [&](plat::db::RunTransaction& command) {
                  lockRow(command, sc::SCAT_POINTS::kTable, sc::SCAT_POINTS::SP_ID, point.id);
                  // Removes only the measurement rows; the point and its place in the scenario's
                  // count stay as they are.
                  deleteChildren(command, D::kTable, D::SPD_SP_ID, "SP_ID", point.id);
              });
}

void deleteMeasurement(plat::db::Query& measurements, const RecordRef& point) {
    // No measurement key is passed: the row to delete is determined by the query itself, so the
    // caller has to have it on the right record. The point serves only for the message.
    plat::db::removeRecord(measurements,
                           QStringLiteral("The measurement of point %1 could not be deleted").arg(point.code),
                           n(sc::SCAT_POINTS_DYNAMIC::kTable));
}

int addGrid(plat::db::Database& db, const RecordRef& scenario) {
    namespace G = sc::GRID_POINTS;
    // Limits and steps are not written here. The definition is checked later, when
    // assignAverageElevation() is asked to create the nodes.
    return addScenarioChild(db, scenario, "grid",
                            {G::kTable, G::GP_ID, G::GP_SC_ID, G::GP_CODE, G::GP_DESCR, G::GP_ACTIVE_OPT},
                            QStringLiteral("GRID"));
}

void deleteGrid(plat::db::Database& db, const RecordRef& scenario, const RecordRef& grid) {
    inCommand(db, subjectFor("Grid", grid, "deleted"), [&](plat::db::RunTransaction& command) {
        lockRow(command, sc::GRID_POINTS::kTable, sc::GRID_POINTS::GP_ID, grid.id);
        // Passes both keys, the grid's and the scenario's, where the single parcel deletes pass 0
        // for the scenario.
        execDeleteProc(command.transaction(), sc::procedures::DELETE_GRID_POINTS, "GP_ID", grid.id,
                       scenario.id);
        recalcScenario(command.transaction(), scenario.id);
    });
}

// Creates the nodes of a grid from its stored definition. There are two kinds of failure: a
// definition that cannot be used comes back as a message in the return value, while database
// errors are left to inCommand. The result nullopt means the procedure has run.
std::optional<QString> assignAverageElevation(plat::db::Database& db, const RecordRef& scenario,
                                              const RecordRef& grid) {
    namespace G = sc::GRID_POINTS;
    // The lambda needs its written return type, because it returns an optional text in one place
    // and nullopt in another, and the compiler cannot deduce a common type from them.
    return inCommand(db, QStringLiteral("The grid points of grid %1 could not be created").arg(grid.code),
                     [&](plat::db::RunTransaction& command) -> std::optional<QString> {
                         plat::db::Transaction& t = command.transaction();
                         // The stored definition, read and locked in the command's own snapshot: the nodes
                         // are made from exactly what was checked.
                         plat::db::Statement def(
                             &t, QStringLiteral("select %1, %2, %3, %4, %5, %6 from %7 where %8 = :GP_ID and "
                                                "%9 = :SC_ID with lock")
                                     .arg(n(G::GP_XMIN), n(G::GP_XMAX), n(G::GP_XSTEP), n(G::GP_YMIN),
                                          n(G::GP_YMAX), n(G::GP_YSTEP), n(G::kTable), n(G::GP_ID))
                                     .arg(n(G::GP_SC_ID)));
                         def.param(QStringLiteral("GP_ID")).setInteger(grid.id);
                         def.param(QStringLiteral("SC_ID")).setInteger(scenario.id);
                         def.open();
                         // No row means that the grid is gone or does not belong to this scenario.
                         // This is tested before any value is read.
                         command.requireRows(def.eof() ? 0 : 1, 1, n(G::kTable));
                         // Treats NULL as 0 just as num() does, so the stored definition is judged
                         // by the same rule as one read through gridDefinition().
                         auto value = [&](int i) { return def.isNull(i) ? 0.0 : def.asDouble(i); };
                         // The positions follow the select list: the x limits and step, then the y
                         // limits and step. This must match the member order of GridDefinition, as
                         // all six are doubles and a swap would go unnoticed.
                         const GridDefinition g{value(0), value(1), value(2), value(3), value(4), value(5)};
                         def.close();
                         // Stops before the procedure starts, so a refused grid creates no nodes.
                         // A range of 0 to 10000 with step 0.1 on both axes would otherwise ask
                         // for 100001 by 100001 points, about ten billion.
                         if (auto refusal = gridSizeRefusal(g))
                             return refusal;
                         plat::db::Statement proc(&t,
                                                  QStringLiteral(" execute procedure %1 ( :GP_ID , :SC_ID )")
                                                      .arg(n(sc::procedures::Set_Grid_avg_elev)));
                         proc.param(QStringLiteral("GP_ID")).setInteger(grid.id);
                         proc.param(QStringLiteral("SC_ID")).setInteger(scenario.id);
                         proc.execute();
                         return std::nullopt;
                     });
}

} // namespace kelb::scenario_editor
