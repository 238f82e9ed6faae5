// The supercritical subsidence factor tool without widgets: the factor, its stored value and report.
#include "calibration/super_crit_sf_core.h"

#include "app/db_names.h"
#include "calc/panel_estimates.h"
#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/format/delphi_format.h"

namespace kelb {

namespace {

namespace SF = schema::SUPER_CRIT_SF;

// Computes a case's supercritical subsidence factor, stores it and words the report.
// RunSuperCritSF reads the inputs under a row lock, passes them to CalculateSuperCritSF and writes
// the factor back in the same transaction. The calculation and the report use no database, so they
// can be run on plain values.
QString s(const char* text) {
    return QString::fromLatin1(text);
}

} // namespace

SuperCritSFResult CalculateSuperCritSF(const SuperCritSFInput& in) {
    SuperCritSFResult r;
    // Stored as the general 15-digit text of the value would give it.
    r.factor = plat::format::roundToSignificant(
        SupercriticalSubsidenceFactor(in.percentHardrock, in.panelType) * 100.0, 15);
    // A depth of 0 is caught before the division. A width of 200 and a depth of 400 give a ratio
    // of 0.5; with a depth of 0 the ratio stays 0 and the flag tells the report not to print it.
    r.ratioDefined = in.depth != 0.0;
    r.ratio = r.ratioDefined ? in.width / in.depth : 0.0;
    return r;
}

// The panel type is worded from the fixed supercritical ratio, not from the case's own ratio, so
// it does not vary with width or depth. Numbers are padded to seven characters with two decimals.
QStringList SuperCritSFReport(const SuperCritSFResult& r) {
    using plat::format::format;
    return {
        QStringLiteral("SUBSIDENCE CALCULATIONS"),
        QStringLiteral("Width-to-Depth ratio: ") +
            (r.ratioDefined ? format(u"%7.2f", {r.ratio})
                            : QStringLiteral("not defined for a panel depth of 0")),
        QStringLiteral("Panel Type: ") + s(PanelGeometryWord(kSupercriticalRatio)),
        QStringLiteral("Supercritical subsidence factor (Smax/m): ") + format(u"%7.2f", {r.factor}),
    };
}

SuperCritSFRun RunSuperCritSF(plat::db::Database& database, int caseId) {
    plat::db::RunTransaction run(database, QStringLiteral("The case could not be calculated"));
    return run.guard([&] {
        SuperCritSFRun result;
        SuperCritSFInput& in = result.input;
        plat::db::Transaction& t = run.transaction();
        // The lock holds the row until the transaction ends, so the inputs cannot change between
        // this read and the update below.
        plat::db::Statement read(
            &t, QStringLiteral("select %1, %2, %3, %4, %5 from %6 where %7 = :SF_ID with lock")
                    .arg(s(SF::SF_CODE), s(SF::SF_PANEL_WIDTH), s(SF::SF_PANEL_DEPTH), s(SF::SF_PERCENT_HR),
                         s(SF::SF_PANEL_TYPE_OPT), s(SF::kTable), s(SF::SF_ID)));
        read.param(QStringLiteral("SF_ID")).setInteger(caseId);
        read.open();
        // A missing case has to end the run here, before any column is read from an empty result.
        if (read.eof())
            run.requireRows(0, 1, s(SF::kTable));
        in.code = read.asString(0).trimmed();
        // Once the code is known, later failures name the case; earlier ones keep the general
        // wording given above.
        run.setSubject(QStringLiteral("Case ") + in.code + QStringLiteral(" could not be calculated"));
        in.width = read.asDouble(1);
        in.depth = read.asDouble(2);
        in.percentHardrock = read.asDouble(3);
        in.panelType = int(read.asInt64(4));
        read.close();

        result.result = CalculateSuperCritSF(in);
        plat::db::Statement write(&t, QStringLiteral("update %1 set %2 = :SSF where %3 = :SF_ID")
                                          .arg(s(SF::kTable), s(SF::SF_SSF), s(SF::SF_ID)));
        write.param(QStringLiteral("SSF")).setDouble(result.result.factor);
        write.param(QStringLiteral("SF_ID")).setInteger(caseId);
        write.execute();
        // The row count is checked before the commit, so an update that did not reach exactly one
        // row is not committed.
        run.requireRows(write, 1, s(SF::kTable));
        run.commit();
        return result;
    });
}

// The position of an item is the stored value, so reordering the list would change the meaning of
// existing cases.
QStringList SuperCritSFMethodItems() {
    return {QStringLiteral("Longwall Mining"), QStringLiteral("High Extraction Room and Pillar Mining")};
}

} // namespace kelb
