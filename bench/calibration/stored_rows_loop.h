// The rows a calibration stores, as inserts for a loop inside the engine (bench/support/engine_floor.h):
// the same tables, columns and row counts as the runs write, the values made up per row.
#pragma once

#include "bench/support/engine_floor.h"

namespace kelb::bench {

/// A final calibration's header row per set.
inline EngineLoop staticHeaderLoop(int sc, qint64 sets) {
    return {
        QStringLiteral("insert into STATIC_CALIB_RESULTS (SBR_SC_ID, SBR_ORDER, SBR_RMSE_MODE, SBR_TANB, "
                       "SBR_SMAX, SBR_SLOPE_COEFF, SBR_DEDGE_AVG, SBR_RMSE, SBR_RRMSE) values (%1, :i + 1, "
                       "1, :d, :d + 1, :d + 2, :d + 3, :d + 4, :d + 5)")
            .arg(sc),
        sets};
}

/// Its detail row per set and point, `points` rows per set.
inline EngineLoop staticDetailLoop(int sc, qint64 sets, int points) {
    return {
        QStringLiteral("insert into STATIC_CALIB_RESULTS_DET (SBRD_SBR_ID, SBRD_SP_ID, SBRD_SC_ID, "
                       "SBRD_ORDER, SBRD_SU, SBRD_VX, SBRD_VX_SLOPE, SBRD_VY, SBRD_VY_SLOPE, SBRD_EM, "
                       "SBRD_EG, SBRD_SP_X, SBRD_SP_Y, SBRD_SP_Z, SBRD_SU_MEASURED, SBRD_VX_MEASURED, "
                       "SBRD_VY_MEASURED, SBRD_EM_MEASURED, SBRD_EG_MEASURED) values (1 + :i / %2, "
                       "100 + mod(:i, %2), %1, 1 + mod(:i, %2), :d, :d + 1, :d + 2, :d + 3, :d + 4, "
                       ":d + 5, :d + 5, :d + 6, :d + 7, :d + 8, :d + 9, :d + 10, :d + 11, :d + 12, :d + 13)")
            .arg(sc)
            .arg(points),
        sets * points};
}

/// A dynamic calibration's header row per set.
inline EngineLoop dynamicHeaderLoop(int sc, qint64 sets) {
    return {QStringLiteral("insert into DYNAM_CALIB_RESULTS (DBR_SC_ID, DBR_ORDER, DBR_RMSE_MODE, DBR_TANB, "
                           "DBR_SMAX, DBR_DEDGE_AVG, DBR_BS, DBR_TIME_FACTOR, DBR_SLOPE_COEFF, "
                           "DBR_SLOPE_CORR_OPT, DBR_RMSE, DBR_RRMSE) values (%1, :i + 1, 1, :d, :d + 1, "
                           ":d + 2, 0.3, :d + 3, :d + 4, 1, :d + 5, :d + 6)")
                .arg(sc),
            sets};
}

/// Its detail row per set and measurement, `measurements` rows per set.
inline EngineLoop dynamicDetailLoop(int sc, qint64 sets, int measurements) {
    return {QStringLiteral("insert into DYNAM_CALIB_RESULTS_DET (DBRD_DBR_ID, DBRD_SP_ID, DBRD_SC_ID, "
                           "DBRD_DIST_TO_FACE, DBRD_SU, DBRD_SU_MEASURED, DBRD_TX, DBRD_TY, DBRD_VX, "
                           "DBRD_VX_SLOPE, DBRD_VX_MEASURED, DBRD_VY, DBRD_VY_SLOPE, DBRD_VY_MEASURED, "
                           "DBRD_EX, DBRD_EY) values (1 + :i / %2, 100, %1, :d, :d + 1, :d + 2, :d + 3, "
                           ":d + 4, :d + 5, :d + 6, :d + 7, :d + 8, :d + 9, :d + 10, :d + 11, :d + 12)")
                .arg(sc)
                .arg(measurements),
            sets * measurements};
}

} // namespace kelb::bench
