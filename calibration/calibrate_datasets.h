// The select texts of the calibration form's datasets and the statement its scenario row posts with.
#pragma once

#include "app/db_names.h"
#include "scenarios/scenarios_datasets.h"

#include <QString>
#include <QStringList>

namespace kelb::calibrate_sql {

using kelb::scenarios_sql::n;

/// The active rows of `table` whose `column` is the parameter `param`, in `order`.
inline QString selectActiveWhere(const char* table, const char* column, const char* param, const char* active,
                                 const QString& order) {
    return QStringLiteral("select * from %1 where %2 = :%3 and %4 = 1 order by %5")
        .arg(n(table), n(column), n(param), n(active), order);
}
/// A search's parameter sets of the scenario (parameter SC_ID), best fit first; sets without a fit
/// (NULL RMSE) come last, each in its `order`.
inline QString selectBestFitFirst(const char* table, const char* scenario, const char* rmse,
                                  const char* order) {
    return QStringLiteral("select * from %1 where %2 = :SC_ID order by %3 nulls last, %4")
        .arg(n(table), n(scenario), n(rmse), n(order));
}

/// The current project (parameter PR_ID).
inline QString QPR() {
    return kelb::scenarios_sql::QPR();
}
/// The project's scenarios by code (parameter PR_ID; with `search` also PATTERN, see
/// kelb::scenarios_sql::searchPattern).
inline QString QDD_Grid(bool search) {
    return kelb::scenarios_sql::QDD_Grid(search);
}
/// The list's current scenario (parameter SC_ID).
inline QString QSC() {
    return kelb::scenarios_sql::QSC();
}
/// The scenario's active rectangular panels.
inline QString QRP() {
    namespace T = kelb::schema::RECT_PANELS;
    return selectActiveWhere(T::kTable, T::RP_SC_ID, "SC_ID", T::RP_ACTIVE_OPT, n(T::RP_ID));
}
/// The scenario's active scattered points in their order.
inline QString QSP() {
    namespace T = kelb::schema::SCAT_POINTS;
    return selectActiveWhere(T::kTable, T::SP_SC_ID, "SC_ID", T::SP_ACTIVE_OPT,
                             n(T::SP_ORDER) + QStringLiteral(", ") + n(T::SP_ID));
}
/// The scenario's active polygonal parcels.
inline QString QPP() {
    namespace T = kelb::schema::POLY_PANELS;
    return selectActiveWhere(T::kTable, T::PP_SC_ID, "SC_ID", T::PP_ACTIVE_OPT, n(T::PP_ID));
}
/// The current parcel's vertices in their order (parameter PP_ID).
inline QString QPPD() {
    namespace T = kelb::schema::POLY_PANEL_POINTS;
    return kelb::scenarios_sql::selectWhere(T::kTable, T::PPP_PP_ID, "PP_ID", n(T::PPP_ORDER));
}
/// The scenario's final-calibration parameter sets, best fit first; sets without a fit (NULL
/// RMSE) come last.
inline QString QSBR() {
    namespace T = kelb::schema::STATIC_CALIB_RESULTS;
    return selectBestFitFirst(T::kTable, T::SBR_SC_ID, T::SBR_RMSE, T::SBR_ORDER);
}
/// The points of the current parameter set (parameter SBR_ID).
inline QString QSBRD() {
    namespace T = kelb::schema::STATIC_CALIB_RESULTS_DET;
    return kelb::scenarios_sql::selectWhere(T::kTable, T::SBRD_SBR_ID, "SBR_ID", n(T::SBRD_ORDER));
}
/// The scenario's dynamic-calibration parameter sets, best fit first, sets without a fit last.
inline QString QDBR() {
    namespace T = kelb::schema::DYNAM_CALIB_RESULTS;
    return selectBestFitFirst(T::kTable, T::DBR_SC_ID, T::DBR_RMSE, T::DBR_ORDER);
}
/// The measurements of the current dynamic parameter set (parameter DBR_ID).
inline QString QDBRD() {
    namespace T = kelb::schema::DYNAM_CALIB_RESULTS_DET;
    return kelb::scenarios_sql::selectWhere(T::kTable, T::DBRD_DBR_ID, "DBR_ID", n(T::DBRD_ORDER));
}
/// The current point's active dynamic measurements, oldest first (parameter SP_ID).
inline QString QSPD_Grid() {
    namespace T = kelb::schema::SCAT_POINTS_DYNAMIC;
    return selectActiveWhere(T::kTable, T::SPD_SP_ID, "SP_ID", T::SPD_ACTIVE_OPT, n(T::SPD_DATE));
}
/// The post of the scenario row: only the settings the form edits, so a post never puts back
/// dates, counts or results stored after the row was read.
inline QString IBUSC_Modify(const QStringList& columns) {
    namespace T = kelb::schema::SCENARIOS;
    return kelb::scenarios_sql::modifyStatement(T::kTable, T::SC_ID, columns);
}
inline QString IBUSC_Refresh() {
    namespace T = kelb::schema::SCENARIOS;
    return kelb::scenarios_sql::refreshStatement(T::kTable, T::SC_ID);
}

} // namespace kelb::calibrate_sql
