// The edge-effect offset tool without widgets: the offset, its stored value and report.
#include "calibration/edge_effect_core.h"

#include "app/db_names.h"
#include "calc/panel_estimates.h"
#include "calibration/case_list_core.h"
#include "calibration/profile_function_core.h"
#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/format/delphi_format.h"

namespace kelb {

namespace {

namespace EF = schema::EDGE_EFFECT;

QString s(const char* text) {
    return QString::fromLatin1(text);
}

} // namespace

// Works on the inputs alone, without the database. A width of 300 at a depth of 200 gives the
// ratio 1.5, and the offset then follows from width, depth and mode.
EdgeEffectResult CalculateEdgeEffect(const EdgeEffectInput& in) {
    EdgeEffectResult r;
    // Written as a negation so that a NaN depth is refused together with 0 and negative values. A
    // null depth reads 0 and ends here too, before the division.
    if (!(in.depth > 0.0)) {
        r.refusal = s(kMsgPanelDepth);
        return r;
    }
    r.ratio = in.width / in.depth;
    // Stored as the general 15-digit text of the value would give it.
    r.offset = plat::format::roundToSignificant(EdgeEffectOffset(in.width, in.depth, in.calcMode), 15);
    return r;
}

// Width 80 at depth 200 gives the ratio 0.40, which adds the note and makes five lines instead of
// four. The unrounded ratio is compared, so 0.499 prints as 0.50 and still gets the note.
QStringList EdgeEffectReport(const EdgeEffectResult& r) {
    using plat::format::format;
    QStringList lines{QStringLiteral("EDGE EFFECT CALCULATIONS"),
                      QStringLiteral("Width-to-Depth ratio: ") + format(u"%7.2f", {r.ratio})};
    if (r.ratio < kMinEdgeEffectRatio)
        lines << s(kMsgEdgeEffectRatioBelowLimit);
    lines << QStringLiteral("Panel Type: ") + s(PanelGeometryWord(r.ratio))
          << QStringLiteral("Edge Effect Offset: ") + format(u"%7.2f", {r.offset});
    return lines;
}

// Reads, calculates and writes inside one guarded transaction, so the stored offset always belongs
// to the inputs it was calculated from.
EdgeEffectRun RunEdgeEffect(plat::db::Database& database, int caseId) {
    plat::db::RunTransaction run(database, QStringLiteral("The case could not be calculated"));
    return run.guard([&] {
        EdgeEffectRun result;
        EdgeEffectInput& in = result.input;
        plat::db::Transaction& t = run.transaction();
        // The lock holds the row from this read to the end of the transaction; without it another
        // user could change width or depth before the offset is written.
        plat::db::Statement read(&t,
                                 QStringLiteral("select %1, %2, %3, %4 from %5 where %6 = :EF_ID with lock")
                                     .arg(s(EF::EF_CODE), s(EF::EF_PANEL_WIDTH), s(EF::EF_PANEL_DEPTH),
                                          s(EF::EF_CALC_MODE_OPT), s(EF::kTable), s(EF::EF_ID)));
        read.param(QStringLiteral("EF_ID")).setInteger(caseId);
        read.open();
        // No row means the case is gone. Reporting 0 rows where 1 is needed ends the run with the
        // lost-race error, so the reads below have a row.
        if (read.eof())
            run.requireRows(0, 1, s(EF::kTable));
        in.code = read.asString(0).trimmed();
        // From here on an error names the case; until the code is read, the general text given to
        // the constructor has to do.
        run.setSubject(QStringLiteral("Case ") + in.code + QStringLiteral(" could not be calculated"));
        in.width = read.asDouble(1);
        in.depth = read.asDouble(2);
        in.calcMode = int(read.asInt64(3));
        read.close();

        result.result = CalculateEdgeEffect(in);
        if (!result.result.refusal.isEmpty())
            return result; // nothing written; the transaction rolls back
        plat::db::Statement write(&t, QStringLiteral("update %1 set %2 = :OFFSET where %3 = :EF_ID")
                                          .arg(s(EF::kTable), s(EF::EF_EDGE_EFFECT), s(EF::EF_ID)));
        write.param(QStringLiteral("OFFSET")).setDouble(result.result.offset);
        write.param(QStringLiteral("EF_ID")).setInteger(caseId);
        write.execute();
        // Checked before the commit, so an update that did not hit exactly one row is rolled back.
        run.requireRows(write, 1, s(EF::kTable));
        run.commit();
        return result;
    });
}

// Shares the profile tool's items. Their order matters, as the position is the value stored: 0
// average, 1 conservative.
QStringList EdgeEffectModeItems() {
    return ProfileModeItems();
}

} // namespace kelb
