// The select texts of the calculation form's datasets and their display formats.
#pragma once

#include "app/db_names.h"

#include <QString>
#include <QStringList>

namespace kelb::calculate_sql {

namespace detail {
inline QString n(const char* name) {
    return QString::fromLatin1(name);
}
} // namespace detail

/// The current project (parameter PR_ID).
inline QString QPR() {
    using namespace kelb::schema;
    return QStringLiteral("select * from %1 where %2 = :PR_ID")
        .arg(detail::n(PROJECTS::kTable), detail::n(PROJECTS::PR_ID));
}

/// The project's active scenarios by code (parameter PR_ID); with `search`, only codes that
/// contain the text (parameter PATTERN, "%" + upper-cased text + "%").
inline QString QDD_Grid(bool search) {
    namespace S = kelb::schema::SCENARIOS;
    using detail::n;
    return QStringLiteral("select %1, %2, %3, %4 from %5 where %6 = :PR_ID and %3 = 1%7 order by %2")
        .arg(n(S::SC_ID), n(S::SC_CODE), n(S::SC_ACTIVE_OPT), n(S::SC_PRED_POINTS_OPT), n(S::kTable),
             n(S::SC_PR_ID),
             search ? QStringLiteral(" and upper(%1) like :PATTERN").arg(n(S::SC_CODE)) : QString());
}

/// The current scenario (parameter SC_ID from QDD_Grid).
inline QString QSC() {
    namespace S = kelb::schema::SCENARIOS;
    return QStringLiteral("select * from %1 where %2 = :SC_ID")
        .arg(detail::n(S::kTable), detail::n(S::SC_ID));
}

/// IBUSC: the form edits only the dynamic option, so only that column is written back (a row
/// another form changed meanwhile keeps its other values).
inline QString IBUSC_Modify() {
    namespace S = kelb::schema::SCENARIOS;
    return QStringLiteral("update %1 set %2 = :%2 where %3 = :OLD_%3")
        .arg(detail::n(S::kTable), detail::n(S::SC_CALC_DYNAM_ON_MEAS), detail::n(S::SC_ID));
}

/// Rows of `table` whose `parent` column equals parameter `param`, optionally active only and ordered.
inline QString detailSelect(const char* table, const char* parent, const char* param, const char* active,
                            const QString& order) {
    using detail::n;
    QString sql = QStringLiteral("select * from %1 where %2 = :%3").arg(n(table), n(parent), n(param));
    if (active)
        sql += QStringLiteral(" and %1 = 1").arg(n(active));
    if (!order.isEmpty())
        sql += QStringLiteral(" order by ") + order;
    return sql;
}

inline QString QRP() {
    namespace T = kelb::schema::RECT_PANELS;
    return detailSelect(T::kTable, T::RP_SC_ID, "SC_ID", T::RP_ACTIVE_OPT, detail::n(T::RP_ID));
}
inline QString QPP() {
    namespace T = kelb::schema::POLY_PANELS;
    return detailSelect(T::kTable, T::PP_SC_ID, "SC_ID", T::PP_ACTIVE_OPT, detail::n(T::PP_ID));
}
inline QString QPPD() {
    namespace T = kelb::schema::POLY_PANEL_POINTS;
    return detailSelect(T::kTable, T::PPP_PP_ID, "PP_ID", nullptr, detail::n(T::PPP_ORDER));
}
/// The scenario's active points by order; with `search`, only codes containing the text
/// (parameter PATTERN).
inline QString QSP(bool search) {
    namespace T = kelb::schema::SCAT_POINTS;
    using detail::n;
    QString sql = detailSelect(T::kTable, T::SP_SC_ID, "SC_ID", T::SP_ACTIVE_OPT, QString());
    if (search)
        sql += QStringLiteral(" and upper(%1) like :PATTERN").arg(n(T::SP_CODE));
    return sql + QStringLiteral(" order by ") + n(T::SP_ORDER);
}
inline QString QSPD() {
    namespace T = kelb::schema::SCAT_POINTS_DYNAMIC;
    return detailSelect(T::kTable, T::SPD_SP_ID, "SP_ID", T::SPD_ACTIVE_OPT, detail::n(T::SPD_DIST_TO_FACE));
}
inline QString QSPDR() {
    namespace T = kelb::schema::SCAT_POINTS_DYN_RESULTS;
    return detailSelect(T::kTable, T::SPDR_SP_ID, "SP_ID", nullptr, detail::n(T::SPDR_DIST_TO_FACE));
}
inline QString QGP_Grid() {
    namespace T = kelb::schema::GRID_POINTS;
    return detailSelect(T::kTable, T::GP_SC_ID, "SC_ID", T::GP_ACTIVE_OPT, detail::n(T::GP_CODE));
}
/// The nodes of the current grid (both node lists), row by row.
inline QString QGridPts() {
    namespace T = kelb::schema::GRID_POINT_DETAILS;
    return detailSelect(T::kTable, T::GPD_GP_ID, "GP_ID", nullptr,
                        detail::n(T::GPD_ROW) + QStringLiteral(", ") + detail::n(T::GPD_COL));
}
inline QString QGPDR() {
    namespace T = kelb::schema::GRID_POINT_DYN_RESULTS;
    return detailSelect(T::kTable, T::GPDR_GPD_ID, "GPD_ID", nullptr, detail::n(T::GPDR_DIST_TO_FACE));
}

} // namespace kelb::calculate_sql
