// The edge-effect offset tool without widgets: a case's offset from its width, depth and calculation
// mode, stored with the case, and its report.
#pragma once

#include <QString>
#include <QStringList>

namespace plat::db {
class Database;
}

namespace kelb {

/// The report line of a panel narrower than the ratio 0.5 (its offset is 0).
inline constexpr char kMsgEdgeEffectRatioBelowLimit[] = "*Ratio < 0.5; edge effect not calculated. ";

/// The inputs of one case (columns of EDGE_EFFECT; a null column reads 0).
struct EdgeEffectInput {
    QString code;       ///< EF_CODE
    double width = 0.0; ///< EF_PANEL_WIDTH, W
    double depth = 0.0; ///< EF_PANEL_DEPTH, D
    int calcMode = 0;   ///< EF_CALC_MODE_OPT: 0 average, other conservative
};

/// What the calculation gives. When `refusal` is not empty nothing was computed.
struct EdgeEffectResult {
    QString refusal;
    double ratio = 0.0;  ///< W / D
    double offset = 0.0; ///< the offset as stored (15 significant digits), in the case's length unit
};

/// The offset EdgeEffectOffset(W, D, mode), rounded to 15 significant digits as stored; refused for
/// a depth of 0 or less. Pure function.
EdgeEffectResult CalculateEdgeEffect(const EdgeEffectInput& input);

/// The report lines (memProgress) of a calculated case.
QStringList EdgeEffectReport(const EdgeEffectResult& result);

/// What one press of Calculate did.
struct EdgeEffectRun {
    EdgeEffectInput input;
    EdgeEffectResult result;
};

/// Calculates case \p caseId and stores its offset (EF_EDGE_EFFECT) in one transaction that reads
/// the stored inputs with the case's row locked and commits once; a refused calculation writes
/// nothing. A case deleted or changed by another user meanwhile ends it with the lost-race message
/// ("Case <code> could not be calculated because another user changed it at the same time. Nothing
/// was stored."). \throws plat::DbError, plat::db::ConcurrentChangeError.
EdgeEffectRun RunEdgeEffect(plat::db::Database& database, int caseId);

/// The items of the calculation-mode radio group, for the values 0 and 1.
QStringList EdgeEffectModeItems();

} // namespace kelb
