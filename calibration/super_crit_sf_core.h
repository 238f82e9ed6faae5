// The supercritical subsidence factor tool without widgets: a case's factor from the hardrock in the
// overburden and the mining method, stored with the case, and its report.
#pragma once

#include <QString>
#include <QStringList>

namespace plat::db {
class Database;
}

namespace kelb {

/// The inputs of one case (columns of SUPER_CRIT_SF; a null column reads 0).
struct SuperCritSFInput {
    QString code;                 ///< SF_CODE
    double width = 0.0;           ///< SF_PANEL_WIDTH, W
    double depth = 0.0;           ///< SF_PANEL_DEPTH, D
    double percentHardrock = 0.0; ///< SF_PERCENT_HR, h
    int panelType = 0;            ///< SF_PANEL_TYPE_OPT: 0 longwall, other room-and-pillar
};

/// What the calculation gives.
struct SuperCritSFResult {
    /// The supercritical subsidence factor in percent, as stored (15 significant digits).
    double factor = 0.0;
    /// The panel's own width-to-depth ratio, for the report only; not defined for a depth of 0.
    double ratio = 0.0;
    bool ratioDefined = false;
};

/// The factor 100 a, a the maximum subsidence factor at the ratio 1.3 (and full extraction for
/// room-and-pillar mining), rounded to 15 significant digits as stored; the panel's width and depth
/// only give the report's ratio. Pure function.
SuperCritSFResult CalculateSuperCritSF(const SuperCritSFInput& input);

/// The report lines (memProgress).
QStringList SuperCritSFReport(const SuperCritSFResult& result);

/// What one press of Calculate did.
struct SuperCritSFRun {
    SuperCritSFInput input;
    SuperCritSFResult result;
};

/// Calculates case \p caseId and stores its factor (SF_SSF), in one transaction that reads the stored
/// inputs with the case's row locked and commits once. A case deleted or changed by another user
/// meanwhile ends it with the lost-race message ("Case <code> could not be calculated because another
/// user changed it at the same time. Nothing was stored."), nothing stored.
/// \throws plat::DbError, plat::db::ConcurrentChangeError.
SuperCritSFRun RunSuperCritSF(plat::db::Database& database, int caseId);

/// The items of the mining-method radio group, for the values 0 and 1.
QStringList SuperCritSFMethodItems();

} // namespace kelb
