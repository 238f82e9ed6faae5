// The polygonal parcel checks of the scenario editor: snapshots, refusals, plans and their writes.
#include "scenarios/parcel_check_core.h"

#include "app/db_names.h"
#include "platform/db/database.h"
#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/format/delphi_format.h"

#include <algorithm>
#include <cmath>

namespace kelb::parcel_check {

namespace {

namespace sc = kelb::schema;
namespace P = sc::POLY_PANELS;
namespace V = sc::POLY_PANEL_POINTS;

// Turns a parcel's stored row and vertices into a plan of changes and writes such plans back. The
// path runs from readParcel through checkRefusal and checkElevations to planCheck or
// planEdgeEffect, then edgeRefusal and writeChecks; checkLines and edgeEffectLines put a plan into
// words. Planning touches no database, and the snapshot travels inside the plan. writeChecks
// compares it with a fresh read under lock, so a plan must keep the snapshot it was made from. The
// two reversing commands need no plan and act on the stored rows directly.
QString n(const char* name) {
    return QString::fromLatin1(name);
}

QString msg(const char* text) {
    return QString::fromLatin1(text);
}

QString general(double value) {
    return plat::format::formatFloat(u"", value);
}

// The elevation as the general number format writes it into the statement of the Part's text.
double asWritten(double value) {
    // Fifteen significant digits drop the noise of binary fractions: 0.30000000000000004 becomes
    // 0.3. planCheck and writeChecks both round this way, so the planned vertices and the updated
    // rows hold the same elevation.
    return plat::format::roundToSignificant(value, 15);
}

// Numbers are compared exactly, without a tolerance, because both sides come from the same reading
// code. The null flags are compared separately, so a coordinate changed from NULL to a number
// counts as a change whatever value stands in for NULL.
bool sameVertex(const StoredParcelVertex& a, const StoredParcelVertex& b) {
    const ParcelVertex& x = a.vertex;
    const ParcelVertex& y = b.vertex;
    return a.xNull == b.xNull && a.yNull == b.yNull && a.zNull == b.zNull && x.PPP_ID == y.PPP_ID &&
           x.PPP_ORDER == y.PPP_ORDER && x.PPP_X == y.PPP_X && x.PPP_Y == y.PPP_Y && x.PPP_Z == y.PPP_Z &&
           x.xEdgeNull == y.xEdgeNull && x.yEdgeNull == y.yEdgeNull && x.PPP_X_EDGE == y.PPP_X_EDGE &&
           x.PPP_Y_EDGE == y.PPP_Y_EDGE;
}

bool sameParcel(const ParcelSnapshot& a, const ParcelSnapshot& b) {
    // The elevation can be NULL, so its presence is compared first and its value only when both
    // sides have one. The edge fields were read with NULL as 0, so NULL and 0 count as equal
    // there.
    if (a.elevation.isNull() != b.elevation.isNull() ||
        (!a.elevation.isNull() && a.elevation.toDouble() != b.elevation.toDouble()) ||
        a.edgeOption != b.edgeOption || a.edgeAverage != b.edgeAverage ||
        a.vertices.size() != b.vertices.size())
        return false;
    // Compares position by position, which works because both lists come from ReadParcelVertices.
    // The sizes were found equal above, so the index is valid in both.
    for (std::size_t k = 0; k < a.vertices.size(); ++k)
        if (!sameVertex(a.vertices[k], b.vertices[k]))
            return false;
    return true;
}

// The ring of the first n - 1 points (the closing vertex left out), repeats dropped.
std::vector<TPoint2D> ringOf(const std::vector<ParcelVertex>& v, bool edges) {
    std::vector<TPoint2D> ring;
    // Testing k + 1 < size instead of k < size - 1 keeps an empty list from wrapping the unsigned
    // size around.
    for (std::size_t k = 0; k + 1 < v.size(); ++k) {
        const TPoint2D p{edges ? v[k].PPP_X_EDGE : v[k].PPP_X, edges ? v[k].PPP_Y_EDGE : v[k].PPP_Y};
        if (ring.empty() || !(ring.back() == p))
            ring.push_back(p);
    }
    // Removes points at the end that repeat the first one. Stored points A, A, B, C, A, A give A,
    // B, C, A in the loop above and A, B, C here. The size test keeps one point when all coincide.
    while (ring.size() > 1 && ring.back() == ring.front())
        ring.pop_back();
    return ring;
}

} // namespace

// Row and vertices are read in the caller's transaction. writeChecks depends on that: it calls
// this after locking the parcel, to see the state it is about to change.
ParcelSnapshot readParcel(plat::db::Transaction& transaction, const RecordRef& parcel) {
    plat::db::Statement s(&transaction, QStringLiteral("select %1, %2, %3, %4, %5 from %6 where %7 = :PP_ID")
                                            .arg(n(P::PP_SC_ID), n(P::PP_CODE), n(P::PP_ELEVATION),
                                                 n(P::PP_EDGE_EFFECT_OPT), n(P::PP_EDGE_EFFECT_AVERAGE),
                                                 n(P::kTable), n(P::PP_ID)));
    s.param(QStringLiteral("PP_ID")).setInteger(parcel.id);
    s.open();
    if (s.eof())
        throw plat::db::ConcurrentChangeError(
            QStringLiteral("Parcel %1 is no longer there: another user deleted it. Nothing was stored.")
                .arg(parcel.code),
            QStringLiteral("0 of 1 rows of %1 found").arg(n(P::kTable)));
    ParcelSnapshot p;
    // The stored code replaces the caller's, which may come from a list loaded earlier; the
    // caller's serves when the column is NULL.
    p.parcel = {parcel.id, s.isNull(1) ? parcel.code : s.asString(1).trimmed()};
    p.scenarioId = s.isNull(0) ? 0 : int(s.asInt64(0));
    p.elevation = s.isNull(2) ? QVariant() : QVariant(s.asDouble(2));
    p.edgeOption = s.isNull(3) ? 0 : int(s.asInt64(3));
    p.edgeAverage = s.isNull(4) ? 0.0 : s.asDouble(4);
    s.close();
    p.vertices = ReadParcelVertices(transaction, parcel.id);
    return p;
}

// The read snapshot lives until the return, so the parcel row and its vertices come from one state
// of the database even while others write.
ParcelSnapshot readParcel(plat::db::Database& db, const RecordRef& parcel) {
    plat::db::ReadSnapshot snapshot(db);
    return readParcel(snapshot.transaction(), parcel);
}

// Returns the first reason found, in the order vertex count, outline, elevation. The count is of
// stored vertices, a repeated closing vertex included.
std::optional<QString> checkRefusal(const ParcelSnapshot& parcel) {
    if (parcel.vertices.size() < 3)
        return QString::fromLatin1(kMsgTooFewVertices);
    if (auto refusal = ParcelOutlineRefusal(parcel.vertices, parcel.parcel.code))
        return refusal;
    if (parcel.elevation.isNull())
        return QStringLiteral("Parcel %1 has no average parcel elevation: enter it (or use \"Calculate Avg "
                              "Elev.\") before the check.")
            .arg(parcel.parcel.code);
    return std::nullopt;
}

// With a parcel elevation of 100 and vertices at 80, 90 and NULL, the average is 170 / 2 = 85,
// missing is 1 and the ratio is 15 / 85, about 0.18, so the question is asked. A stored closing
// vertex counts in the average like the others.
ElevationCheck checkElevations(const ParcelSnapshot& parcel) {
    ElevationCheck c;
    c.elevation = parcel.elevation.isNull() ? 0.0 : parcel.elevation.toDouble();
    double sum = 0.0;
    int count = 0;
    for (const StoredParcelVertex& v : parcel.vertices) {
        if (v.zNull) {
            ++c.missing;
            continue;
        }
        sum += v.vertex.PPP_Z;
        ++count;
    }
    c.average = count > 0 ? sum / count : 0.0;
    c.differs = c.average != c.elevation || c.missing > 0;
    // Equal values skip the division, which also covers both being 0. With an average of 0 the
    // divisor is the elevation, which then differs from 0, so the ratio is 1.
    if (c.average != c.elevation)
        c.ratio = std::fabs(c.elevation - c.average) / std::fabs(c.average != 0.0 ? c.average : c.elevation);
    // The limit itself does not ask: an average of 100 against an elevation of 110 gives 0.1. A
    // single vertex without elevation asks whatever the ratio.
    c.ask = c.ratio > 0.1 || c.missing > 0;
    return c;
}

QString missingElevationsLine(const ParcelSnapshot& parcel, int missing) {
    return QStringLiteral("%1 of the %2 vertices of parcel %3 have no elevation")
        .arg(missing)
        .arg(parcel.vertices.size())
        .arg(parcel.parcel.code);
}

// Compares x and y exactly and ignores the elevation, so a last vertex a millimetre off counts as
// open. Lists of zero or one vertex count as closed, and the size test also protects front() and
// back().
bool needsClosing(const ParcelSnapshot& parcel) {
    const std::vector<StoredParcelVertex>& v = parcel.vertices;
    return v.size() > 1 && (v.front().vertex.PPP_X != v.back().vertex.PPP_X ||
                            v.front().vertex.PPP_Y != v.back().vertex.PPP_Y);
}

// Works on a copy of the vertices and leaves plan.snapshot as read, since writeChecks must find
// those very values in the database.
CheckPlan planCheck(const ParcelSnapshot& parcel, const CheckAnswers& answers) {
    CheckPlan plan;
    plan.snapshot = parcel;
    plan.changeElevations = answers.changeElevations;
    std::vector<ParcelVertex> vertices = VerticesOf(parcel.vertices);
    if (answers.changeElevations) {
        // checkRefusal must have passed before, because a NULL elevation would turn into 0 here.
        const double z = asWritten(parcel.elevation.toDouble());
        for (ParcelVertex& v : vertices)
            v.PPP_Z = z;
    }
    ParcelOutlineOptions options;
    options.close = answers.close;
    options.cleanAndOrient = true;
    // Option 1 ends in one of three ways: declined by the user, declined because the outline stays
    // open, or applied. In the first two the edge step keeps its default and offsetApplied stays
    // false, so edgeRefusal has nothing to judge.
    if (parcel.edgeOption == 1) {
        if (!answers.applyEdgeEffect) {
            plan.edgeDeclined = true;
        } else if (!answers.close && needsClosing(parcel)) {
            // The offset is taken of the outline without its closing vertex: of an open outline
            // that would drop a real vertex.
            plan.edgeDeclined = plan.edgeOpenOutline = true;
        } else {
            options.edges = ParcelEdgeStep::Offset;
            options.offset = parcel.edgeAverage;
            plan.offsetApplied = true;
        }
    } else if (parcel.edgeOption == 2) {
        options.edges = ParcelEdgeStep::FillMissing;
    }
    plan.outline = PlanParcelOutline(vertices, options);
    return plan;
}

// The caller must have checked that the parcel's edge option is 1 and that closing is agreed;
// neither is tested here. Without cleaning and orienting, checkLines would not fit this plan, so
// edgeEffectLines reports it.
CheckPlan planEdgeEffect(const ParcelSnapshot& parcel, bool close) {
    CheckPlan plan;
    plan.snapshot = parcel;
    ParcelOutlineOptions options;
    options.close = close;
    options.cleanAndOrient = false;
    options.edges = ParcelEdgeStep::Offset;
    options.offset = parcel.edgeAverage;
    plan.offsetApplied = true;
    plan.outline = PlanParcelOutline(VerticesOf(parcel.vertices), options);
    return plan;
}

std::optional<QString> edgeRefusal(const CheckPlan& plan) {
    const ParcelOutlinePlan& o = plan.outline;
    // Nothing to judge when no offset was applied or when the outline routine found no outline to
    // offset.
    if (!plan.offsetApplied || o.offsetOutlineEmpty)
        return std::nullopt;
    const std::vector<TPoint2D> outline = ringOf(o.vertices, false);
    const std::vector<TPoint2D> edges = ringOf(o.vertices, true);
    // The sign of the doubled area gives the direction of a ring, so the product is positive only
    // when both run the same way. Doubled areas of 200 and -50 give -10000: the offset turned the
    // parcel inside out. An area of 0 is refused too.
    const double a = RingDoubleArea(outline);
    const double b = RingDoubleArea(edges);
    // An offset wider than the parcel turns its outline inside out or makes it cross itself.
    if (edges.size() < 3 || RingCrossesItself(edges) || !(a * b > 0))
        return QStringLiteral("The edge effect offset of %1 is too large for parcel %2: the offset outline "
                              "would cross itself. The parcel was not changed.")
            .arg(plat::format::format(u"%.2f", {plan.snapshot.edgeAverage}), plan.snapshot.parcel.code);
    return std::nullopt;
}

// With detail, a plan of five vertices gives ten coordinate lines and the closing line. The lines
// are for the memo alone, as none is a notice.
std::vector<CheckLine> edgeEffectLines(const CheckPlan& plan, bool detail) {
    std::vector<CheckLine> lines;
    if (detail)
        for (const ParcelVertex& v : plan.outline.vertices) {
            lines.push_back({QStringLiteral("xi = ") + general(v.PPP_X_EDGE), false, true});
            lines.push_back({QStringLiteral("yi = ") + general(v.PPP_Y_EDGE), false, true});
        }
    lines.push_back({msg(kMsgEdgeEnded), false, true});
    return lines;
}

// Meant for a plan that has been stored, since its wording states changes as done. It reads the
// plan alone, so the caller can build the lines after the transaction has ended.
std::vector<CheckLine> checkLines(const CheckPlan& plan, bool detail) {
    std::vector<CheckLine> lines;
    if (plan.changeElevations)
        lines.push_back({msg(kMsgElevationsUpdated) +
                             plat::format::format(u"%10.2f", {plan.snapshot.elevation.toDouble()}),
                         true, true});
    if (!plan.outline.deleted.empty())
        lines.push_back(
            {msg(kMsgDuplicatesDeleted) + QString::number(plan.outline.deleted.size()), true, false});
    // The rotate lines appear here because the outline plan reverses the order itself;
    // rotateParcelPoints is not called during a check.
    if (plan.outline.reversed) {
        lines.push_back({msg(kMsgClockwise), true, false});
        lines.push_back({msg(kMsgRotateStarted), false, true});
        lines.push_back({msg(kMsgRotateEnded), false, true});
    } else {
        lines.push_back({msg(kMsgCounterClockwise), true, false});
    }
    switch (plan.snapshot.edgeOption) {
    case 1:
        lines.push_back({msg(kMsgEdgeStarted), false, true});
        lines.push_back({msg(kMsgEdgeAbout), false, true});
        if (plan.edgeOpenOutline)
            lines.push_back({QStringLiteral("The outline of parcel %1 is not closed: the edge effect was not "
                                            "calculated.")
                                 .arg(plan.snapshot.parcel.code),
                             true, true});
        // A plan whose edge effect was declined gets the two opening lines but no end line. For an
        // open outline the notice above stands in between.
        if (!plan.edgeDeclined)
            for (const CheckLine& l : edgeEffectLines(plan, detail))
                lines.push_back(l);
        break;
    // Manual edges are filled in without a line of their own.
    case 2:
        break;
    // Takes in a parcel whose option is NULL, which readParcel turns into 0.
    default:
        lines.push_back({msg(kMsgNoEdgeOption), true, false});
    }
    return lines;
}

// The plans share one transaction, so an exception at the third parcel also undoes the first two.
// The vector is not const because WriteParcelOutline works on the outline inside each plan.
void writeChecks(plat::db::Database& db, const RecordRef& scenario, std::vector<CheckPlan>& plans,
                 const QString& subject) {
    scenario_editor::inCommand(db, subject, [&](plat::db::RunTransaction& command) {
        plat::db::Transaction& t = command.transaction();
        // The scenario is locked first and the parcels after it, in the order of the plans.
        // Keeping this order matters: commands that take the same locks in different orders can
        // block each other.
        scenario_editor::lockRecord(command, sc::SCENARIOS::kTable, sc::SCENARIOS::SC_ID, scenario.id);
        plat::db::Statement elevations(&t, QStringLiteral("update %1 set %2 = :Z where %3 = :PP_ID")
                                               .arg(n(V::kTable), n(V::PPP_Z), n(V::PPP_PP_ID)));
        for (CheckPlan& plan : plans) {
            const RecordRef& parcel = plan.snapshot.parcel;
            // The lock has to come before the comparison; otherwise another user could change the
            // parcel between the comparison and the write.
            scenario_editor::lockRecord(command, P::kTable, P::PP_ID, parcel.id);
            // What was checked is what is written: a parcel changed since it was read is a lost race.
            if (!sameParcel(readParcel(t, parcel), plan.snapshot))
                throw plat::db::ConcurrentChangeError(
                    QString(), QStringLiteral("parcel %1 or its vertices changed").arg(parcel.code));
            if (plan.changeElevations) {
                elevations.param(QStringLiteral("Z"))
                    .setDouble(asWritten(plan.snapshot.elevation.toDouble()));
                elevations.param(QStringLiteral("PP_ID")).setInteger(parcel.id);
                elevations.execute();
                // The update sets one value on all vertices of the parcel, so it must touch as
                // many rows as the snapshot holds. It runs before WriteParcelOutline, while the
                // table still has that number of rows.
                command.requireRows(elevations, qint64(plan.snapshot.vertices.size()), n(V::kTable));
            }
            WriteParcelOutline(command, scenario.id, parcel.id, plan.outline);
        }
    });
}

// Needs no snapshot, because the update negates whatever orders are stored at that moment. Orders
// 1, 2, 3, 4 become -1, -2, -3, -4, which read in ascending order gives the former fourth vertex
// first. A closed outline stays closed, as its two equal ends swap places.
void rotateParcelPoints(plat::db::Database& db, const RecordRef& /*scenario*/, const RecordRef& parcel) {
    scenario_editor::inCommand(
        db, QStringLiteral("The vertex order of parcel %1 could not be reversed").arg(parcel.code),
        [&](plat::db::RunTransaction& command) {
            scenario_editor::lockRecord(command, P::kTable, P::PP_ID, parcel.id);
            plat::db::Statement s(&command.transaction(),
                                  QStringLiteral("update %1 set %2 = -%2 where %3 = :PP_ID")
                                      .arg(n(V::kTable), n(V::PPP_ORDER), n(V::PPP_PP_ID)));
            s.param(QStringLiteral("PP_ID")).setInteger(parcel.id);
            s.execute();
        });
}

// The reordering itself happens in a stored procedure of the database. The scenario is locked
// before the call, the same record writeChecks locks first, so the two wait for each other on one
// scenario.
void reverseScatProfile(plat::db::Database& db, const RecordRef& scenario) {
    scenario_editor::inCommand(
        db, QStringLiteral("The point order of scenario %1 could not be reversed").arg(scenario.code),
        [&](plat::db::RunTransaction& command) {
            scenario_editor::lockRecord(command, sc::SCENARIOS::kTable, sc::SCENARIOS::SC_ID, scenario.id);
            plat::db::Statement s(
                &command.transaction(),
                QStringLiteral("Execute procedure %1 (:SC_ID)").arg(n(sc::procedures::reverse_scat_profile)));
            s.param(QStringLiteral("SC_ID")).setInteger(scenario.id);
            s.execute();
        });
}

} // namespace kelb::parcel_check
