// The estimates the scenario editor computes as the user types.
#include "scenarios/parcel_estimates.h"

#include "app/db_names.h"
#include "app/field_bindings.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "platform/db/query.h"
#include "platform/format/delphi_format.h"
#include "scenarios/parcel_estimates_core.h"
#include "scenarios/scenarios.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>

namespace kelb {

namespace {

namespace pe = kelb::parcel_estimates;
namespace sc = kelb::schema;
namespace R = sc::RECT_PANELS;
namespace P = sc::POLY_PANELS;

QString n(const char* name) {
    return QString::fromLatin1(name);
}

// The current record's value of \p field, NULL as 0.
double number(plat::db::Query* q, const char* field) {
    // A column the query does not have reads as 0 too, like a missing record, so callers cannot
    // tell these cases from a stored 0.
    if (!q->active() || q->isEmpty() || q->recNo() < 0 || q->fieldIndex(n(field)) < 0)
        return 0.0;
    const QVariant v = q->field(n(field)).value();
    return v.isNull() ? 0.0 : v.toDouble();
}

// Options are stored as numbers and cut to whole ones here; a NULL option therefore counts as
// choice 0.
int flag(plat::db::Query* q, const char* field) {
    return int(number(q, field));
}

} // namespace

ParcelEstimates::ParcelEstimates(TfrmScenarios& form) : QObject(&form), mForm(form) {
    setObjectName(QStringLiteral("ParcelEstimates"));
    // Kept before an estimate can turn the edit red, so AverageEdgeEffect() has the normal colours
    // to go back to.
    mDepthPalette = form.dbRP_AVERAGE_DEPTH->palette();
    connect(&form, &TfrmScenarios::fieldEdited, this, [this](plat::db::Query* dataset, const QString& field) {
        // Inside the editor's boundary: an estimate that fails says so and the typing goes on.
        mForm.guarded([&] { fieldEdited(dataset, field); });
    });
    form.enableCommand(form.btnCalcSSF, [this] { btnCalcSSFClick(); });
    form.enableCommand(form.btnCalcEdge, [this] { btnCalcEdgeClick(); });
}

// Picks the estimate by the record and the column that changed; other datasets and columns do
// nothing. The edits that receive the results are not among the names tested, so a computed value
// starts no further round.
void ParcelEstimates::fieldEdited(plat::db::Query* dataset, const QString& field) {
    const auto is = [&](const char* name) { return field.compare(n(name), Qt::CaseInsensitive) == 0; };
    if (dataset == mForm.QRP) {
        if (is(R::RP_SUBS_FACTOR_OPT) || is(R::RP_PERCENT_HARDROCK) || is(R::RP_SUBS_FACTOR_PANEL_OPT))
            updateFactor(0);
        else if (is(R::RP_EDGE_EFFECT_OPT) || is(R::RP_WEST_BOUND_YIELD_OPT) ||
                 is(R::RP_EAST_BOUND_YIELD_OPT) || is(R::RP_SOUTH_BOUND_YIELD_OPT) ||
                 is(R::RP_NORTH_BOUND_YIELD_OPT) || is(R::RP_EDGE_EFFECT_ESTIM_OPT))
            UpdateAutoEdgeOffsets();
    } else if (dataset == mForm.QPP) {
        if (is(P::PP_SUBS_FACTOR_OPT) || is(P::PP_PERCENT_HARDROCK) || is(P::PP_SUBS_FACTOR_PANEL_OPT))
            updateFactor(1);
    }
}

void ParcelEstimates::updateFactor(int source) {
    plat::db::Query* record = source == 0 ? mForm.QRP : mForm.QPP;
    // Only while the factor is taken from the hard rock; a text that is no number keeps the last factor.
    if (flag(record, source == 0 ? R::RP_SUBS_FACTOR_OPT : P::PP_SUBS_FACTOR_OPT) != 1)
        return;
    // The percentage comes from the edit's text, so the value being typed counts before the record
    // is posted.
    const std::optional<double> factor = CalcSuperCritSF(source);
    if (!factor)
        return;
    mForm.bindingsOf(record)->writeText(source == 0 ? mForm.dbRP_SUBS_FACTOR_AUTO_CALC
                                                    : mForm.dbPP_SUBS_FACTOR_AUTO_CALC,
                                        plat::format::format(u"%.2f", {*factor}));
}

// The percentage is read from the edit but the panel type from the record: source 0 from QRP, 1
// from QPP, any other value from QSC. Both number tests must accept the trimmed text; otherwise
// the caller gets nothing and decides whether to stay quiet, as updateFactor() does, or to tell
// the user, as btnCalcSSFClick() does.
std::optional<double> ParcelEstimates::CalcSuperCritSF(int source) {
    QLineEdit* edit = source == 0   ? mForm.dbRP_PERCENT_HARDROCK
                      : source == 1 ? mForm.dbPP_PERCENT_HARDROCK
                                    : mForm.dbSC_TOOLS_HARDROCK;
    // A room-and-pillar value never set counts as a longwall panel.
    const bool roomAndPillar = source == 0   ? flag(mForm.QRP, R::RP_SUBS_FACTOR_PANEL_OPT) == 1
                               : source == 1 ? flag(mForm.QPP, P::PP_SUBS_FACTOR_PANEL_OPT) == 1
                                             : flag(mForm.QSC, sc::SCENARIOS::SC_TOOLS_PANEL_OPT) == 1;
    double h = 0.0;
    const QString text = edit->text().trimmed();
    if (!IsNumericValue(text) || !plat::format::tryStrToFloat(text, &h))
        return std::nullopt;
    return pe::CalcSuperCritSF(h, roomAndPillar);
}

std::optional<double> ParcelEstimates::AverageEdgeEffect() {
    plat::db::Query* rect = mForm.QRP;
    pe::EdgeEffectInput in;
    // What the editor holds before the average is computed (and stored) again.
    in.storedAverageElevation = number(mForm.QSC, sc::SCENARIOS::SC_SP_ELEVATION_AVG);
    in.actualAverageElevation = mForm.CalcAverageElevation(mForm.currentRecords().SC_ID);
    in.parcelElevation = number(rect, R::RP_ELEVATION);
    in.west = number(rect, R::RP_WEST_BOUNDARY);
    in.east = number(rect, R::RP_EAST_BOUNDARY);
    // QButtonGroup gives -1 when no button is checked; the mode then stays empty, so the depth is
    // still computed and written but no offset comes back.
    const int estimate = mForm.bgEdgeEstimate->checkedId();
    if (estimate >= 0)
        in.estimate = estimate;
    const pe::EdgeEffectEstimate e = pe::AverageEdgeEffect(in);
    if (e.depthsDiffer)
        mForm.context().dialogs.showMessage(pe::overburdenMessage(e));
    // The General page shows the average just stored.
    if (mForm.QSC->state() == plat::db::DataSetState::Browse && mForm.QSC->active() && !mForm.QSC->isEmpty())
        mForm.QSC->refresh();
    mForm.bindingsOf(rect)->writeText(mForm.dbRP_AVERAGE_DEPTH,
                                      plat::format::format(u"%.2f", {e.actualDepth}));
    // Each run starts from the saved palette: red marks a depth of exactly 0, and any other depth
    // brings the normal colours back.
    QPalette palette = mDepthPalette;
    if (e.actualDepth == 0.0)
        palette.setColor(QPalette::Base, Qt::red);
    mForm.dbRP_AVERAGE_DEPTH->setPalette(palette);
    return e.offset;
}

void ParcelEstimates::UpdateAutoEdgeOffsets() {
    // Id 1 is the automatic mode; with any other choice the auto offsets are left as they are.
    if (mForm.bgRectEdgeEffect->checkedId() != 1)
        return;
    const std::optional<double> average = AverageEdgeEffect();
    if (!average)
        return;
    // The ids go in as west, east, south, north, and the edits below are listed in the same order.
    // Text k belongs to edit k, so the two orders must change together.
    const std::array<QString, 4> texts =
        pe::autoEdgeOffsetTexts(*average, {mForm.bgWestRib->checkedId(), mForm.bgEastRib->checkedId(),
                                           mForm.bgSouthRib->checkedId(), mForm.bgNorthRib->checkedId()});
    QLineEdit* const edits[4] = {mForm.dbRP_WEST_BOUNDARY_EDGE_AUTO, mForm.dbRP_EAST_BOUNDARY_EDGE_AUTO,
                                 mForm.dbRP_SOUTH_BOUNDARY_EDGE_AUTO, mForm.dbRP_NORTH_BOUNDARY_EDGE_AUTO};
    for (std::size_t k = 0; k < 4; ++k)
        mForm.bindingsOf(mForm.QRP)->writeText(edits[k], texts[k]);
}

void ParcelEstimates::btnCalcSSFClick() {
    // scenarioListed() shows its own message when there is no scenario, so a plain return is
    // enough here.
    if (!mForm.scenarioListed() || !mForm.notEditing({mForm.QSC}))
        return;
    const std::optional<double> factor = CalcSuperCritSF(2);
    if (!factor) {
        mForm.context().dialogs.showMessage(
            FieldBindings::invalidTextMessage(mForm.dbSC_TOOLS_HARDROCK->text().trimmed(), false));
        return;
    }
    // The result is set straight into the edit, without the bindings that updateFactor() writes
    // through for a parcel.
    mForm.edtSSF->setText(plat::format::format(u"%.2f", {*factor}));
}

void ParcelEstimates::btnCalcEdgeClick() {
    mForm.context().dialogs.showMessage(QString::fromLatin1(pe::kMsgOptionNotReady));
}

} // namespace kelb
