// The import of a scattered point's dynamic measurements from a worksheet, without widgets: the
// value columns, the reading of the grid's rows and the import in one transaction.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

#include "app/sheet_import.h"
#include "app/db_names.h"
#include "scenarios/imports/excel_import_common.h"
#include "scenarios/scenarios_core.h"

namespace plat {
class Feedback;
}
namespace plat::db {
class Database;
}

namespace kelb::import_dynamic_meas {

/// One value column; it fills a SCAT_POINTS_DYNAMIC column.
using excel_import::ValueColumn;

/// The measured values in their fixed sheet columns 2 to 6.
inline constexpr std::array<ValueColumn, 5> kValueColumns{{
    {"Import Measured Subsidence", 2, schema::SCAT_POINTS_DYNAMIC::SPD_SU},
    {"Import Measured Horizontal Displacement X", 3, schema::SCAT_POINTS_DYNAMIC::SPD_VX},
    {"Import Measured Horizontal Displacement Y", 4, schema::SCAT_POINTS_DYNAMIC::SPD_VY},
    {"Import Measured Horizontal Strain", 5, schema::SCAT_POINTS_DYNAMIC::SPD_EM},
    {"Import Measured Ground Strain", 6, schema::SCAT_POINTS_DYNAMIC::SPD_EG},
}};

inline constexpr char kRequiredText[] = ". Columns for Date, Distance and Value are required.";
inline constexpr char kKind[] = "Dynamic Measurements";
inline constexpr char kMsgNoValue[] = "At least one import parameter needs to specified";

/// The value columns to read, in kValueColumns order; the others are stored as 0.
using Values = std::array<bool, kValueColumns.size()>;

/// kMsgNoValue when no value is asked for, nothing otherwise.
std::optional<QString> refusal(const Values& values);
/// 2 (date, distance) + the number of values asked for.
int requiredColumns(const Values& values);

/// One measurement as a grid row gives it.
struct MeasurementRow {
    int gridRow = 0;
    QDate date;
    double distance = 0;
    std::array<double, kValueColumns.size()> values{};
};

/// Reads grid rows \p startRow to the last: the date of column 0 (month first, "mm/dd/yyyy" as
/// the grid shows it), the distance to the face (column 1) and the values asked for, each exactly
/// as the grid's text reads.
/// \p feedback (may be null) gets the share of the rows read and is polled for cancellation.
/// \throws kelb::SheetRowError for the first row with a cell that is no date or no number;
/// plat::Abort when cancelled.
std::vector<MeasurementRow> readMeasurementRows(const SheetGridRows& grid, int startRow, const Values& values,
                                                plat::Feedback* feedback = nullptr);

/// Replaces the measurements of point \p point (of scenario \p scenario) by \p rows in one
/// transaction: the point's SCAT_POINTS_DYNAMIC rows are deleted, the rows inserted (active,
/// dated at midnight of their day), one commit. Nothing is written when anything fails.
/// \throws plat::DbError, plat::db::ConcurrentChangeError (the point was deleted meanwhile).
excel_import::ImportCounts importMeasurements(plat::db::Database& db,
                                              const scenario_editor::RecordRef& scenario,
                                              const scenario_editor::RecordRef& point,
                                              const std::vector<MeasurementRow>& rows,
                                              plat::Feedback* feedback = nullptr);

} // namespace kelb::import_dynamic_meas
