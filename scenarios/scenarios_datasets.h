// The select texts of the scenario editor's and the scenario tools' datasets, and the statements their update
// objects post with.
#pragma once

#include "app/db_names.h"
#include "app/sql_lists.h"

#include <QString>
#include <QStringList>

#include <initializer_list>

namespace kelb::scenarios_sql {

inline QString n(const char* name) {
    return QString::fromLatin1(name);
}

/// "select * from <table> where <column> = :<param>" with an optional order.
inline QString selectWhere(const char* table, const char* column, const char* param,
                           const QString& order = {}) {
    QString sql = QStringLiteral("select * from %1 where %2 = :%3").arg(n(table), n(column), n(param));
    if (!order.isEmpty())
        sql += QStringLiteral(" order by ") + order;
    return sql;
}

/// The filter of a code search: the upper-cased code contains the upper-cased text (parameter
/// PATTERN, see searchPattern()). The cast lets a search text be longer than the code column.
inline QString codeSearchFilter(const QString& codeColumn) {
    return QStringLiteral(" and upper(%1) like cast(:PATTERN as varchar(400)) escape '\\'").arg(codeColumn);
}

/// The bound value of PATTERN for \p text: "%" + the upper-cased text with LIKE's wildcards
/// escaped + "%", so "%", "_" and quotes are searched for as they are typed.
inline QString searchPattern(const QString& text) {
    QString out = QStringLiteral("%");
    for (const QChar c : text.toUpper()) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('%');
}

/// The current project (parameter PR_ID).
inline QString QPR() {
    namespace T = kelb::schema::PROJECTS;
    return selectWhere(T::kTable, T::PR_ID, "PR_ID");
}

/// The project's scenarios by code (parameter PR_ID; with \p search also PATTERN).
inline QString QDD_Grid(bool search) {
    namespace T = kelb::schema::SCENARIOS;
    return QStringLiteral("select * from %1 where %2 = :PR_ID%3 order by %4")
        .arg(n(T::kTable), n(T::SC_PR_ID), search ? codeSearchFilter(n(T::SC_CODE)) : QString(),
             n(T::SC_CODE));
}

inline QString QSC() {
    namespace T = kelb::schema::SCENARIOS;
    return selectWhere(T::kTable, T::SC_ID, "SC_ID");
}
/// The scenario's map row without its data: a base map can be tens of megabytes, and the list
/// reloads with every change of scenario and every refresh. The bytes are read when a map is
/// previewed or saved (base_map_core.h).
inline QString QSM() {
    namespace T = kelb::schema::SCENARIO_MAPS;
    return QStringLiteral("select %1, %2, %3 from %4 where %2 = :SC_ID order by %1")
        .arg(n(T::SM_ID), n(T::SM_SC_ID), n(T::SM_FLAG), n(T::kTable));
}
inline QString QRP_Grid() {
    namespace T = kelb::schema::RECT_PANELS;
    return selectWhere(T::kTable, T::RP_SC_ID, "SC_ID", n(T::RP_CODE));
}
inline QString QRP() {
    namespace T = kelb::schema::RECT_PANELS;
    return selectWhere(T::kTable, T::RP_ID, "RP_ID");
}
inline QString QPP_Grid() {
    namespace T = kelb::schema::POLY_PANELS;
    return selectWhere(T::kTable, T::PP_SC_ID, "SC_ID", n(T::PP_CODE));
}
inline QString QPP() {
    namespace T = kelb::schema::POLY_PANELS;
    return selectWhere(T::kTable, T::PP_ID, "PP_ID");
}
inline QString QPPD() {
    namespace T = kelb::schema::POLY_PANEL_POINTS;
    return selectWhere(T::kTable, T::PPP_PP_ID, "PP_ID",
                       n(T::PPP_ORDER) + QStringLiteral(", ") + n(T::PPP_ID));
}
/// The scenario's scattered points by order, then code (parameter SC_ID; with \p search also PATTERN).
inline QString QSP_grid(bool search) {
    namespace T = kelb::schema::SCAT_POINTS;
    return QStringLiteral("select * from %1 where %2 = :SC_ID%3 order by %4, %5")
        .arg(n(T::kTable), n(T::SP_SC_ID), search ? codeSearchFilter(n(T::SP_CODE)) : QString(),
             n(T::SP_ORDER), n(T::SP_CODE));
}
inline QString QSP() {
    namespace T = kelb::schema::SCAT_POINTS;
    return selectWhere(T::kTable, T::SP_ID, "SP_ID");
}
inline QString QSPD_Grid() {
    namespace T = kelb::schema::SCAT_POINTS_DYNAMIC;
    return selectWhere(T::kTable, T::SPD_SP_ID, "SP_ID",
                       n(T::SPD_DATE) + QStringLiteral(", ") + n(T::SPD_ID));
}
inline QString QGP_Grid() {
    namespace T = kelb::schema::GRID_POINTS;
    return selectWhere(T::kTable, T::GP_SC_ID, "SC_ID", n(T::GP_CODE));
}
inline QString QGP() {
    namespace T = kelb::schema::GRID_POINTS;
    return selectWhere(T::kTable, T::GP_ID, "GP_ID");
}
/// The grid's nodes row by row (the (grid, row, column) index delivers them in order, so the first
/// rows arrive without a sort of the whole grid).
inline QString QGPD_Grid() {
    namespace T = kelb::schema::GRID_POINT_DETAILS;
    return selectWhere(T::kTable, T::GPD_GP_ID, "GP_ID",
                       n(T::GPD_ROW) + QStringLiteral(", ") + n(T::GPD_COL));
}

/// The scenario tools' lists: the scenario's parcels and grids by code, and the active vertices of a
/// parcel (parameter PP_ID) in their order. The tools read the scenario with QSC() and a grid with QGP().
inline QString toolParcels() {
    namespace T = kelb::schema::POLY_PANELS;
    return selectWhere(T::kTable, T::PP_SC_ID, "SC_ID", columnList({T::PP_CODE, T::PP_ID}));
}
inline QString toolGrids() {
    namespace T = kelb::schema::GRID_POINTS;
    return selectWhere(T::kTable, T::GP_SC_ID, "SC_ID", columnList({T::GP_CODE, T::GP_ID}));
}
/// The active vertices of a parcel in their order; \p columns selected, the parcel the parameter
/// \p param.
inline QString activeVertices(const QString& columns, const char* param) {
    namespace T = kelb::schema::POLY_PANEL_POINTS;
    return QStringLiteral("select %1 from %2 where %3 = :%4 and %5 = 1 order by %6, %7")
        .arg(columns, n(T::kTable), n(T::PPP_PP_ID), n(param), n(T::PPP_ACTIVE_OPT), n(T::PPP_ORDER),
             n(T::PPP_ID));
}
inline QString toolVertices() {
    return activeVertices(QStringLiteral("*"), "PP_ID");
}

/// A project-wide summary: the rows of \p table joined with their scenario, restricted to the
/// project (parameter PR_ID; with \p search the scenario code filter, parameter PATTERN), by
/// scenario code and then \p codeColumn.
inline QString summary(const char* table, const char* scenarioLink, const char* codeColumn, bool search) {
    namespace S = kelb::schema::SCENARIOS;
    return QStringLiteral("select S.%1, S.%2, S.%3, S.%4, T.* from %5 T join %6 S on S.%7 = T.%8 "
                          "where S.%9 = :PR_ID%10 order by S.%1, T.%11")
        .arg(n(S::SC_CODE), n(S::SC_DESCR), n(S::SC_ACTIVE_OPT), n(S::SC_UNITS), n(table), n(S::kTable),
             n(S::SC_ID), n(scenarioLink), n(S::SC_PR_ID))
        .arg(search ? codeSearchFilter(QStringLiteral("S.") + n(S::SC_CODE)) : QString(), n(codeColumn));
}
inline QString QRP_Sum(bool search) {
    namespace T = kelb::schema::RECT_PANELS;
    return summary(T::kTable, T::RP_SC_ID, T::RP_CODE, search);
}
inline QString QPP_Sum() {
    namespace T = kelb::schema::POLY_PANELS;
    return summary(T::kTable, T::PP_SC_ID, T::PP_CODE, false);
}
inline QString QSP_Sum(bool search) {
    namespace T = kelb::schema::SCAT_POINTS;
    return summary(T::kTable, T::SP_SC_ID, T::SP_CODE, search);
}
inline QString QGP_Sum() {
    namespace T = kelb::schema::GRID_POINTS;
    return summary(T::kTable, T::GP_SC_ID, T::GP_CODE, false);
}

/// "update <table> set C = :C, ... where <key> = :OLD_<key>" for the columns the editor edits.
/// Only those: results, dates and counts that runs and commands store are never written back
/// from a record read before them.
inline QString modifyStatement(const char* table, const char* key, const QStringList& columns) {
    QStringList sets;
    for (const QString& c : columns)
        sets << QStringLiteral("%1 = :%1").arg(c.toUpper());
    return QStringLiteral("update %1 set %2 where %3 = :OLD_%3")
        .arg(n(table), sets.join(QStringLiteral(", ")), n(key));
}
/// "delete from <table> where <key> = :OLD_<key>".
inline QString deleteStatement(const char* table, const char* key) {
    return QStringLiteral("delete from %1 where %2 = :OLD_%2").arg(n(table), n(key));
}
/// "select * from <table> where <key> = :<key>": reads a posted row back.
inline QString refreshStatement(const char* table, const char* key) {
    return QStringLiteral("select * from %1 where %2 = :%2").arg(n(table), n(key));
}

} // namespace kelb::scenarios_sql
