// Table, column and generator names of the project database, as its master databases define them.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

/// The names the code uses for the project database's tables, columns, generators and stored
/// procedures. Every name is spelled as the master database defines it (Firebird compares these
/// names without regard to case). Each table has a namespace of its own holding `kTable`, `kKey`
/// (the key column; `VERSION_DB` has none), `kGenerator` (the generator that fills the key),
/// one constant per column and `kColumns`, every column in table order with its declared type.
/// `kColumns` is made of the column constants, so the schema tests that hold it against the built
/// master check every constant a statement spells.
/// Example: `kelb::schema::SCENARIOS::SC_PR_ID`, `kelb::schema::SCENARIOS::kTable`.
namespace kelb::schema {

/// One column and its declared type as written in the schema scripts (dialect 1: "DATE" holds a
/// date and a time of day; "NUMERIC(9,2)" is a scaled integer read as a floating-point number).
struct Column {
    // A view of the table's own column constant, so nothing is copied and the text lives as long
    // as the program. Firebird ignores case in these names but a C++ comparison does not; fold the
    // case first when a name comes from somewhere other than these constants.
    std::string_view name;
    // Plain text that has to be parsed before use, for example "VARCHAR(30)" for a limit of 30
    // characters. Firebird refuses a longer text with an error and does not cut it, so an editor's
    // maximum length has to stay within the number in the brackets.
    std::string_view type;
};

namespace PROJECTS {
// The names are character arrays and not string views, so they end in a null character and can go
// straight to a function that takes a C string, as listColumn() does for its field. sizeof counts
// that terminator: for this array it gives 9, not 8.
inline constexpr char kTable[] = "PROJECTS";
// The text each column name of this table begins with, its closing underscore included. The Table
// entries in kTables do not carry it, so code that walks kTables has to take prefixes from the
// table's namespace.
inline constexpr char kPrefix[] = "PR_";
// A second array with the same text as PR_ID, not an alias of it. If the key column were renamed,
// both would have to change together, and two equal names may not be compared by address.
inline constexpr char kKey[] = "PR_ID";
// Spelled letter for letter like generators::GEN_projects_ID, so the two texts also match in a
// case-sensitive comparison. The program draws this key itself before the insert, which lets it
// use the new key for child rows at once.
inline constexpr char kGenerator[] = "GEN_projects_ID";
// Child tables repeat this key as their own prefix plus PR_ID: SC_PR_ID, PF_PR_ID, SF_PR_ID,
// EF_PR_ID, DH_PR_ID and RE_PR_ID. PFR_PR_ID and DD_PR_ID carry it one level further down.
// COPY_PROJECT and DELETE_PROJECT take it as their single parameter.
inline constexpr char PR_ID[] = "PR_ID";
// Holds 30 characters, as do the codes of scenarios, drillholes and reports. Codes of panels,
// points, grids and tool cases hold 20 and those of chart options 10, so a code cannot be carried
// from here to those tables without checking its length.
inline constexpr char PR_CODE[] = "PR_CODE";
inline constexpr char PR_DESCR[] = "PR_DESCR";
// Because the type also keeps a time of day, an equality test against a bare date finds only rows
// stamped at midnight. To select one day, ask for values from that day on and before the next:
// 14:30 on the 5th is found by ">= the 5th and < the 6th", not by "= the 5th".
inline constexpr char PR_DATE[] = "PR_DATE";
// Up to 10000 characters, so a list of projects that does not show the comment is better off
// naming its columns than selecting them all.
inline constexpr char PR_COMMENT[] = "PR_COMMENT";
// Option columns are integers and not booleans throughout the schema, so they are read and bound
// as numbers. A nullable integer can also be NULL, which is neither equal nor unequal to 0 in SQL
// and drops out of both comparisons.
inline constexpr char PR_ACTIVE_OPT[] = "PR_ACTIVE_OPT";
inline constexpr char PR_LATITUDE[] = "PR_LATITUDE";
inline constexpr char PR_LONGITUDE[] = "PR_LONGITUDE";
inline constexpr char PR_ELEVATION[] = "PR_ELEVATION";
inline constexpr char PR_ELEVATION_M[] = "PR_ELEVATION_M";
// A SMALLINT here, while the UNITS columns of SCENARIOS, PROF_FUNCTION, SUPER_CRIT_SF, EDGE_EFFECT
// and DRILLHOLES are INTEGER. Code that checks the declared type or binds by exact width has to
// treat this one apart.
inline constexpr char PR_UNITS[] = "PR_UNITS";
// Pairs with RG_PR_REG_GROUP_ID in REGIONS. It ends in ID, yet no table of this schema has such a
// group as its key, so it narrows the choice of regions and cannot be looked up as a row.
inline constexpr char PR_REG_GROUP_ID[] = "PR_REG_GROUP_ID";
// Spelled as this table's prefix plus the key RG_ID of REGIONS. A region also has a group number,
// so this column and PR_REG_GROUP_ID have to be changed together to keep pointing at the same
// group.
inline constexpr char PR_RG_ID[] = "PR_RG_ID";
// Spelled as this table's prefix plus the key ST_ID of STATE_PARAMS, whose rows in turn name a
// region through ST_RG_ID. When the region in PR_RG_ID changes, the state held here may belong to
// the former region.
inline constexpr char PR_ST_ID[] = "PR_ST_ID";
// STATE_PARAMS has columns matching the parameters from here to PR_HARDROCK. The project holds
// numbers of its own in them, so a later change of the state's row does not by itself alter what
// is stored in the project.
inline constexpr char PR_TANB[] = "PR_TANB";
inline constexpr char PR_ANGLE[] = "PR_ANGLE";
inline constexpr char PR_BS[] = "PR_BS";
inline constexpr char PR_TIME_FACTOR[] = "PR_TIME_FACTOR";
// Ends in COEF with one F, while ST_SLOPE_COEFF, RP_SLOPE_COEFF, PP_SLOPE_COEFF, SBR_SLOPE_COEFF
// and DBR_SLOPE_COEFF have two. A name made by swapping the prefix therefore fails for this
// column; use the constants on both sides.
inline constexpr char PR_SLOPE_COEF[] = "PR_SLOPE_COEF";
inline constexpr char PR_HARDROCK[] = "PR_HARDROCK";
inline constexpr char PR_DATE_CREATED[] = "PR_DATE_CREATED";
inline constexpr char PR_DATE_MODIFIED_LAST[] = "PR_DATE_MODIFIED_LAST";
inline constexpr std::array<Column, 22> kColumns{{
    {PR_ID, "INTEGER"},
    {PR_CODE, "VARCHAR(30)"},
    {PR_DESCR, "VARCHAR(100)"},
    {PR_DATE, "DATE"},
    {PR_COMMENT, "VARCHAR(10000)"},
    {PR_ACTIVE_OPT, "INTEGER"},
    {PR_LATITUDE, "DOUBLE PRECISION"},
    {PR_LONGITUDE, "DOUBLE PRECISION"},
    {PR_ELEVATION, "DOUBLE PRECISION"},
    {PR_ELEVATION_M, "DOUBLE PRECISION"},
    {PR_UNITS, "SMALLINT"},
    {PR_REG_GROUP_ID, "INTEGER"},
    {PR_RG_ID, "INTEGER"},
    {PR_ST_ID, "INTEGER"},
    {PR_TANB, "DOUBLE PRECISION"},
    {PR_ANGLE, "DOUBLE PRECISION"},
    {PR_BS, "DOUBLE PRECISION"},
    {PR_TIME_FACTOR, "DOUBLE PRECISION"},
    {PR_SLOPE_COEF, "DOUBLE PRECISION"},
    {PR_HARDROCK, "DOUBLE PRECISION"},
    {PR_DATE_CREATED, "DATE"},
    {PR_DATE_MODIFIED_LAST, "DATE"},
}};
} // namespace PROJECTS

namespace SCENARIOS {
// The table most others hang from: maps, panels, points, grids and both kinds of calibration
// results carry its key. In kTables it stands right after PROJECTS and before all of them, so a
// walk in that order meets a scenario before its rows.
inline constexpr char kTable[] = "SCENARIOS";
inline constexpr char kPrefix[] = "SC_";
inline constexpr char kKey[] = "SC_ID";
// Drawn by the program itself. COPY_SCENARIO gives no key back for the scenario it makes; when the
// caller needs to open the copy, COPY_SCENARIO_INTO answers it as NEW_SC_ID.
inline constexpr char kGenerator[] = "GEN_scenarios_ID";
// Repeated even in tables two or three levels down, such as PPP_SC_ID, GPD_SC_ID and GPDR_SC_ID.
// All rows of a scenario can so be selected from one table without joining through panels, grids
// or points.
inline constexpr char SC_ID[] = "SC_ID";
// The owning project. The copy procedures take the target project as a parameter of its own,
// NEW_PR_ID, so a scenario can be copied within its project or into another one.
inline constexpr char SC_PR_ID[] = "SC_PR_ID";
inline constexpr char SC_CODE[] = "SC_CODE";
// 100 characters, the length the DESCR columns of the other tables share, apart from
// SC_MAP_FILE_DESCR further down, which holds only 50.
inline constexpr char SC_DESCR[] = "SC_DESCR";
inline constexpr char SC_COMMENT[] = "SC_COMMENT";
inline constexpr char SC_ACTIVE_OPT[] = "SC_ACTIVE_OPT";
inline constexpr char SC_MINE_PLAN_OPT[] = "SC_MINE_PLAN_OPT";
inline constexpr char SC_PRED_POINTS_OPT[] = "SC_PRED_POINTS_OPT";
inline constexpr char SC_DATE_CREATED[] = "SC_DATE_CREATED";
inline constexpr char SC_DATE_MODIFIED_LAST[] = "SC_DATE_MODIFIED_LAST";
// Three separate stamps, this one and the next two, record the last calculation of each kind,
// beside SC_DATE_MODIFIED_LAST. Each is a date with a time, so a calculation and a change made on
// the same day can still be put in order.
inline constexpr char SC_DATE_CALC_FIN_LAST[] = "SC_DATE_CALC_FIN_LAST";
inline constexpr char SC_DATE_CALC_DYN_LAST[] = "SC_DATE_CALC_DYN_LAST";
inline constexpr char SC_DATE_CALC_CAL_LAST[] = "SC_DATE_CALC_CAL_LAST";
inline constexpr char SC_UNITS[] = "SC_UNITS";
// The columns from here to SC_MAP_FILE_DATE_LOADED describe the map file; the data itself is in
// SCENARIO_MAPS. A scenario list can show name and size without reading the BLOB. As an INTEGER
// the size ends at 2,147,483,647.
inline constexpr char SC_MAP_FILE_SIZE[] = "SC_MAP_FILE_SIZE";
inline constexpr char SC_MAP_FILE_NAME[] = "SC_MAP_FILE_NAME";
// Kept apart from SC_MAP_FILE_NAME and limited to 10 characters, while the name may have 255. Text
// taken from a file name has to be checked against this shorter limit before it is posted.
inline constexpr char SC_MAP_FILE_EXT[] = "SC_MAP_FILE_EXT";
inline constexpr char SC_MAP_FILE_STATUS[] = "SC_MAP_FILE_STATUS";
inline constexpr char SC_MAP_FILE_DESCR[] = "SC_MAP_FILE_DESCR";
inline constexpr char SC_MAP_FILE_DATE_LOADED[] = "SC_MAP_FILE_DATE_LOADED";
// A SMALLINT, unlike the INTEGER type of the other SC_SB option columns. Three columns have
// similar names and are distinct settings: this one, SC_SB_DEDGE_MODE_OPT below and
// SC_SB_DEDGE_OPT, which is the last column of the table.
inline constexpr char SC_SB_DEDGE_VAR_OPT[] = "SC_SB_DEDGE_VAR_OPT";
inline constexpr char SC_SB_DEDGE_MODE_OPT[] = "SC_SB_DEDGE_MODE_OPT";
inline constexpr char SC_SB_CALIB_OPT[] = "SC_SB_CALIB_OPT";
// First of eight groups with the same four endings, OPT, MIN, MAX and STEP: SMAX, TANB, DEDGE_AVG,
// DEDGE_LEFT, DEDGE_RIGHT, BS, TF and SC. Seven stand together here; the SC group comes near the
// end of the table, so a loop over neighbouring columns would miss it.
inline constexpr char SC_SB_SMAX_OPT[] = "SC_SB_SMAX_OPT";
// Declared INTEGER, while the MIN columns of the other seven groups and this group's own MAX and
// STEP are DOUBLE PRECISION. A fraction written here is not kept: 0.4 comes back as 0.
inline constexpr char SC_SB_SMAX_MIN[] = "SC_SB_SMAX_MIN";
inline constexpr char SC_SB_SMAX_MAX[] = "SC_SB_SMAX_MAX";
inline constexpr char SC_SB_SMAX_STEP[] = "SC_SB_SMAX_STEP";
inline constexpr char SC_SB_TANB_OPT[] = "SC_SB_TANB_OPT";
inline constexpr char SC_SB_TANB_MIN[] = "SC_SB_TANB_MIN";
inline constexpr char SC_SB_TANB_MAX[] = "SC_SB_TANB_MAX";
inline constexpr char SC_SB_TANB_STEP[] = "SC_SB_TANB_STEP";
// The average and the left and right values have a group each, and the results repeat the split as
// SBR_DEDGE_AVG, SBR_DEDGE_LEFT and SBR_DEDGE_RIGHT, and the same under DBR_. Code that handles
// one of the three usually has to handle all of them.
inline constexpr char SC_SB_DEDGE_AVG_OPT[] = "SC_SB_DEDGE_AVG_OPT";
inline constexpr char SC_SB_DEDGE_AVG_MIN[] = "SC_SB_DEDGE_AVG_MIN";
inline constexpr char SC_SB_DEDGE_AVG_MAX[] = "SC_SB_DEDGE_AVG_MAX";
inline constexpr char SC_SB_DEDGE_AVG_STEP[] = "SC_SB_DEDGE_AVG_STEP";
inline constexpr char SC_SB_DEDGE_LEFT_OPT[] = "SC_SB_DEDGE_LEFT_OPT";
inline constexpr char SC_SB_DEDGE_LEFT_MIN[] = "SC_SB_DEDGE_LEFT_MIN";
inline constexpr char SC_SB_DEDGE_LEFT_MAX[] = "SC_SB_DEDGE_LEFT_MAX";
inline constexpr char SC_SB_DEDGE_LEFT_STEP[] = "SC_SB_DEDGE_LEFT_STEP";
inline constexpr char SC_SB_DEDGE_RIGHT_OPT[] = "SC_SB_DEDGE_RIGHT_OPT";
inline constexpr char SC_SB_DEDGE_RIGHT_MIN[] = "SC_SB_DEDGE_RIGHT_MIN";
inline constexpr char SC_SB_DEDGE_RIGHT_MAX[] = "SC_SB_DEDGE_RIGHT_MAX";
inline constexpr char SC_SB_DEDGE_RIGHT_STEP[] = "SC_SB_DEDGE_RIGHT_STEP";
inline constexpr char SC_SB_BS_OPT[] = "SC_SB_BS_OPT";
inline constexpr char SC_SB_BS_MIN[] = "SC_SB_BS_MIN";
inline constexpr char SC_SB_BS_MAX[] = "SC_SB_BS_MAX";
inline constexpr char SC_SB_BS_STEP[] = "SC_SB_BS_STEP";
inline constexpr char SC_SB_TF_OPT[] = "SC_SB_TF_OPT";
inline constexpr char SC_SB_TF_MIN[] = "SC_SB_TF_MIN";
inline constexpr char SC_SB_TF_MAX[] = "SC_SB_TF_MAX";
inline constexpr char SC_SB_TF_STEP[] = "SC_SB_TF_STEP";
// The four counts are named after the prefixes of the tables counted: RP_, PP_, SP_ and GP_. They
// are numbers stored in the scenario row and not a live COUNT(*), so a decision that needs the
// exact number of rows should count the rows.
inline constexpr char SC_RP_COUNT[] = "SC_RP_COUNT";
inline constexpr char SC_PP_COUNT[] = "SC_PP_COUNT";
inline constexpr char SC_SP_COUNT[] = "SC_SP_COUNT";
inline constexpr char SC_GP_COUNT[] = "SC_GP_COUNT";
inline constexpr char SC_SP_SCAT_PROFILE_OPT[] = "SC_SP_SCAT_PROFILE_OPT";
// Written together with SC_GP_ELEVATION_AVG by CALC_AVERAGE_Elevation. The procedure returns the
// two values without the SC_ prefix, so a field read from its result is SP_ELEVATION_AVG, while
// the same value read from this table is SC_SP_ELEVATION_AVG.
inline constexpr char SC_SP_ELEVATION_AVG[] = "SC_SP_ELEVATION_AVG";
// Not the same as GP_ELEVATION_AVG in GRID_POINTS, although the procedure's output parameter has
// exactly that name. This one is a single value for the scenario; the other belongs to one grid
// and is the elevation Set_Grid_avg_elev rebuilds its nodes at.
inline constexpr char SC_GP_ELEVATION_AVG[] = "SC_GP_ELEVATION_AVG";
// The five SC_TOOLS columns are settings of the scenario itself. The tool cases in PROF_FUNCTION,
// SUPER_CRIT_SF and EDGE_EFFECT have panel widths and depths of their own and hang from the
// project, not from a scenario.
inline constexpr char SC_TOOLS_PANEL_WIDTH[] = "SC_TOOLS_PANEL_WIDTH";
inline constexpr char SC_TOOLS_PANEL_DEPTH[] = "SC_TOOLS_PANEL_DEPTH";
inline constexpr char SC_TOOLS_EDGE_EST_OPT[] = "SC_TOOLS_EDGE_EST_OPT";
inline constexpr char SC_TOOLS_HARDROCK[] = "SC_TOOLS_HARDROCK";
inline constexpr char SC_TOOLS_PANEL_OPT[] = "SC_TOOLS_PANEL_OPT";
inline constexpr char SC_CALC_DYNAM_ON_MEAS[] = "SC_CALC_DYNAM_ON_MEAS";
// The second SC belongs to the name of the group and is not the table prefix again. Removing or
// replacing every "SC_" in a name would spoil this column; only the leading prefix may be touched.
inline constexpr char SC_SB_SC_OPT[] = "SC_SB_SC_OPT";
inline constexpr char SC_SB_SC_MIN[] = "SC_SB_SC_MIN";
inline constexpr char SC_SB_SC_MAX[] = "SC_SB_SC_MAX";
inline constexpr char SC_SB_SC_STEP[] = "SC_SB_SC_STEP";
// Stands last, after the SC group and far from the other SC_SB_DEDGE columns. Reading a scenario
// row by position is easy to get wrong here, so address the field by name.
inline constexpr char SC_SB_DEDGE_OPT[] = "SC_SB_DEDGE_OPT";
inline constexpr std::array<Column, 69> kColumns{{
    {SC_ID, "INTEGER"},
    {SC_PR_ID, "INTEGER"},
    {SC_CODE, "VARCHAR(30)"},
    {SC_DESCR, "VARCHAR(100)"},
    {SC_COMMENT, "VARCHAR(10000)"},
    {SC_ACTIVE_OPT, "INTEGER"},
    {SC_MINE_PLAN_OPT, "INTEGER"},
    {SC_PRED_POINTS_OPT, "INTEGER"},
    {SC_DATE_CREATED, "DATE"},
    {SC_DATE_MODIFIED_LAST, "DATE"},
    {SC_DATE_CALC_FIN_LAST, "DATE"},
    {SC_DATE_CALC_DYN_LAST, "DATE"},
    {SC_DATE_CALC_CAL_LAST, "DATE"},
    {SC_UNITS, "INTEGER"},
    {SC_MAP_FILE_SIZE, "INTEGER"},
    {SC_MAP_FILE_NAME, "VARCHAR(255)"},
    {SC_MAP_FILE_EXT, "VARCHAR(10)"},
    {SC_MAP_FILE_STATUS, "SMALLINT"},
    {SC_MAP_FILE_DESCR, "VARCHAR(50)"},
    {SC_MAP_FILE_DATE_LOADED, "DATE"},
    {SC_SB_DEDGE_VAR_OPT, "SMALLINT"},
    {SC_SB_DEDGE_MODE_OPT, "INTEGER"},
    {SC_SB_CALIB_OPT, "INTEGER"},
    {SC_SB_SMAX_OPT, "INTEGER"},
    {SC_SB_SMAX_MIN, "INTEGER"},
    {SC_SB_SMAX_MAX, "DOUBLE PRECISION"},
    {SC_SB_SMAX_STEP, "DOUBLE PRECISION"},
    {SC_SB_TANB_OPT, "INTEGER"},
    {SC_SB_TANB_MIN, "DOUBLE PRECISION"},
    {SC_SB_TANB_MAX, "DOUBLE PRECISION"},
    {SC_SB_TANB_STEP, "DOUBLE PRECISION"},
    {SC_SB_DEDGE_AVG_OPT, "INTEGER"},
    {SC_SB_DEDGE_AVG_MIN, "DOUBLE PRECISION"},
    {SC_SB_DEDGE_AVG_MAX, "DOUBLE PRECISION"},
    {SC_SB_DEDGE_AVG_STEP, "DOUBLE PRECISION"},
    {SC_SB_DEDGE_LEFT_OPT, "INTEGER"},
    {SC_SB_DEDGE_LEFT_MIN, "DOUBLE PRECISION"},
    {SC_SB_DEDGE_LEFT_MAX, "DOUBLE PRECISION"},
    {SC_SB_DEDGE_LEFT_STEP, "DOUBLE PRECISION"},
    {SC_SB_DEDGE_RIGHT_OPT, "INTEGER"},
    {SC_SB_DEDGE_RIGHT_MIN, "DOUBLE PRECISION"},
    {SC_SB_DEDGE_RIGHT_MAX, "DOUBLE PRECISION"},
    {SC_SB_DEDGE_RIGHT_STEP, "DOUBLE PRECISION"},
    {SC_SB_BS_OPT, "INTEGER"},
    {SC_SB_BS_MIN, "DOUBLE PRECISION"},
    {SC_SB_BS_MAX, "DOUBLE PRECISION"},
    {SC_SB_BS_STEP, "DOUBLE PRECISION"},
    {SC_SB_TF_OPT, "INTEGER"},
    {SC_SB_TF_MIN, "DOUBLE PRECISION"},
    {SC_SB_TF_MAX, "DOUBLE PRECISION"},
    {SC_SB_TF_STEP, "DOUBLE PRECISION"},
    {SC_RP_COUNT, "INTEGER"},
    {SC_PP_COUNT, "INTEGER"},
    {SC_SP_COUNT, "INTEGER"},
    {SC_GP_COUNT, "INTEGER"},
    {SC_SP_SCAT_PROFILE_OPT, "INTEGER"},
    {SC_SP_ELEVATION_AVG, "DOUBLE PRECISION"},
    {SC_GP_ELEVATION_AVG, "DOUBLE PRECISION"},
    {SC_TOOLS_PANEL_WIDTH, "DOUBLE PRECISION"},
    {SC_TOOLS_PANEL_DEPTH, "DOUBLE PRECISION"},
    {SC_TOOLS_EDGE_EST_OPT, "INTEGER"},
    {SC_TOOLS_HARDROCK, "DOUBLE PRECISION"},
    {SC_TOOLS_PANEL_OPT, "INTEGER"},
    {SC_CALC_DYNAM_ON_MEAS, "INTEGER"},
    {SC_SB_SC_OPT, "INTEGER"},
    {SC_SB_SC_MIN, "DOUBLE PRECISION"},
    {SC_SB_SC_MAX, "DOUBLE PRECISION"},
    {SC_SB_SC_STEP, "DOUBLE PRECISION"},
    {SC_SB_DEDGE_OPT, "INTEGER"},
}};
} // namespace SCENARIOS

namespace SCENARIO_MAPS {
// Keeps the map data out of SCENARIOS, one row for each scenario. The description of the file
// (name, size, status, date) stays in the SC_MAP_FILE columns, so loading or clearing a map
// concerns two tables and belongs in one transaction.
inline constexpr char kTable[] = "SCENARIO_MAPS";
inline constexpr char kPrefix[] = "SM_";
inline constexpr char kKey[] = "SM_ID";
// The program can draw this key, but rows also come from Fix_maps_table. Look for the scenario's
// row after that procedure has run before inserting another.
inline constexpr char kGenerator[] = "GEN_scenario_maps_ID";
inline constexpr char SM_ID[] = "SM_ID";
// The table definition listed here does not show that a scenario has one row only; Fix_maps_table
// brings that about. Code that expects a single row by this key depends on the procedure having
// run for the scenario.
inline constexpr char SM_SC_ID[] = "SM_SC_ID";
// The only BLOB of the schema. Firebird fetches a BLOB separately from its row by an identifier,
// so selecting it is cheap until the content is read, and it cannot be compared or edited like the
// text columns.
inline constexpr char SM_DATA[] = "SM_DATA";
// A SMALLINT without the OPT ending the other switches of the schema have; it is read as a number
// all the same.
inline constexpr char SM_FLAG[] = "SM_FLAG";
inline constexpr std::array<Column, 4> kColumns{{
    {SM_ID, "INTEGER"},
    {SM_SC_ID, "INTEGER"},
    {SM_DATA, "BLOB"},
    {SM_FLAG, "SMALLINT"},
}};
} // namespace SCENARIO_MAPS

namespace RECT_PANELS {
// Panels whose outline is four coordinates in the row itself. Panels of any other shape are in
// POLY_PANELS with their vertices in a table of their own, so code for all panels of a scenario
// has to read both tables.
inline constexpr char kTable[] = "RECT_PANELS";
inline constexpr char kPrefix[] = "RP_";
inline constexpr char kKey[] = "RP_ID";
inline constexpr char kGenerator[] = "GEN_rect_panels_ID";
// DELETE_RECT_PARCELS takes this key and the scenario's: (parcel, 0) removes that parcel, but (0,
// scenario) removes every rectangular parcel. Make sure a current panel exists before passing its
// key, because a missing key turned into 0 beside a real scenario key asks for all of them.
inline constexpr char RP_ID[] = "RP_ID";
inline constexpr char RP_SC_ID[] = "RP_SC_ID";
// 20 characters, shorter than the 30 of a scenario or project code.
inline constexpr char RP_CODE[] = "RP_CODE";
inline constexpr char RP_DESCR[] = "RP_DESCR";
inline constexpr char RP_ACTIVE_OPT[] = "RP_ACTIVE_OPT";
inline constexpr char RP_PARCEL_OPT[] = "RP_PARCEL_OPT";
// The sides come in the order west, east, south, north, that is lower and upper X and then lower
// and upper Y, and not clockwise. The EDGE, EDGE_AUTO and YIELD groups keep the same order.
inline constexpr char RP_WEST_BOUNDARY[] = "RP_WEST_BOUNDARY";
inline constexpr char RP_EAST_BOUNDARY[] = "RP_EAST_BOUNDARY";
inline constexpr char RP_SOUTH_BOUNDARY[] = "RP_SOUTH_BOUNDARY";
inline constexpr char RP_NORTH_BOUNDARY[] = "RP_NORTH_BOUNDARY";
// One edge value per side, followed by four columns of the same names plus AUTO. The two groups
// are stored side by side, so an automatic value can be kept without overwriting the one in use.
inline constexpr char RP_WEST_BOUNDARY_EDGE[] = "RP_WEST_BOUNDARY_EDGE";
inline constexpr char RP_EAST_BOUNDARY_EDGE[] = "RP_EAST_BOUNDARY_EDGE";
inline constexpr char RP_SOUTH_BOUNDARY_EDGE[] = "RP_SOUTH_BOUNDARY_EDGE";
inline constexpr char RP_NORTH_BOUNDARY_EDGE[] = "RP_NORTH_BOUNDARY_EDGE";
inline constexpr char RP_WEST_BOUNDARY_EDGE_AUTO[] = "RP_WEST_BOUNDARY_EDGE_AUTO";
inline constexpr char RP_EAST_BOUNDARY_EDGE_AUTO[] = "RP_EAST_BOUNDARY_EDGE_AUTO";
inline constexpr char RP_SOUTH_BOUNDARY_EDGE_AUTO[] = "RP_SOUTH_BOUNDARY_EDGE_AUTO";
inline constexpr char RP_NORTH_BOUNDARY_EDGE_AUTO[] = "RP_NORTH_BOUNDARY_EDGE_AUTO";
inline constexpr char RP_ELEVATION[] = "RP_ELEVATION";
inline constexpr char RP_EXTR_THICKNESS[] = "RP_EXTR_THICKNESS";
// Three columns with similar names follow this number. RP_SUBS_FACTOR_AUTO_CALC is a number too,
// while RP_SUBS_FACTOR_OPT and RP_SUBS_FACTOR_PANEL_OPT are integer choices, so they must not be
// shown or bound as decimals.
inline constexpr char RP_SUBS_FACTOR[] = "RP_SUBS_FACTOR";
// Comes before RP_SUBS_FACTOR_OPT here, whereas in POLY_PANELS the option comes before the
// automatic value. Copying values between the two tables by position would exchange a number and
// an option.
inline constexpr char RP_SUBS_FACTOR_AUTO_CALC[] = "RP_SUBS_FACTOR_AUTO_CALC";
inline constexpr char RP_SUBS_FACTOR_OPT[] = "RP_SUBS_FACTOR_OPT";
inline constexpr char RP_SUBS_FACTOR_PANEL_OPT[] = "RP_SUBS_FACTOR_PANEL_OPT";
inline constexpr char RP_PERCENT_HARDROCK[] = "RP_PERCENT_HARDROCK";
// Called BS_STRAIN in the two panel tables but plain BS in PROJECTS, STATE_PARAMS and both
// calibration results, as in PR_BS and SBR_BS. A default or a result is therefore not carried over
// by swapping prefixes.
inline constexpr char RP_BS_STRAIN[] = "RP_BS_STRAIN";
inline constexpr char RP_TANB[] = "RP_TANB";
inline constexpr char RP_SLOPE_COEFF[] = "RP_SLOPE_COEFF";
inline constexpr char RP_EDGE_EFFECT_OPT[] = "RP_EDGE_EFFECT_OPT";
inline constexpr char RP_EDGE_EFFECT_AVERAGE[] = "RP_EDGE_EFFECT_AVERAGE";
// These four are spelled with BOUND, the coordinates and edges above with BOUNDARY. A name put
// together from the side and a common middle part would not exist in one of the groups.
inline constexpr char RP_WEST_BOUND_YIELD_OPT[] = "RP_WEST_BOUND_YIELD_OPT";
inline constexpr char RP_EAST_BOUND_YIELD_OPT[] = "RP_EAST_BOUND_YIELD_OPT";
inline constexpr char RP_SOUTH_BOUND_YIELD_OPT[] = "RP_SOUTH_BOUND_YIELD_OPT";
inline constexpr char RP_NORTH_BOUND_YIELD_OPT[] = "RP_NORTH_BOUND_YIELD_OPT";
inline constexpr char RP_AVERAGE_DEPTH[] = "RP_AVERAGE_DEPTH";
inline constexpr char RP_EDGE_EFFECT_ESTIM_OPT[] = "RP_EDGE_EFFECT_ESTIM_OPT";
// The DYNAMIC columns from here on mix types: the rate, increment, start location and time factor
// are floating-point numbers, while the steps, the direction and the two options are integers.
inline constexpr char RP_DYNAMIC_OPT[] = "RP_DYNAMIC_OPT";
inline constexpr char RP_DYNAMIC_RATE[] = "RP_DYNAMIC_RATE";
inline constexpr char RP_DYNAMIC_INCREMENT[] = "RP_DYNAMIC_INCREMENT";
// An INTEGER count that stands beside the floating-point rate and increment. Code that derives it
// from a division has to round in a defined way first, because 12.5 steps cannot be stored.
inline constexpr char RP_DYNAMIC_STEPS[] = "RP_DYNAMIC_STEPS";
inline constexpr char RP_DYNAMIC_ADV_DIRECTION[] = "RP_DYNAMIC_ADV_DIRECTION";
inline constexpr char RP_DYNAMIC_FACE_START_LOC[] = "RP_DYNAMIC_FACE_START_LOC";
inline constexpr char RP_DYNAMIC_TIME_FACTOR[] = "RP_DYNAMIC_TIME_FACTOR";
// Has no counterpart in POLY_PANELS, which otherwise shares the DYNAMIC columns. Code written for
// both kinds of panel must leave this one out for polygons, or the statement fails on an unknown
// column.
inline constexpr char RP_DYNAMIC_FACE_PLOT_OPT[] = "RP_DYNAMIC_FACE_PLOT_OPT";
inline constexpr std::array<Column, 44> kColumns{{
    {RP_ID, "INTEGER"},
    {RP_SC_ID, "INTEGER"},
    {RP_CODE, "VARCHAR(20)"},
    {RP_DESCR, "VARCHAR(100)"},
    {RP_ACTIVE_OPT, "INTEGER"},
    {RP_PARCEL_OPT, "INTEGER"},
    {RP_WEST_BOUNDARY, "DOUBLE PRECISION"},
    {RP_EAST_BOUNDARY, "DOUBLE PRECISION"},
    {RP_SOUTH_BOUNDARY, "DOUBLE PRECISION"},
    {RP_NORTH_BOUNDARY, "DOUBLE PRECISION"},
    {RP_WEST_BOUNDARY_EDGE, "DOUBLE PRECISION"},
    {RP_EAST_BOUNDARY_EDGE, "DOUBLE PRECISION"},
    {RP_SOUTH_BOUNDARY_EDGE, "DOUBLE PRECISION"},
    {RP_NORTH_BOUNDARY_EDGE, "DOUBLE PRECISION"},
    {RP_WEST_BOUNDARY_EDGE_AUTO, "DOUBLE PRECISION"},
    {RP_EAST_BOUNDARY_EDGE_AUTO, "DOUBLE PRECISION"},
    {RP_SOUTH_BOUNDARY_EDGE_AUTO, "DOUBLE PRECISION"},
    {RP_NORTH_BOUNDARY_EDGE_AUTO, "DOUBLE PRECISION"},
    {RP_ELEVATION, "DOUBLE PRECISION"},
    {RP_EXTR_THICKNESS, "DOUBLE PRECISION"},
    {RP_SUBS_FACTOR, "DOUBLE PRECISION"},
    {RP_SUBS_FACTOR_AUTO_CALC, "DOUBLE PRECISION"},
    {RP_SUBS_FACTOR_OPT, "INTEGER"},
    {RP_SUBS_FACTOR_PANEL_OPT, "INTEGER"},
    {RP_PERCENT_HARDROCK, "DOUBLE PRECISION"},
    {RP_BS_STRAIN, "DOUBLE PRECISION"},
    {RP_TANB, "DOUBLE PRECISION"},
    {RP_SLOPE_COEFF, "DOUBLE PRECISION"},
    {RP_EDGE_EFFECT_OPT, "INTEGER"},
    {RP_EDGE_EFFECT_AVERAGE, "DOUBLE PRECISION"},
    {RP_WEST_BOUND_YIELD_OPT, "INTEGER"},
    {RP_EAST_BOUND_YIELD_OPT, "INTEGER"},
    {RP_SOUTH_BOUND_YIELD_OPT, "INTEGER"},
    {RP_NORTH_BOUND_YIELD_OPT, "INTEGER"},
    {RP_AVERAGE_DEPTH, "DOUBLE PRECISION"},
    {RP_EDGE_EFFECT_ESTIM_OPT, "INTEGER"},
    {RP_DYNAMIC_OPT, "INTEGER"},
    {RP_DYNAMIC_RATE, "DOUBLE PRECISION"},
    {RP_DYNAMIC_INCREMENT, "DOUBLE PRECISION"},
    {RP_DYNAMIC_STEPS, "INTEGER"},
    {RP_DYNAMIC_ADV_DIRECTION, "INTEGER"},
    {RP_DYNAMIC_FACE_START_LOC, "DOUBLE PRECISION"},
    {RP_DYNAMIC_TIME_FACTOR, "DOUBLE PRECISION"},
    {RP_DYNAMIC_FACE_PLOT_OPT, "INTEGER"},
}};
} // namespace RECT_PANELS

namespace POLY_PANELS {
// Holds what applies to the panel as a whole. The outline is not here: its vertices are rows of
// POLY_PANEL_POINTS, so a new panel has no shape until those rows are written as well.
inline constexpr char kTable[] = "POLY_PANELS";
inline constexpr char kPrefix[] = "PP_";
inline constexpr char kKey[] = "PP_ID";
// Drawn by the program, so the key is known before the panel is inserted and can be set in
// PPP_PP_ID of its vertices without reading the panel back.
inline constexpr char kGenerator[] = "GEN_poly_panels_ID";
// DELETE_POLY_PARCELS reads its two keys like the rectangular one: (panel, 0) for one panel, (0,
// scenario) for all of them. It takes the vertices along, so no separate delete on
// POLY_PANEL_POINTS is needed.
inline constexpr char PP_ID[] = "PP_ID";
inline constexpr char PP_SC_ID[] = "PP_SC_ID";
inline constexpr char PP_CODE[] = "PP_CODE";
inline constexpr char PP_DESCR[] = "PP_DESCR";
inline constexpr char PP_ACTIVE_OPT[] = "PP_ACTIVE_OPT";
inline constexpr char PP_PARCEL_OPT[] = "PP_PARCEL_OPT";
inline constexpr char PP_ELEVATION[] = "PP_ELEVATION";
// Found only in this table; a rectangular panel has a single elevation and no such choice. The
// vertices carry elevations of their own in PPP_Z.
inline constexpr char PP_ELEVATION_AVG_OPT[] = "PP_ELEVATION_AVG_OPT";
inline constexpr char PP_EXTR_THICKNESS[] = "PP_EXTR_THICKNESS";
// Value kind 1 of update_poly: the number of one panel is copied to every polygonal panel of its
// scenario. The kinds listed for that procedure cover this column and not PP_SUBS_FACTOR_OPT, so
// the panels' options are a separate matter.
inline constexpr char PP_SUBS_FACTOR[] = "PP_SUBS_FACTOR";
inline constexpr char PP_SUBS_FACTOR_OPT[] = "PP_SUBS_FACTOR_OPT";
inline constexpr char PP_SUBS_FACTOR_AUTO_CALC[] = "PP_SUBS_FACTOR_AUTO_CALC";
inline constexpr char PP_SUBS_FACTOR_PANEL_OPT[] = "PP_SUBS_FACTOR_PANEL_OPT";
inline constexpr char PP_PERCENT_HARDROCK[] = "PP_PERCENT_HARDROCK";
// Value kind 3 of update_poly. The kinds do not follow the order of the columns: this one stands
// before PP_TANB in the table, yet PP_TANB is kind 2.
inline constexpr char PP_BS_STRAIN[] = "PP_BS_STRAIN";
// Value kind 2 of update_poly. The procedure changes every polygonal panel of the scenario, so a
// dataset already open on this table has to be read again before it shows the new values.
inline constexpr char PP_TANB[] = "PP_TANB";
inline constexpr char PP_SLOPE_COEFF[] = "PP_SLOPE_COEFF";
inline constexpr char PP_EDGE_EFFECT_OPT[] = "PP_EDGE_EFFECT_OPT";
// Value kind 4 of update_poly, the last of its kinds. PP_EDGE_EFFECT_OPT beside it is not among
// them and keeps each panel's own setting.
inline constexpr char PP_EDGE_EFFECT_AVERAGE[] = "PP_EDGE_EFFECT_AVERAGE";
inline constexpr char PP_AVERAGE_DEPTH[] = "PP_AVERAGE_DEPTH";
inline constexpr char PP_EDGE_EFFECT_ESTIM_OPT[] = "PP_EDGE_EFFECT_ESTIM_OPT";
inline constexpr char PP_DYNAMIC_OPT[] = "PP_DYNAMIC_OPT";
inline constexpr char PP_DYNAMIC_RATE[] = "PP_DYNAMIC_RATE";
inline constexpr char PP_DYNAMIC_INCREMENT[] = "PP_DYNAMIC_INCREMENT";
inline constexpr char PP_DYNAMIC_STEPS[] = "PP_DYNAMIC_STEPS";
inline constexpr char PP_DYNAMIC_ADV_DIRECTION[] = "PP_DYNAMIC_ADV_DIRECTION";
inline constexpr char PP_DYNAMIC_FACE_START_LOC[] = "PP_DYNAMIC_FACE_START_LOC";
// The last column here, where RECT_PANELS has one more DYNAMIC column after its own time factor.
inline constexpr char PP_DYNAMIC_TIME_FACTOR[] = "PP_DYNAMIC_TIME_FACTOR";
inline constexpr std::array<Column, 28> kColumns{{
    {PP_ID, "INTEGER"},
    {PP_SC_ID, "INTEGER"},
    {PP_CODE, "VARCHAR(20)"},
    {PP_DESCR, "VARCHAR(100)"},
    {PP_ACTIVE_OPT, "INTEGER"},
    {PP_PARCEL_OPT, "INTEGER"},
    {PP_ELEVATION, "DOUBLE PRECISION"},
    {PP_ELEVATION_AVG_OPT, "INTEGER"},
    {PP_EXTR_THICKNESS, "DOUBLE PRECISION"},
    {PP_SUBS_FACTOR, "DOUBLE PRECISION"},
    {PP_SUBS_FACTOR_OPT, "INTEGER"},
    {PP_SUBS_FACTOR_AUTO_CALC, "DOUBLE PRECISION"},
    {PP_SUBS_FACTOR_PANEL_OPT, "INTEGER"},
    {PP_PERCENT_HARDROCK, "DOUBLE PRECISION"},
    {PP_BS_STRAIN, "DOUBLE PRECISION"},
    {PP_TANB, "DOUBLE PRECISION"},
    {PP_SLOPE_COEFF, "DOUBLE PRECISION"},
    {PP_EDGE_EFFECT_OPT, "INTEGER"},
    {PP_EDGE_EFFECT_AVERAGE, "DOUBLE PRECISION"},
    {PP_AVERAGE_DEPTH, "DOUBLE PRECISION"},
    {PP_EDGE_EFFECT_ESTIM_OPT, "INTEGER"},
    {PP_DYNAMIC_OPT, "INTEGER"},
    {PP_DYNAMIC_RATE, "DOUBLE PRECISION"},
    {PP_DYNAMIC_INCREMENT, "DOUBLE PRECISION"},
    {PP_DYNAMIC_STEPS, "INTEGER"},
    {PP_DYNAMIC_ADV_DIRECTION, "INTEGER"},
    {PP_DYNAMIC_FACE_START_LOC, "DOUBLE PRECISION"},
    {PP_DYNAMIC_TIME_FACTOR, "DOUBLE PRECISION"},
}};
} // namespace POLY_PANELS

namespace POLY_PANEL_POINTS {
// One row per vertex. The rows carry a panel key and a scenario key, which have to agree: a vertex
// is reached through its panel by one and through the whole scenario by the other.
inline constexpr char kTable[] = "POLY_PANEL_POINTS";
inline constexpr char kPrefix[] = "PPP_";
inline constexpr char kKey[] = "PPP_ID";
// Each vertex takes a key of its own from this generator, so a polygon with 5 vertices draws five
// numbers. The keys say nothing about the outline; that is what PPP_ORDER is for.
inline constexpr char kGenerator[] = "GEN_poly_panel_points_ID";
inline constexpr char PPP_ID[] = "PPP_ID";
// The prefix PPP_ followed by the key PP_ID of the panel. The two prefixes differ by one letter,
// so PPP_ID and PP_ID are easily confused in a join: the condition is PPP_PP_ID = PP_ID, never
// PPP_ID = PP_ID.
inline constexpr char PPP_PP_ID[] = "PPP_PP_ID";
inline constexpr char PPP_SC_ID[] = "PPP_SC_ID";
// The place of the vertex along the outline. SQL returns rows in no promised order, so a query
// that draws or measures the polygon needs ORDER BY on this column; otherwise the edges may cross.
inline constexpr char PPP_ORDER[] = "PPP_ORDER";
inline constexpr char PPP_ACTIVE_OPT[] = "PPP_ACTIVE_OPT";
inline constexpr char PPP_X[] = "PPP_X";
inline constexpr char PPP_Y[] = "PPP_Y";
inline constexpr char PPP_Z[] = "PPP_Z";
inline constexpr char PPP_EDGE_OPT[] = "PPP_EDGE_OPT";
// A distance per vertex, beside the edge option. PPP_X_EDGE and PPP_Y_EDGE hold a second pair of
// coordinates, so the vertex as entered in PPP_X and PPP_Y stays available.
inline constexpr char PPP_EDGE_OFFSET[] = "PPP_EDGE_OFFSET";
inline constexpr char PPP_X_EDGE[] = "PPP_X_EDGE";
inline constexpr char PPP_Y_EDGE[] = "PPP_Y_EDGE";
inline constexpr std::array<Column, 12> kColumns{{
    {PPP_ID, "INTEGER"},
    {PPP_PP_ID, "INTEGER"},
    {PPP_SC_ID, "INTEGER"},
    {PPP_ORDER, "INTEGER"},
    {PPP_ACTIVE_OPT, "INTEGER"},
    {PPP_X, "DOUBLE PRECISION"},
    {PPP_Y, "DOUBLE PRECISION"},
    {PPP_Z, "DOUBLE PRECISION"},
    {PPP_EDGE_OPT, "INTEGER"},
    {PPP_EDGE_OFFSET, "DOUBLE PRECISION"},
    {PPP_X_EDGE, "DOUBLE PRECISION"},
    {PPP_Y_EDGE, "DOUBLE PRECISION"},
}};
} // namespace POLY_PANEL_POINTS

namespace SCAT_POINTS {
// The widest of the point tables: entered coordinates, measured values and calculated values of a
// point share one row. A recalculation that updates the row should name its result columns, so
// that the measured ones stay untouched.
inline constexpr char kTable[] = "SCAT_POINTS";
// In SQL the underscore of this prefix is a wildcard inside LIKE: 'SP_%' also matches SPD_ID,
// because the underscore stands for the D. Compare the first three characters instead, or escape
// the underscore.
inline constexpr char kPrefix[] = "SP_";
inline constexpr char kKey[] = "SP_ID";
inline constexpr char kGenerator[] = "GEN_scat_points_ID";
// Used as SPD_SP_ID, SPDR_SP_ID, SBRD_SP_ID and DBRD_SP_ID in the tables below. DELETE_SCAT_POINT
// removes a point with its measurements and results; a plain DELETE on this table names the point
// alone.
inline constexpr char SP_ID[] = "SP_ID";
inline constexpr char SP_SC_ID[] = "SP_SC_ID";
// 20 characters. INSERT_SCAT_POINT has a parameter of this name, so imported point names have to
// be checked for length before the call, or one long name makes its insert fail.
inline constexpr char SP_CODE[] = "SP_CODE";
inline constexpr char SP_DESCR[] = "SP_DESCR";
inline constexpr char SP_ACTIVE_OPT[] = "SP_ACTIVE_OPT";
inline constexpr char SP_DYNAMIC_OPT[] = "SP_DYNAMIC_OPT";
inline constexpr char SP_SLOPE_CORR_OPT[] = "SP_SLOPE_CORR_OPT";
inline constexpr char SP_ANGLE_DRAW_OPT[] = "SP_ANGLE_DRAW_OPT";
// Ends in FLG, like SP_ROT_FLG and GPD_CORR_FLG, while the choices before it end in OPT. Both
// sorts are INTEGER, so a search for one ending alone does not find all switches of the table.
inline constexpr char SP_CORR_FLG[] = "SP_CORR_FLG";
inline constexpr char SP_ROT_FLG[] = "SP_ROT_FLG";
// The position along the profile, which reverse_scat_profile turns round for the whole scenario.
// The new order is in the database only, so an open dataset has to be read again, and any query
// for a profile must sort by this column.
inline constexpr char SP_ORDER[] = "SP_ORDER";
inline constexpr char SP_SLOPE_ASPECT_ANGLE[] = "SP_SLOPE_ASPECT_ANGLE";
inline constexpr char SP_SLOPE_ANGLE[] = "SP_SLOPE_ANGLE";
inline constexpr char SP_X[] = "SP_X";
// The rotated coordinates end in ROT, but the rotated results further down end in ROTATED, as in
// SP_TX_ROTATED. SCAT_POINTS_DYN_RESULTS uses ROT throughout, so no single ending works for both
// tables.
inline constexpr char SP_X_ROT[] = "SP_X_ROT";
inline constexpr char SP_Y[] = "SP_Y";
inline constexpr char SP_Y_ROT[] = "SP_Y_ROT";
inline constexpr char SP_Z[] = "SP_Z";
// Stored next to SP_Z and not in its place, so a correction can be worked out again from the
// original elevation. In GRID_POINT_DETAILS the matching GPD_Z_CORR is the last column, far from
// GPD_Z.
inline constexpr char SP_Z_CORR[] = "SP_Z_CORR";
inline constexpr char SP_Z_COAL[] = "SP_Z_COAL";
// The measured values from here to SP_DATE_MEASURED carry the ending MEASURED; the same names
// without it are the calculated ones. A missing measurement should be told from a measured zero,
// so test for NULL before reading it as a number.
inline constexpr char SP_SU_MEASURED[] = "SP_SU_MEASURED";
inline constexpr char SP_VX_MEASURED[] = "SP_VX_MEASURED";
inline constexpr char SP_VY_MEASURED[] = "SP_VY_MEASURED";
inline constexpr char SP_TX_MEASURED[] = "SP_TX_MEASURED";
inline constexpr char SP_TY_MEASURED[] = "SP_TY_MEASURED";
inline constexpr char SP_EX_MEASURED[] = "SP_EX_MEASURED";
inline constexpr char SP_EY_MEASURED[] = "SP_EY_MEASURED";
// This and SP_EG_MEASURED have no column without the ending in this table. Their calculated
// partners appear only in the calibration details, as SBRD_EM and SBRD_EG and again under DBRD_.
inline constexpr char SP_EM_MEASURED[] = "SP_EM_MEASURED";
inline constexpr char SP_EG_MEASURED[] = "SP_EG_MEASURED";
inline constexpr char SP_DATE_MEASURED[] = "SP_DATE_MEASURED";
inline constexpr char SP_SU[] = "SP_SU";
// The T and V results do not have the same variants here: the V ones have SLOPE and ROTATED forms,
// the T ones only ROTATED. The table of dynamic results has slope forms for both.
inline constexpr char SP_TX[] = "SP_TX";
inline constexpr char SP_TX_ROTATED[] = "SP_TX_ROTATED";
inline constexpr char SP_TY[] = "SP_TY";
inline constexpr char SP_TY_ROTATED[] = "SP_TY_ROTATED";
inline constexpr char SP_TM[] = "SP_TM";
inline constexpr char SP_VX[] = "SP_VX";
inline constexpr char SP_VX_SLOPE[] = "SP_VX_SLOPE";
inline constexpr char SP_VX_ROTATED[] = "SP_VX_ROTATED";
inline constexpr char SP_VY[] = "SP_VY";
inline constexpr char SP_VY_SLOPE[] = "SP_VY_SLOPE";
inline constexpr char SP_VY_ROTATED[] = "SP_VY_ROTATED";
inline constexpr char SP_VM[] = "SP_VM";
inline constexpr char SP_VM_SLOPE[] = "SP_VM_SLOPE";
inline constexpr char SP_KX[] = "SP_KX";
inline constexpr char SP_KY[] = "SP_KY";
inline constexpr char SP_EX[] = "SP_EX";
inline constexpr char SP_EY[] = "SP_EY";
inline constexpr char SP_GXY[] = "SP_GXY";
// The angle, the distance after it and SP_ROT_ANGLE belong to the point as a whole. They stand
// between the two groups of strain columns, so those groups are not neighbours.
inline constexpr char SP_ANGLE_OF_DRAW[] = "SP_ANGLE_OF_DRAW";
inline constexpr char SP_DIST_TO_RIB[] = "SP_DIST_TO_RIB";
inline constexpr char SP_ROT_ANGLE[] = "SP_ROT_ANGLE";
inline constexpr char SP_EXG[] = "SP_EXG";
inline constexpr char SP_EYG[] = "SP_EYG";
inline constexpr char SP_GXYG[] = "SP_GXYG";
inline constexpr std::array<Column, 55> kColumns{{
    {SP_ID, "INTEGER"},
    {SP_SC_ID, "INTEGER"},
    {SP_CODE, "VARCHAR(20)"},
    {SP_DESCR, "VARCHAR(100)"},
    {SP_ACTIVE_OPT, "INTEGER"},
    {SP_DYNAMIC_OPT, "INTEGER"},
    {SP_SLOPE_CORR_OPT, "INTEGER"},
    {SP_ANGLE_DRAW_OPT, "INTEGER"},
    {SP_CORR_FLG, "INTEGER"},
    {SP_ROT_FLG, "INTEGER"},
    {SP_ORDER, "INTEGER"},
    {SP_SLOPE_ASPECT_ANGLE, "DOUBLE PRECISION"},
    {SP_SLOPE_ANGLE, "DOUBLE PRECISION"},
    {SP_X, "DOUBLE PRECISION"},
    {SP_X_ROT, "DOUBLE PRECISION"},
    {SP_Y, "DOUBLE PRECISION"},
    {SP_Y_ROT, "DOUBLE PRECISION"},
    {SP_Z, "DOUBLE PRECISION"},
    {SP_Z_CORR, "DOUBLE PRECISION"},
    {SP_Z_COAL, "DOUBLE PRECISION"},
    {SP_SU_MEASURED, "DOUBLE PRECISION"},
    {SP_VX_MEASURED, "DOUBLE PRECISION"},
    {SP_VY_MEASURED, "DOUBLE PRECISION"},
    {SP_TX_MEASURED, "DOUBLE PRECISION"},
    {SP_TY_MEASURED, "DOUBLE PRECISION"},
    {SP_EX_MEASURED, "DOUBLE PRECISION"},
    {SP_EY_MEASURED, "DOUBLE PRECISION"},
    {SP_EM_MEASURED, "DOUBLE PRECISION"},
    {SP_EG_MEASURED, "DOUBLE PRECISION"},
    {SP_DATE_MEASURED, "DATE"},
    {SP_SU, "DOUBLE PRECISION"},
    {SP_TX, "DOUBLE PRECISION"},
    {SP_TX_ROTATED, "DOUBLE PRECISION"},
    {SP_TY, "DOUBLE PRECISION"},
    {SP_TY_ROTATED, "DOUBLE PRECISION"},
    {SP_TM, "DOUBLE PRECISION"},
    {SP_VX, "DOUBLE PRECISION"},
    {SP_VX_SLOPE, "DOUBLE PRECISION"},
    {SP_VX_ROTATED, "DOUBLE PRECISION"},
    {SP_VY, "DOUBLE PRECISION"},
    {SP_VY_SLOPE, "DOUBLE PRECISION"},
    {SP_VY_ROTATED, "DOUBLE PRECISION"},
    {SP_VM, "DOUBLE PRECISION"},
    {SP_VM_SLOPE, "DOUBLE PRECISION"},
    {SP_KX, "DOUBLE PRECISION"},
    {SP_KY, "DOUBLE PRECISION"},
    {SP_EX, "DOUBLE PRECISION"},
    {SP_EY, "DOUBLE PRECISION"},
    {SP_GXY, "DOUBLE PRECISION"},
    {SP_ANGLE_OF_DRAW, "DOUBLE PRECISION"},
    {SP_DIST_TO_RIB, "DOUBLE PRECISION"},
    {SP_ROT_ANGLE, "DOUBLE PRECISION"},
    {SP_EXG, "DOUBLE PRECISION"},
    {SP_EYG, "DOUBLE PRECISION"},
    {SP_GXYG, "DOUBLE PRECISION"},
}};
} // namespace SCAT_POINTS

namespace SCAT_POINTS_DYNAMIC {
// Several rows can belong to one point, told apart by their date and distance to the face. A query
// on this table for one point therefore needs an order to give a curve.
inline constexpr char kTable[] = "SCAT_POINTS_DYNAMIC";
inline constexpr char kPrefix[] = "SPD_";
inline constexpr char kKey[] = "SPD_ID";
inline constexpr char kGenerator[] = "GEN_scat_points_dynamic_ID";
inline constexpr char SPD_ID[] = "SPD_ID";
// The point comes before the scenario in this table; in SCAT_POINTS_DYN_RESULTS the scenario comes
// first. An insert without a column list would put the two integers in the wrong places without
// any type error.
inline constexpr char SPD_SP_ID[] = "SPD_SP_ID";
inline constexpr char SPD_SC_ID[] = "SPD_SC_ID";
inline constexpr char SPD_ACTIVE_OPT[] = "SPD_ACTIVE_OPT";
// A date with a time of day, so two readings on one day can be kept apart and sorted.
inline constexpr char SPD_DATE[] = "SPD_DATE";
// A floating-point number. Match readings with results by a tolerance and not by equality: a
// distance that went through a calculation, such as 0.1 added three times, is not exactly 0.3.
inline constexpr char SPD_DIST_TO_FACE[] = "SPD_DIST_TO_FACE";
inline constexpr char SPD_SU[] = "SPD_SU";
inline constexpr char SPD_VX[] = "SPD_VX";
inline constexpr char SPD_VY[] = "SPD_VY";
inline constexpr char SPD_EM[] = "SPD_EM";
inline constexpr char SPD_EG[] = "SPD_EG";
inline constexpr std::array<Column, 11> kColumns{{
    {SPD_ID, "INTEGER"},
    {SPD_SP_ID, "INTEGER"},
    {SPD_SC_ID, "INTEGER"},
    {SPD_ACTIVE_OPT, "INTEGER"},
    {SPD_DATE, "DATE"},
    {SPD_DIST_TO_FACE, "DOUBLE PRECISION"},
    {SPD_SU, "DOUBLE PRECISION"},
    {SPD_VX, "DOUBLE PRECISION"},
    {SPD_VY, "DOUBLE PRECISION"},
    {SPD_EM, "DOUBLE PRECISION"},
    {SPD_EG, "DOUBLE PRECISION"},
}};
} // namespace SCAT_POINTS_DYNAMIC

namespace GRID_POINTS {
// The definition of a grid: limits, steps and orientation. The nodes are rows of
// GRID_POINT_DETAILS, so changing the definition and changing the nodes are two operations;
// Set_Grid_avg_elev rebuilds the nodes from what is stored here.
inline constexpr char kTable[] = "GRID_POINTS";
inline constexpr char kPrefix[] = "GP_";
inline constexpr char kKey[] = "GP_ID";
inline constexpr char kGenerator[] = "GEN_grid_points_ID";
// DELETE_GRID_POINTS takes this key and the scenario's and removes the nodes and results too. As
// with the parcels, 0 for the grid together with a scenario key stands for every grid of that
// scenario.
inline constexpr char GP_ID[] = "GP_ID";
inline constexpr char GP_SC_ID[] = "GP_SC_ID";
inline constexpr char GP_CODE[] = "GP_CODE";
inline constexpr char GP_DESCR[] = "GP_DESCR";
inline constexpr char GP_ACTIVE_OPT[] = "GP_ACTIVE_OPT";
inline constexpr char GP_SLOPE_CORR_OPT[] = "GP_SLOPE_CORR_OPT";
inline constexpr char GP_DECIMALS[] = "GP_DECIMALS";
inline constexpr char GP_GRID_TYPE[] = "GP_GRID_TYPE";
// The X and Y ranges are stored as minimum, maximum and step, and the numbers of columns and rows
// are stored as well. With both limits counted as nodes, 0 to 100 by 25 gives 5 nodes (0, 25, 50,
// 75, 100) and not 4.
inline constexpr char GP_XMIN[] = "GP_XMIN";
inline constexpr char GP_XMAX[] = "GP_XMAX";
// Divides the range when nodes are counted, so it has to be greater than zero before it is used
// that way; the same holds for GP_YSTEP.
inline constexpr char GP_XSTEP[] = "GP_XSTEP";
inline constexpr char GP_YMIN[] = "GP_YMIN";
inline constexpr char GP_YMAX[] = "GP_YMAX";
inline constexpr char GP_YSTEP[] = "GP_YSTEP";
// Set_Grid_avg_elev reads this value from the stored row, not from a parameter. A new elevation
// has to be posted and visible to the procedure's transaction before the call, or the nodes are
// rebuilt at the old one.
inline constexpr char GP_ELEVATION_AVG[] = "GP_ELEVATION_AVG";
inline constexpr char GP_GRID_COLUMNS[] = "GP_GRID_COLUMNS";
inline constexpr char GP_GRID_ROWS[] = "GP_GRID_ROWS";
// The inner GPD_ is the prefix of the node table. The number is stored in the grid's row, so it
// can be shown without counting what may be many thousands of node rows.
inline constexpr char GP_GPD_NO_POINTS[] = "GP_GPD_NO_POINTS";
inline constexpr char GP_X0[] = "GP_X0";
inline constexpr char GP_Y0[] = "GP_Y0";
inline constexpr char GP_Z0[] = "GP_Z0";
inline constexpr char GP_STRIKE[] = "GP_STRIKE";
inline constexpr char GP_DIP_DIRECTION[] = "GP_DIP_DIRECTION";
inline constexpr char GP_DIP[] = "GP_DIP";
inline constexpr std::array<Column, 24> kColumns{{
    {GP_ID, "INTEGER"},
    {GP_SC_ID, "INTEGER"},
    {GP_CODE, "VARCHAR(20)"},
    {GP_DESCR, "VARCHAR(100)"},
    {GP_ACTIVE_OPT, "INTEGER"},
    {GP_SLOPE_CORR_OPT, "INTEGER"},
    {GP_DECIMALS, "INTEGER"},
    {GP_GRID_TYPE, "INTEGER"},
    {GP_XMIN, "DOUBLE PRECISION"},
    {GP_XMAX, "DOUBLE PRECISION"},
    {GP_XSTEP, "DOUBLE PRECISION"},
    {GP_YMIN, "DOUBLE PRECISION"},
    {GP_YMAX, "DOUBLE PRECISION"},
    {GP_YSTEP, "DOUBLE PRECISION"},
    {GP_ELEVATION_AVG, "DOUBLE PRECISION"},
    {GP_GRID_COLUMNS, "INTEGER"},
    {GP_GRID_ROWS, "INTEGER"},
    {GP_GPD_NO_POINTS, "INTEGER"},
    {GP_X0, "DOUBLE PRECISION"},
    {GP_Y0, "DOUBLE PRECISION"},
    {GP_Z0, "DOUBLE PRECISION"},
    {GP_STRIKE, "DOUBLE PRECISION"},
    {GP_DIP_DIRECTION, "DOUBLE PRECISION"},
    {GP_DIP, "DOUBLE PRECISION"},
}};
} // namespace GRID_POINTS

namespace GRID_POINT_DETAILS {
// One row per grid node with its results. The number of rows grows with columns times rows: a grid
// of 200 by 150 nodes has 30,000, so filter by scenario or grid and avoid reading the table whole.
inline constexpr char kTable[] = "GRID_POINT_DETAILS";
inline constexpr char kPrefix[] = "GPD_";
inline constexpr char kKey[] = "GPD_ID";
inline constexpr char kGenerator[] = "GEN_grid_point_details_ID";
inline constexpr char GPD_ID[] = "GPD_ID";
// The scenario comes before the grid here, the reverse of GRID_POINT_DYN_RESULTS, where GPDR_GP_ID
// precedes GPDR_SC_ID.
inline constexpr char GPD_SC_ID[] = "GPD_SC_ID";
inline constexpr char GPD_GP_ID[] = "GPD_GP_ID";
inline constexpr char GPD_X[] = "GPD_X";
inline constexpr char GPD_Y[] = "GPD_Y";
inline constexpr char GPD_Z[] = "GPD_Z";
// Column and row place the node in the grid as whole numbers, so neighbours can be found by adding
// or subtracting 1 without comparing floating-point coordinates. GET_GRID_CELL_COORDS returns both
// for each corner of the cell it finds.
inline constexpr char GPD_COL[] = "GPD_COL";
inline constexpr char GPD_ROW[] = "GPD_ROW";
inline constexpr char GPD_SU[] = "GPD_SU";
inline constexpr char GPD_TX[] = "GPD_TX";
inline constexpr char GPD_TY[] = "GPD_TY";
inline constexpr char GPD_TM[] = "GPD_TM";
inline constexpr char GPD_VX[] = "GPD_VX";
inline constexpr char GPD_VY[] = "GPD_VY";
inline constexpr char GPD_VM[] = "GPD_VM";
inline constexpr char GPD_KX[] = "GPD_KX";
inline constexpr char GPD_KY[] = "GPD_KY";
inline constexpr char GPD_EX[] = "GPD_EX";
inline constexpr char GPD_EY[] = "GPD_EY";
inline constexpr char GPD_GXY[] = "GPD_GXY";
// The slope forms of the V results stand after the strains here, while in SCAT_POINTS each follows
// its plain value directly.
inline constexpr char GPD_VX_SLOPE[] = "GPD_VX_SLOPE";
inline constexpr char GPD_VY_SLOPE[] = "GPD_VY_SLOPE";
inline constexpr char GPD_VM_SLOPE[] = "GPD_VM_SLOPE";
inline constexpr char GPD_SLOPE_ASPECT_ANGLE[] = "GPD_SLOPE_ASPECT_ANGLE";
inline constexpr char GPD_SLOPE_ANGLE[] = "GPD_SLOPE_ANGLE";
inline constexpr char GPD_CORR_FLG[] = "GPD_CORR_FLG";
inline constexpr char GPD_EXG[] = "GPD_EXG";
inline constexpr char GPD_EYG[] = "GPD_EYG";
inline constexpr char GPD_GXYG[] = "GPD_GXYG";
// The corrected elevation is the last column. Code that reads nodes by position and expects it
// after GPD_Z would get GPD_COL instead.
inline constexpr char GPD_Z_CORR[] = "GPD_Z_CORR";
inline constexpr std::array<Column, 30> kColumns{{
    {GPD_ID, "INTEGER"},
    {GPD_SC_ID, "INTEGER"},
    {GPD_GP_ID, "INTEGER"},
    {GPD_X, "DOUBLE PRECISION"},
    {GPD_Y, "DOUBLE PRECISION"},
    {GPD_Z, "DOUBLE PRECISION"},
    {GPD_COL, "INTEGER"},
    {GPD_ROW, "INTEGER"},
    {GPD_SU, "DOUBLE PRECISION"},
    {GPD_TX, "DOUBLE PRECISION"},
    {GPD_TY, "DOUBLE PRECISION"},
    {GPD_TM, "DOUBLE PRECISION"},
    {GPD_VX, "DOUBLE PRECISION"},
    {GPD_VY, "DOUBLE PRECISION"},
    {GPD_VM, "DOUBLE PRECISION"},
    {GPD_KX, "DOUBLE PRECISION"},
    {GPD_KY, "DOUBLE PRECISION"},
    {GPD_EX, "DOUBLE PRECISION"},
    {GPD_EY, "DOUBLE PRECISION"},
    {GPD_GXY, "DOUBLE PRECISION"},
    {GPD_VX_SLOPE, "DOUBLE PRECISION"},
    {GPD_VY_SLOPE, "DOUBLE PRECISION"},
    {GPD_VM_SLOPE, "DOUBLE PRECISION"},
    {GPD_SLOPE_ASPECT_ANGLE, "DOUBLE PRECISION"},
    {GPD_SLOPE_ANGLE, "DOUBLE PRECISION"},
    {GPD_CORR_FLG, "INTEGER"},
    {GPD_EXG, "DOUBLE PRECISION"},
    {GPD_EYG, "DOUBLE PRECISION"},
    {GPD_GXYG, "DOUBLE PRECISION"},
    {GPD_Z_CORR, "DOUBLE PRECISION"},
}};
} // namespace GRID_POINT_DETAILS

namespace SCAT_POINTS_DYN_RESULTS {
// Results of a scattered point at a distance to the face, so a point can have many rows. The
// values for that distance and the FINAL ones share a row, which lets both be plotted from one
// query.
inline constexpr char kTable[] = "SCAT_POINTS_DYN_RESULTS";
inline constexpr char kPrefix[] = "SPDR_";
inline constexpr char kKey[] = "SPDR_ID";
// Not among the generators the program draws from. The key is filled in by the database on insert,
// which saves a round trip for each row when many results are written, but the writer does not
// learn the key.
inline constexpr char kGenerator[] = "GEN_SCAT_POINTS_DYN_RESULTS_ID";
inline constexpr char SPDR_ID[] = "SPDR_ID";
inline constexpr char SPDR_SC_ID[] = "SPDR_SC_ID";
inline constexpr char SPDR_SP_ID[] = "SPDR_SP_ID";
inline constexpr char SPDR_DIST_TO_FACE[] = "SPDR_DIST_TO_FACE";
inline constexpr char SPDR_EX[] = "SPDR_EX";
inline constexpr char SPDR_EX_FINAL[] = "SPDR_EX_FINAL";
inline constexpr char SPDR_EY[] = "SPDR_EY";
inline constexpr char SPDR_EY_FINAL[] = "SPDR_EY_FINAL";
// Exists in the FINAL form only, unlike EX and EY, which have both. A loop that pairs every
// quantity with its FINAL partner has to skip this one.
inline constexpr char SPDR_GXY_FINAL[] = "SPDR_GXY_FINAL";
inline constexpr char SPDR_SU[] = "SPDR_SU";
inline constexpr char SPDR_SU_FINAL[] = "SPDR_SU_FINAL";
// TX, TY, VX and VY have eight forms each: plain, ROT, SLOPE and SLOPE_ROT, and the same four with
// FINAL. These are 32 of the 43 columns; the other 11 are three keys, the distance, and the EX,
// EY, GXY and SU values.
inline constexpr char SPDR_TX[] = "SPDR_TX";
inline constexpr char SPDR_TX_FINAL[] = "SPDR_TX_FINAL";
inline constexpr char SPDR_TX_FINAL_ROT[] = "SPDR_TX_FINAL_ROT";
// FINAL comes before SLOPE in this table, but after it in GRID_POINT_DYN_RESULTS:
// SPDR_TX_FINAL_SLOPE here against GPDR_VX_SLOPE_FINAL there. Changing the prefix alone gives a
// column that does not exist.
inline constexpr char SPDR_TX_FINAL_SLOPE[] = "SPDR_TX_FINAL_SLOPE";
inline constexpr char SPDR_TX_FINAL_SLOPE_ROT[] = "SPDR_TX_FINAL_SLOPE_ROT";
inline constexpr char SPDR_TX_ROT[] = "SPDR_TX_ROT";
inline constexpr char SPDR_TX_SLOPE[] = "SPDR_TX_SLOPE";
inline constexpr char SPDR_TX_SLOPE_ROT[] = "SPDR_TX_SLOPE_ROT";
inline constexpr char SPDR_TY[] = "SPDR_TY";
inline constexpr char SPDR_TY_FINAL[] = "SPDR_TY_FINAL";
inline constexpr char SPDR_TY_FINAL_ROT[] = "SPDR_TY_FINAL_ROT";
inline constexpr char SPDR_TY_FINAL_SLOPE[] = "SPDR_TY_FINAL_SLOPE";
inline constexpr char SPDR_TY_FINAL_SLOPE_ROT[] = "SPDR_TY_FINAL_SLOPE_ROT";
inline constexpr char SPDR_TY_ROT[] = "SPDR_TY_ROT";
inline constexpr char SPDR_TY_SLOPE[] = "SPDR_TY_SLOPE";
inline constexpr char SPDR_TY_SLOPE_ROT[] = "SPDR_TY_SLOPE_ROT";
inline constexpr char SPDR_VX[] = "SPDR_VX";
inline constexpr char SPDR_VX_FINAL[] = "SPDR_VX_FINAL";
inline constexpr char SPDR_VX_FINAL_ROT[] = "SPDR_VX_FINAL_ROT";
inline constexpr char SPDR_VX_FINAL_SLOPE[] = "SPDR_VX_FINAL_SLOPE";
inline constexpr char SPDR_VX_FINAL_SLOPE_ROT[] = "SPDR_VX_FINAL_SLOPE_ROT";
inline constexpr char SPDR_VX_ROT[] = "SPDR_VX_ROT";
inline constexpr char SPDR_VX_SLOPE[] = "SPDR_VX_SLOPE";
inline constexpr char SPDR_VX_SLOPE_ROT[] = "SPDR_VX_SLOPE_ROT";
inline constexpr char SPDR_VY[] = "SPDR_VY";
inline constexpr char SPDR_VY_FINAL[] = "SPDR_VY_FINAL";
inline constexpr char SPDR_VY_FINAL_ROT[] = "SPDR_VY_FINAL_ROT";
inline constexpr char SPDR_VY_FINAL_SLOPE[] = "SPDR_VY_FINAL_SLOPE";
inline constexpr char SPDR_VY_FINAL_SLOPE_ROT[] = "SPDR_VY_FINAL_SLOPE_ROT";
inline constexpr char SPDR_VY_ROT[] = "SPDR_VY_ROT";
inline constexpr char SPDR_VY_SLOPE[] = "SPDR_VY_SLOPE";
inline constexpr char SPDR_VY_SLOPE_ROT[] = "SPDR_VY_SLOPE_ROT";
inline constexpr std::array<Column, 43> kColumns{{
    {SPDR_ID, "INTEGER"},
    {SPDR_SC_ID, "INTEGER"},
    {SPDR_SP_ID, "INTEGER"},
    {SPDR_DIST_TO_FACE, "DOUBLE PRECISION"},
    {SPDR_EX, "DOUBLE PRECISION"},
    {SPDR_EX_FINAL, "DOUBLE PRECISION"},
    {SPDR_EY, "DOUBLE PRECISION"},
    {SPDR_EY_FINAL, "DOUBLE PRECISION"},
    {SPDR_GXY_FINAL, "DOUBLE PRECISION"},
    {SPDR_SU, "DOUBLE PRECISION"},
    {SPDR_SU_FINAL, "DOUBLE PRECISION"},
    {SPDR_TX, "DOUBLE PRECISION"},
    {SPDR_TX_FINAL, "DOUBLE PRECISION"},
    {SPDR_TX_FINAL_ROT, "DOUBLE PRECISION"},
    {SPDR_TX_FINAL_SLOPE, "DOUBLE PRECISION"},
    {SPDR_TX_FINAL_SLOPE_ROT, "DOUBLE PRECISION"},
    {SPDR_TX_ROT, "DOUBLE PRECISION"},
    {SPDR_TX_SLOPE, "DOUBLE PRECISION"},
    {SPDR_TX_SLOPE_ROT, "DOUBLE PRECISION"},
    {SPDR_TY, "DOUBLE PRECISION"},
    {SPDR_TY_FINAL, "DOUBLE PRECISION"},
    {SPDR_TY_FINAL_ROT, "DOUBLE PRECISION"},
    {SPDR_TY_FINAL_SLOPE, "DOUBLE PRECISION"},
    {SPDR_TY_FINAL_SLOPE_ROT, "DOUBLE PRECISION"},
    {SPDR_TY_ROT, "DOUBLE PRECISION"},
    {SPDR_TY_SLOPE, "DOUBLE PRECISION"},
    {SPDR_TY_SLOPE_ROT, "DOUBLE PRECISION"},
    {SPDR_VX, "DOUBLE PRECISION"},
    {SPDR_VX_FINAL, "DOUBLE PRECISION"},
    {SPDR_VX_FINAL_ROT, "DOUBLE PRECISION"},
    {SPDR_VX_FINAL_SLOPE, "DOUBLE PRECISION"},
    {SPDR_VX_FINAL_SLOPE_ROT, "DOUBLE PRECISION"},
    {SPDR_VX_ROT, "DOUBLE PRECISION"},
    {SPDR_VX_SLOPE, "DOUBLE PRECISION"},
    {SPDR_VX_SLOPE_ROT, "DOUBLE PRECISION"},
    {SPDR_VY, "DOUBLE PRECISION"},
    {SPDR_VY_FINAL, "DOUBLE PRECISION"},
    {SPDR_VY_FINAL_ROT, "DOUBLE PRECISION"},
    {SPDR_VY_FINAL_SLOPE, "DOUBLE PRECISION"},
    {SPDR_VY_FINAL_SLOPE_ROT, "DOUBLE PRECISION"},
    {SPDR_VY_ROT, "DOUBLE PRECISION"},
    {SPDR_VY_SLOPE, "DOUBLE PRECISION"},
    {SPDR_VY_SLOPE_ROT, "DOUBLE PRECISION"},
}};
} // namespace SCAT_POINTS_DYN_RESULTS

namespace GRID_POINT_DYN_RESULTS {
// The same results for grid nodes, without rotated forms. With one row per node and distance it
// can become very large: 30,000 nodes at 10 distances make 300,000 rows.
inline constexpr char kTable[] = "GRID_POINT_DYN_RESULTS";
inline constexpr char kPrefix[] = "GPDR_";
inline constexpr char kKey[] = "GPDR_ID";
// Filled in by the database and not drawn by the program, as for the results of scattered points.
inline constexpr char kGenerator[] = "GEN_GRID_POINT_DYN_RESULTS_ID";
inline constexpr char GPDR_ID[] = "GPDR_ID";
// Names the node, while GPDR_GP_ID names the grid and GPDR_SC_ID the scenario. All three are
// stored in each row, so results can be deleted or selected at any of these levels without a join.
inline constexpr char GPDR_GPD_ID[] = "GPDR_GPD_ID";
inline constexpr char GPDR_GP_ID[] = "GPDR_GP_ID";
inline constexpr char GPDR_SC_ID[] = "GPDR_SC_ID";
inline constexpr char GPDR_DIST_TO_FACE[] = "GPDR_DIST_TO_FACE";
inline constexpr char GPDR_EX[] = "GPDR_EX";
inline constexpr char GPDR_EX_FINAL[] = "GPDR_EX_FINAL";
inline constexpr char GPDR_EY[] = "GPDR_EY";
inline constexpr char GPDR_EY_FINAL[] = "GPDR_EY_FINAL";
inline constexpr char GPDR_GXY_FINAL[] = "GPDR_GXY_FINAL";
inline constexpr char GPDR_SU[] = "GPDR_SU";
inline constexpr char GPDR_SU_FINAL[] = "GPDR_SU_FINAL";
inline constexpr char GPDR_TX[] = "GPDR_TX";
inline constexpr char GPDR_TX_FINAL[] = "GPDR_TX_FINAL";
inline constexpr char GPDR_TY[] = "GPDR_TY";
inline constexpr char GPDR_TY_FINAL[] = "GPDR_TY_FINAL";
inline constexpr char GPDR_VX[] = "GPDR_VX";
inline constexpr char GPDR_VX_FINAL[] = "GPDR_VX_FINAL";
inline constexpr char GPDR_VX_SLOPE[] = "GPDR_VX_SLOPE";
// SLOPE before FINAL, the other way round than in the results of scattered points. Only VX and VY
// have slope forms here; TX and TY have a plain and a FINAL one.
inline constexpr char GPDR_VX_SLOPE_FINAL[] = "GPDR_VX_SLOPE_FINAL";
inline constexpr char GPDR_VY[] = "GPDR_VY";
inline constexpr char GPDR_VY_FINAL[] = "GPDR_VY_FINAL";
inline constexpr char GPDR_VY_SLOPE[] = "GPDR_VY_SLOPE";
inline constexpr char GPDR_VY_SLOPE_FINAL[] = "GPDR_VY_SLOPE_FINAL";
inline constexpr std::array<Column, 24> kColumns{{
    {GPDR_ID, "INTEGER"},
    {GPDR_GPD_ID, "INTEGER"},
    {GPDR_GP_ID, "INTEGER"},
    {GPDR_SC_ID, "INTEGER"},
    {GPDR_DIST_TO_FACE, "DOUBLE PRECISION"},
    {GPDR_EX, "DOUBLE PRECISION"},
    {GPDR_EX_FINAL, "DOUBLE PRECISION"},
    {GPDR_EY, "DOUBLE PRECISION"},
    {GPDR_EY_FINAL, "DOUBLE PRECISION"},
    {GPDR_GXY_FINAL, "DOUBLE PRECISION"},
    {GPDR_SU, "DOUBLE PRECISION"},
    {GPDR_SU_FINAL, "DOUBLE PRECISION"},
    {GPDR_TX, "DOUBLE PRECISION"},
    {GPDR_TX_FINAL, "DOUBLE PRECISION"},
    {GPDR_TY, "DOUBLE PRECISION"},
    {GPDR_TY_FINAL, "DOUBLE PRECISION"},
    {GPDR_VX, "DOUBLE PRECISION"},
    {GPDR_VX_FINAL, "DOUBLE PRECISION"},
    {GPDR_VX_SLOPE, "DOUBLE PRECISION"},
    {GPDR_VX_SLOPE_FINAL, "DOUBLE PRECISION"},
    {GPDR_VY, "DOUBLE PRECISION"},
    {GPDR_VY_FINAL, "DOUBLE PRECISION"},
    {GPDR_VY_SLOPE, "DOUBLE PRECISION"},
    {GPDR_VY_SLOPE_FINAL, "DOUBLE PRECISION"},
}};
} // namespace GRID_POINT_DYN_RESULTS

namespace STATIC_CALIB_RESULTS {
// One row per parameter set tried, with its error figures; the comparison point by point is in
// STATIC_CALIB_RESULTS_DET. The columns from SBR_BS to SBR_TANB run alphabetically, so related
// ones such as SBR_BS and SBR_TANB are far apart.
inline constexpr char kTable[] = "STATIC_CALIB_RESULTS";
inline constexpr char kPrefix[] = "SBR_";
inline constexpr char kKey[] = "SBR_ID";
// The program draws this key itself because the detail rows need it: it can fill SBRD_SBR_ID while
// writing both tables, without reading the new parent row back.
inline constexpr char kGenerator[] = "GEN_STATIC_CALIB_RESULTS_ID";
inline constexpr char SBR_ID[] = "SBR_ID";
inline constexpr char SBR_SC_ID[] = "SBR_SC_ID";
inline constexpr char SBR_BS[] = "SBR_BS";
inline constexpr char SBR_DEDGE_AVG[] = "SBR_DEDGE_AVG";
inline constexpr char SBR_DEDGE_LEFT[] = "SBR_DEDGE_LEFT";
inline constexpr char SBR_DEDGE_RIGHT[] = "SBR_DEDGE_RIGHT";
// This and SBR_ORIENT_MODE exist for the static calibration only. The dynamic table has
// DBR_SLOPE_CORR_OPT and DBR_TIME_FACTOR in addition to the common columns, so both tables count
// 15 columns without being interchangeable.
inline constexpr char SBR_EDGE_MODE[] = "SBR_EDGE_MODE";
// A stored rank. Sort by it when showing the results; the key only tells the order in which
// numbers were drawn.
inline constexpr char SBR_ORDER[] = "SBR_ORDER";
inline constexpr char SBR_ORIENT_MODE[] = "SBR_ORIENT_MODE";
// Differs from SBR_RRMSE by a single R. Both are floating-point numbers, so mixing them up raises
// no error and merely shows the wrong figure; SBR_RMSE_MODE is an integer.
inline constexpr char SBR_RMSE[] = "SBR_RMSE";
inline constexpr char SBR_RMSE_MODE[] = "SBR_RMSE_MODE";
inline constexpr char SBR_RRMSE[] = "SBR_RRMSE";
inline constexpr char SBR_SLOPE_COEFF[] = "SBR_SLOPE_COEFF";
inline constexpr char SBR_SMAX[] = "SBR_SMAX";
inline constexpr char SBR_TANB[] = "SBR_TANB";
inline constexpr std::array<Column, 15> kColumns{{
    {SBR_ID, "INTEGER"},
    {SBR_SC_ID, "INTEGER"},
    {SBR_BS, "DOUBLE PRECISION"},
    {SBR_DEDGE_AVG, "DOUBLE PRECISION"},
    {SBR_DEDGE_LEFT, "DOUBLE PRECISION"},
    {SBR_DEDGE_RIGHT, "DOUBLE PRECISION"},
    {SBR_EDGE_MODE, "INTEGER"},
    {SBR_ORDER, "INTEGER"},
    {SBR_ORIENT_MODE, "INTEGER"},
    {SBR_RMSE, "DOUBLE PRECISION"},
    {SBR_RMSE_MODE, "INTEGER"},
    {SBR_RRMSE, "DOUBLE PRECISION"},
    {SBR_SLOPE_COEFF, "DOUBLE PRECISION"},
    {SBR_SMAX, "DOUBLE PRECISION"},
    {SBR_TANB, "DOUBLE PRECISION"},
}};
} // namespace STATIC_CALIB_RESULTS

namespace STATIC_CALIB_RESULTS_DET {
// One row for each point compared within a calibration result. Calculated and MEASURED values
// stand in the same row, so a deviation is a difference of two fields and needs no join.
inline constexpr char kTable[] = "STATIC_CALIB_RESULTS_DET";
inline constexpr char kPrefix[] = "SBRD_";
inline constexpr char kKey[] = "SBRD_ID";
// Not drawn by the program: nothing in this schema refers to SBRD_ID, so there is no need to know
// the key before the insert.
inline constexpr char kGenerator[] = "GEN_STATIC_CALIB_RESULTS_DET_ID";
inline constexpr char SBRD_ID[] = "SBRD_ID";
// The calibration result the row belongs to. The scenario and the point follow as further keys,
// which allows one point to be traced through all results of a scenario.
inline constexpr char SBRD_SBR_ID[] = "SBRD_SBR_ID";
inline constexpr char SBRD_SC_ID[] = "SBRD_SC_ID";
inline constexpr char SBRD_SP_ID[] = "SBRD_SP_ID";
inline constexpr char SBRD_EG[] = "SBRD_EG";
inline constexpr char SBRD_EG_MEASURED[] = "SBRD_EG_MEASURED";
inline constexpr char SBRD_EM[] = "SBRD_EM";
inline constexpr char SBRD_EM_MEASURED[] = "SBRD_EM_MEASURED";
inline constexpr char SBRD_ORDER[] = "SBRD_ORDER";
// The coordinates are stored with the comparison. The inner SP_ is the prefix of the point table,
// so SBRD_SP_X corresponds to SP_X there, and a plot of the details does not have to read
// SCAT_POINTS.
inline constexpr char SBRD_SP_X[] = "SBRD_SP_X";
inline constexpr char SBRD_SP_Y[] = "SBRD_SP_Y";
inline constexpr char SBRD_SP_Z[] = "SBRD_SP_Z";
inline constexpr char SBRD_SU[] = "SBRD_SU";
inline constexpr char SBRD_SU_MEASURED[] = "SBRD_SU_MEASURED";
inline constexpr char SBRD_VX[] = "SBRD_VX";
inline constexpr char SBRD_VX_MEASURED[] = "SBRD_VX_MEASURED";
// The slope form has no MEASURED partner of its own; SBRD_VX_MEASURED is the only measured column
// for this direction.
inline constexpr char SBRD_VX_SLOPE[] = "SBRD_VX_SLOPE";
inline constexpr char SBRD_VY[] = "SBRD_VY";
inline constexpr char SBRD_VY_MEASURED[] = "SBRD_VY_MEASURED";
inline constexpr char SBRD_VY_SLOPE[] = "SBRD_VY_SLOPE";
inline constexpr std::array<Column, 20> kColumns{{
    {SBRD_ID, "INTEGER"},
    {SBRD_SBR_ID, "INTEGER"},
    {SBRD_SC_ID, "INTEGER"},
    {SBRD_SP_ID, "INTEGER"},
    {SBRD_EG, "DOUBLE PRECISION"},
    {SBRD_EG_MEASURED, "DOUBLE PRECISION"},
    {SBRD_EM, "DOUBLE PRECISION"},
    {SBRD_EM_MEASURED, "DOUBLE PRECISION"},
    {SBRD_ORDER, "INTEGER"},
    {SBRD_SP_X, "DOUBLE PRECISION"},
    {SBRD_SP_Y, "DOUBLE PRECISION"},
    {SBRD_SP_Z, "DOUBLE PRECISION"},
    {SBRD_SU, "DOUBLE PRECISION"},
    {SBRD_SU_MEASURED, "DOUBLE PRECISION"},
    {SBRD_VX, "DOUBLE PRECISION"},
    {SBRD_VX_MEASURED, "DOUBLE PRECISION"},
    {SBRD_VX_SLOPE, "DOUBLE PRECISION"},
    {SBRD_VY, "DOUBLE PRECISION"},
    {SBRD_VY_MEASURED, "DOUBLE PRECISION"},
    {SBRD_VY_SLOPE, "DOUBLE PRECISION"},
}};
} // namespace STATIC_CALIB_RESULTS_DET

namespace DYNAM_CALIB_RESULTS {
// The counterpart of STATIC_CALIB_RESULTS for the dynamic calibration. Most column names differ by
// the prefix only, but the modes and the time factor do not match, so shared code needs a list of
// the columns both have.
inline constexpr char kTable[] = "DYNAM_CALIB_RESULTS";
inline constexpr char kPrefix[] = "DBR_";
inline constexpr char kKey[] = "DBR_ID";
// Written with a mixed-case "Dynam", the same way as in generators and kDrawn. Keep the three
// spellings equal: Firebird would accept any case, but a C++ comparison of the texts would not.
inline constexpr char kGenerator[] = "GEN_Dynam_CALIB_RESULTS_ID";
inline constexpr char DBR_ID[] = "DBR_ID";
inline constexpr char DBR_SC_ID[] = "DBR_SC_ID";
inline constexpr char DBR_BS[] = "DBR_BS";
inline constexpr char DBR_DEDGE_AVG[] = "DBR_DEDGE_AVG";
inline constexpr char DBR_DEDGE_LEFT[] = "DBR_DEDGE_LEFT";
inline constexpr char DBR_DEDGE_RIGHT[] = "DBR_DEDGE_RIGHT";
inline constexpr char DBR_ORDER[] = "DBR_ORDER";
inline constexpr char DBR_RMSE[] = "DBR_RMSE";
inline constexpr char DBR_RMSE_MODE[] = "DBR_RMSE_MODE";
inline constexpr char DBR_RRMSE[] = "DBR_RRMSE";
inline constexpr char DBR_SLOPE_COEFF[] = "DBR_SLOPE_COEFF";
inline constexpr char DBR_SLOPE_CORR_OPT[] = "DBR_SLOPE_CORR_OPT";
inline constexpr char DBR_SMAX[] = "DBR_SMAX";
inline constexpr char DBR_TANB[] = "DBR_TANB";
inline constexpr char DBR_TIME_FACTOR[] = "DBR_TIME_FACTOR";
inline constexpr std::array<Column, 15> kColumns{{
    {DBR_ID, "INTEGER"},
    {DBR_SC_ID, "INTEGER"},
    {DBR_BS, "DOUBLE PRECISION"},
    {DBR_DEDGE_AVG, "DOUBLE PRECISION"},
    {DBR_DEDGE_LEFT, "DOUBLE PRECISION"},
    {DBR_DEDGE_RIGHT, "DOUBLE PRECISION"},
    {DBR_ORDER, "INTEGER"},
    {DBR_RMSE, "DOUBLE PRECISION"},
    {DBR_RMSE_MODE, "INTEGER"},
    {DBR_RRMSE, "DOUBLE PRECISION"},
    {DBR_SLOPE_COEFF, "DOUBLE PRECISION"},
    {DBR_SLOPE_CORR_OPT, "INTEGER"},
    {DBR_SMAX, "DOUBLE PRECISION"},
    {DBR_TANB, "DOUBLE PRECISION"},
    {DBR_TIME_FACTOR, "DOUBLE PRECISION"},
}};
} // namespace DYNAM_CALIB_RESULTS

namespace DYNAM_CALIB_RESULTS_DET {
// Compares calculated and measured values like the static details, with the distance to the face
// added, so the same point can appear several times within one result.
inline constexpr char kTable[] = "DYNAM_CALIB_RESULTS_DET";
inline constexpr char kPrefix[] = "DBRD_";
inline constexpr char kKey[] = "DBRD_ID";
inline constexpr char kGenerator[] = "GEN_DYNAM_CALIB_RESULTS_DET_ID";
inline constexpr char DBRD_ID[] = "DBRD_ID";
inline constexpr char DBRD_DBR_ID[] = "DBRD_DBR_ID";
inline constexpr char DBRD_SC_ID[] = "DBRD_SC_ID";
inline constexpr char DBRD_SP_ID[] = "DBRD_SP_ID";
// Together with the result and the point it tells the rows apart; the point key alone is not
// enough as it is in a comparison without distances.
inline constexpr char DBRD_DIST_TO_FACE[] = "DBRD_DIST_TO_FACE";
inline constexpr char DBRD_EG[] = "DBRD_EG";
inline constexpr char DBRD_EG_MEASURED[] = "DBRD_EG_MEASURED";
inline constexpr char DBRD_EM[] = "DBRD_EM";
inline constexpr char DBRD_EM_MEASURED[] = "DBRD_EM_MEASURED";
// EX, EY, TX and TY are stored here without MEASURED partners, and the static details do not have
// them at all. Only EG, EM, SU, VX and VY can be compared with a measurement in this table.
inline constexpr char DBRD_EX[] = "DBRD_EX";
inline constexpr char DBRD_EY[] = "DBRD_EY";
inline constexpr char DBRD_ORDER[] = "DBRD_ORDER";
inline constexpr char DBRD_SP_X[] = "DBRD_SP_X";
inline constexpr char DBRD_SP_Y[] = "DBRD_SP_Y";
inline constexpr char DBRD_SP_Z[] = "DBRD_SP_Z";
inline constexpr char DBRD_SU[] = "DBRD_SU";
inline constexpr char DBRD_SU_MEASURED[] = "DBRD_SU_MEASURED";
inline constexpr char DBRD_TX[] = "DBRD_TX";
inline constexpr char DBRD_TY[] = "DBRD_TY";
inline constexpr char DBRD_VX[] = "DBRD_VX";
inline constexpr char DBRD_VX_MEASURED[] = "DBRD_VX_MEASURED";
inline constexpr char DBRD_VX_SLOPE[] = "DBRD_VX_SLOPE";
inline constexpr char DBRD_VY[] = "DBRD_VY";
inline constexpr char DBRD_VY_MEASURED[] = "DBRD_VY_MEASURED";
inline constexpr char DBRD_VY_SLOPE[] = "DBRD_VY_SLOPE";
inline constexpr std::array<Column, 25> kColumns{{
    {DBRD_ID, "INTEGER"},
    {DBRD_DBR_ID, "INTEGER"},
    {DBRD_SC_ID, "INTEGER"},
    {DBRD_SP_ID, "INTEGER"},
    {DBRD_DIST_TO_FACE, "DOUBLE PRECISION"},
    {DBRD_EG, "DOUBLE PRECISION"},
    {DBRD_EG_MEASURED, "DOUBLE PRECISION"},
    {DBRD_EM, "DOUBLE PRECISION"},
    {DBRD_EM_MEASURED, "DOUBLE PRECISION"},
    {DBRD_EX, "DOUBLE PRECISION"},
    {DBRD_EY, "DOUBLE PRECISION"},
    {DBRD_ORDER, "INTEGER"},
    {DBRD_SP_X, "DOUBLE PRECISION"},
    {DBRD_SP_Y, "DOUBLE PRECISION"},
    {DBRD_SP_Z, "DOUBLE PRECISION"},
    {DBRD_SU, "DOUBLE PRECISION"},
    {DBRD_SU_MEASURED, "DOUBLE PRECISION"},
    {DBRD_TX, "DOUBLE PRECISION"},
    {DBRD_TY, "DOUBLE PRECISION"},
    {DBRD_VX, "DOUBLE PRECISION"},
    {DBRD_VX_MEASURED, "DOUBLE PRECISION"},
    {DBRD_VX_SLOPE, "DOUBLE PRECISION"},
    {DBRD_VY, "DOUBLE PRECISION"},
    {DBRD_VY_MEASURED, "DOUBLE PRECISION"},
    {DBRD_VY_SLOPE, "DOUBLE PRECISION"},
}};
} // namespace DYNAM_CALIB_RESULTS_DET

namespace PROF_FUNCTION {
// A tool case that hangs from the project through PF_PR_ID and has no scenario key. Deleting or
// copying a scenario therefore does not concern it, while COPY_PROJECT takes it along.
inline constexpr char kTable[] = "PROF_FUNCTION";
inline constexpr char kPrefix[] = "PF_";
inline constexpr char kKey[] = "PF_ID";
// Drawn by the database on insert and not by the program. COPY_PROFILE returns no key either, so
// after a new case or a copy the list has to be read again to find it.
inline constexpr char kGenerator[] = "GEN_PROF_FUNCTION_ID";
inline constexpr char PF_ID[] = "PF_ID";
inline constexpr char PF_PR_ID[] = "PF_PR_ID";
inline constexpr char PF_CODE[] = "PF_CODE";
inline constexpr char PF_DESCR[] = "PF_DESCR";
inline constexpr char PF_COMMENT[] = "PF_COMMENT";
inline constexpr char PF_UNITS[] = "PF_UNITS";
inline constexpr char PF_DATE_CREATED[] = "PF_DATE_CREATED";
inline constexpr char PF_DATE_MODIFIED_LAST[] = "PF_DATE_MODIFIED_LAST";
inline constexpr char PF_ACTIVE_OPT[] = "PF_ACTIVE_OPT";
inline constexpr char PF_PANEL_WIDTH[] = "PF_PANEL_WIDTH";
inline constexpr char PF_PANEL_DEPTH[] = "PF_PANEL_DEPTH";
inline constexpr char PF_PANEL_THICKNESS[] = "PF_PANEL_THICKNESS";
// Ends in PERCENT_HR, where the panel tables have PERCENT_HARDROCK and the project has
// PR_HARDROCK. Use the constant of the table at hand and do not derive one name from another.
inline constexpr char PF_PERCENT_HR[] = "PF_PERCENT_HR";
inline constexpr char PF_POINT_SPACING_OPT[] = "PF_POINT_SPACING_OPT";
inline constexpr char PF_POINT_SPACING[] = "PF_POINT_SPACING";
inline constexpr char PF_PANEL_TYPE_OPT[] = "PF_PANEL_TYPE_OPT";
inline constexpr char PF_PREDICTION_MODE_OPT[] = "PF_PREDICTION_MODE_OPT";
// The choice is stored apart from its two possible numbers, PF_ZERO_SUBS_VALUE and
// PF_ZERO_SUBS_PERCENT. Switching the option does not require either number to be cleared.
inline constexpr char PF_ZERO_SUBS_OPT[] = "PF_ZERO_SUBS_OPT";
inline constexpr char PF_ZERO_SUBS_VALUE[] = "PF_ZERO_SUBS_VALUE";
// One decimal only: the database holds tenths as a whole number, so 12.34 is stored as 123 and
// comes back as 12.3. An edit that offers more decimals shows digits that are lost after posting.
inline constexpr char PF_ZERO_SUBS_PERCENT[] = "PF_ZERO_SUBS_PERCENT";
inline constexpr char PF_PLOT_DRAW_ANGLE_OPT[] = "PF_PLOT_DRAW_ANGLE_OPT";
// Two decimals: 0.456 is stored as 46 hundredths and comes back as 0.46. This and
// PF_ZERO_SUBS_PERCENT are the only scaled columns of the schema; the other fractional numbers
// keep floating-point precision.
inline constexpr char PF_EXTR_RATIO[] = "PF_EXTR_RATIO";
inline constexpr std::array<Column, 22> kColumns{{
    {PF_ID, "INTEGER"},
    {PF_PR_ID, "INTEGER"},
    {PF_CODE, "VARCHAR(20)"},
    {PF_DESCR, "VARCHAR(100)"},
    {PF_COMMENT, "VARCHAR(10000)"},
    {PF_UNITS, "INTEGER"},
    {PF_DATE_CREATED, "DATE"},
    {PF_DATE_MODIFIED_LAST, "DATE"},
    {PF_ACTIVE_OPT, "INTEGER"},
    {PF_PANEL_WIDTH, "DOUBLE PRECISION"},
    {PF_PANEL_DEPTH, "DOUBLE PRECISION"},
    {PF_PANEL_THICKNESS, "DOUBLE PRECISION"},
    {PF_PERCENT_HR, "DOUBLE PRECISION"},
    {PF_POINT_SPACING_OPT, "INTEGER"},
    {PF_POINT_SPACING, "DOUBLE PRECISION"},
    {PF_PANEL_TYPE_OPT, "INTEGER"},
    {PF_PREDICTION_MODE_OPT, "INTEGER"},
    {PF_ZERO_SUBS_OPT, "INTEGER"},
    {PF_ZERO_SUBS_VALUE, "DOUBLE PRECISION"},
    {PF_ZERO_SUBS_PERCENT, "NUMERIC(9,1)"},
    {PF_PLOT_DRAW_ANGLE_OPT, "INTEGER"},
    {PF_EXTR_RATIO, "NUMERIC(9,2)"},
}};
} // namespace PROF_FUNCTION

namespace PROF_FUNCTION_RESULTS {
// The calculated profile as pairs of distance and subsidence, one row per point. It has no order
// column, so PFR_DISTANCE is what a query sorts by to draw the curve.
inline constexpr char kTable[] = "PROF_FUNCTION_RESULTS";
inline constexpr char kPrefix[] = "PFR_";
inline constexpr char kKey[] = "PFR_ID";
inline constexpr char kGenerator[] = "GEN_PROF_FUNCTION_RESULTS_ID";
inline constexpr char PFR_ID[] = "PFR_ID";
// Names the case. A new calculation has to remove the rows with this key first, or the old points
// would mix with the new ones in the same curve.
inline constexpr char PFR_PF_ID[] = "PFR_PF_ID";
inline constexpr char PFR_PR_ID[] = "PFR_PR_ID";
inline constexpr char PFR_DISTANCE[] = "PFR_DISTANCE";
inline constexpr char PFR_SUBSIDENCE[] = "PFR_SUBSIDENCE";
inline constexpr std::array<Column, 5> kColumns{{
    {PFR_ID, "INTEGER"},
    {PFR_PF_ID, "INTEGER"},
    {PFR_PR_ID, "INTEGER"},
    {PFR_DISTANCE, "DOUBLE PRECISION"},
    {PFR_SUBSIDENCE, "DOUBLE PRECISION"},
}};
} // namespace PROF_FUNCTION_RESULTS

namespace SUPER_CRIT_SF {
// A project-level tool case like PROF_FUNCTION, but its result is a single number, SF_SSF, in the
// row itself, so there is no table of results below it.
inline constexpr char kTable[] = "SUPER_CRIT_SF";
inline constexpr char kPrefix[] = "SF_";
inline constexpr char kKey[] = "SF_ID";
inline constexpr char kGenerator[] = "GEN_SUPER_CRIT_SF_ID";
inline constexpr char SF_ID[] = "SF_ID";
inline constexpr char SF_PR_ID[] = "SF_PR_ID";
inline constexpr char SF_CODE[] = "SF_CODE";
inline constexpr char SF_DESCR[] = "SF_DESCR";
inline constexpr char SF_COMMENT[] = "SF_COMMENT";
inline constexpr char SF_UNITS[] = "SF_UNITS";
inline constexpr char SF_DATE_CREATED[] = "SF_DATE_CREATED";
inline constexpr char SF_DATE_MODIFIED_LAST[] = "SF_DATE_MODIFIED_LAST";
inline constexpr char SF_ACTIVE_OPT[] = "SF_ACTIVE_OPT";
inline constexpr char SF_PANEL_WIDTH[] = "SF_PANEL_WIDTH";
inline constexpr char SF_PANEL_DEPTH[] = "SF_PANEL_DEPTH";
// EDGE_EFFECT has a column with this very name. In a statement that reads both tables the bare
// name is ambiguous and needs the table or an alias in front.
inline constexpr char SF_PERCENT_HR[] = "SF_PERCENT_HR";
inline constexpr char SF_PANEL_TYPE_OPT[] = "SF_PANEL_TYPE_OPT";
inline constexpr char SF_SSF[] = "SF_SSF";
inline constexpr std::array<Column, 14> kColumns{{
    {SF_ID, "INTEGER"},
    {SF_PR_ID, "INTEGER"},
    {SF_CODE, "VARCHAR(20)"},
    {SF_DESCR, "VARCHAR(100)"},
    {SF_COMMENT, "VARCHAR(10000)"},
    {SF_UNITS, "INTEGER"},
    {SF_DATE_CREATED, "DATE"},
    {SF_DATE_MODIFIED_LAST, "DATE"},
    {SF_ACTIVE_OPT, "INTEGER"},
    {SF_PANEL_WIDTH, "DOUBLE PRECISION"},
    {SF_PANEL_DEPTH, "DOUBLE PRECISION"},
    {SF_PERCENT_HR, "DOUBLE PRECISION"},
    {SF_PANEL_TYPE_OPT, "INTEGER"},
    {SF_SSF, "DOUBLE PRECISION"},
}};
} // namespace SUPER_CRIT_SF

namespace EDGE_EFFECT {
// The third kind of tool case below a project. Like SUPER_CRIT_SF it keeps its result,
// EF_EDGE_EFFECT, in the row and has no child table.
inline constexpr char kTable[] = "EDGE_EFFECT";
// Does not fit every column: SF_PERCENT_HR in this table starts with SF_. Code that recognises or
// builds this table's columns by the prefix would miss that one.
inline constexpr char kPrefix[] = "EF_";
inline constexpr char kKey[] = "EF_ID";
inline constexpr char kGenerator[] = "GEN_EDGE_EFFECT_ID";
inline constexpr char EF_ID[] = "EF_ID";
inline constexpr char EF_PR_ID[] = "EF_PR_ID";
inline constexpr char EF_CODE[] = "EF_CODE";
inline constexpr char EF_DESCR[] = "EF_DESCR";
inline constexpr char EF_COMMENT[] = "EF_COMMENT";
inline constexpr char EF_UNITS[] = "EF_UNITS";
inline constexpr char EF_DATE_CREATED[] = "EF_DATE_CREATED";
inline constexpr char EF_DATE_MODIFIED_LAST[] = "EF_DATE_MODIFIED_LAST";
inline constexpr char EF_ACTIVE_OPT[] = "EF_ACTIVE_OPT";
inline constexpr char EF_PANEL_WIDTH[] = "EF_PANEL_WIDTH";
inline constexpr char EF_PANEL_DEPTH[] = "EF_PANEL_DEPTH";
// The real name of the column, with the prefix of SUPER_CRIT_SF; there is no EF_PERCENT_HR. Keep
// the constant as it is, since a statement with the regular prefix would fail on an unknown
// column.
inline constexpr char SF_PERCENT_HR[] = "SF_PERCENT_HR";
inline constexpr char EF_CALC_MODE_OPT[] = "EF_CALC_MODE_OPT";
inline constexpr char EF_EDGE_EFFECT[] = "EF_EDGE_EFFECT";
inline constexpr std::array<Column, 14> kColumns{{
    {EF_ID, "INTEGER"},
    {EF_PR_ID, "INTEGER"},
    {EF_CODE, "VARCHAR(20)"},
    {EF_DESCR, "VARCHAR(100)"},
    {EF_COMMENT, "VARCHAR(10000)"},
    {EF_UNITS, "INTEGER"},
    {EF_DATE_CREATED, "DATE"},
    {EF_DATE_MODIFIED_LAST, "DATE"},
    {EF_ACTIVE_OPT, "INTEGER"},
    {EF_PANEL_WIDTH, "DOUBLE PRECISION"},
    {EF_PANEL_DEPTH, "DOUBLE PRECISION"},
    {SF_PERCENT_HR, "DOUBLE PRECISION"},
    {EF_CALC_MODE_OPT, "INTEGER"},
    {EF_EDGE_EFFECT, "DOUBLE PRECISION"},
}};
} // namespace EDGE_EFFECT

namespace DRILLHOLES {
// A drillhole of a project; its layers are rows of DRILLHOLE_DATA. COPY_DRILLHOLE and
// DELETE_DRILLHOLE handle both tables together.
inline constexpr char kTable[] = "DRILLHOLES";
inline constexpr char kPrefix[] = "DH_";
inline constexpr char kKey[] = "DH_ID";
inline constexpr char kGenerator[] = "GEN_DRILLHOLES_ID";
inline constexpr char DH_ID[] = "DH_ID";
inline constexpr char DH_CODE[] = "DH_CODE";
inline constexpr char DH_DESCR[] = "DH_DESCR";
inline constexpr char DH_COMMENT[] = "DH_COMMENT";
inline constexpr char DH_ACTIVE_OPT[] = "DH_ACTIVE_OPT";
inline constexpr char DH_UNITS[] = "DH_UNITS";
// The project key stands seventh here and not second as in most child tables, so do not rely on
// the second column being the parent.
inline constexpr char DH_PR_ID[] = "DH_PR_ID";
inline constexpr char DH_DATE_DRILLED[] = "DH_DATE_DRILLED";
inline constexpr char DH_X[] = "DH_X";
inline constexpr char DH_Y[] = "DH_Y";
inline constexpr char DH_ELEVATION[] = "DH_ELEVATION";
inline constexpr char DH_DATE_CREATED[] = "DH_DATE_CREATED";
inline constexpr char DH_DATE_MODIFIED_LAST[] = "DH_DATE_MODIFIED_LAST";
// A stored number, separate from the HARDROCK value calc_percent_hardrock works out from the
// layers. The procedure answers null for a hole without length, so its result has to be tested
// before it is used as a number.
inline constexpr char DH_HR[] = "DH_HR";
inline constexpr std::array<Column, 14> kColumns{{
    {DH_ID, "INTEGER"},
    {DH_CODE, "VARCHAR(30)"},
    {DH_DESCR, "VARCHAR(100)"},
    {DH_COMMENT, "VARCHAR(10000)"},
    {DH_ACTIVE_OPT, "INTEGER"},
    {DH_UNITS, "INTEGER"},
    {DH_PR_ID, "INTEGER"},
    {DH_DATE_DRILLED, "DATE"},
    {DH_X, "DOUBLE PRECISION"},
    {DH_Y, "DOUBLE PRECISION"},
    {DH_ELEVATION, "DOUBLE PRECISION"},
    {DH_DATE_CREATED, "DATE"},
    {DH_DATE_MODIFIED_LAST, "DATE"},
    {DH_HR, "DOUBLE PRECISION"},
}};
} // namespace DRILLHOLES

namespace DRILLHOLE_DATA {
// One row per layer, given by its start depth and thickness. The end of a layer is not stored: a
// layer from 30 with thickness 12 ends at 42, and moving one boundary can mean changing two rows.
inline constexpr char kTable[] = "DRILLHOLE_DATA";
inline constexpr char kPrefix[] = "DD_";
inline constexpr char kKey[] = "DD_ID";
inline constexpr char kGenerator[] = "GEN_DRILLHOLE_DATA_ID";
inline constexpr char DD_ID[] = "DD_ID";
inline constexpr char DD_DH_ID[] = "DD_DH_ID";
// The project is repeated beside the drillhole, so all layers of a project can be read without a
// join; it has to match the project of the hole in DD_DH_ID.
inline constexpr char DD_PR_ID[] = "DD_PR_ID";
// ADD_DRILLHOLE_RECORD takes no depth, because it appends the layer below the deepest one. A layer
// in between has to be inserted with its own start depth, and queries sort by this column to list
// the hole from the top.
inline constexpr char DD_START_DEPTH[] = "DD_START_DEPTH";
inline constexpr char DD_THICKNESS[] = "DD_THICKNESS";
// Spelled out as DESCRIPTION and limited to 20 characters, while the DESCR columns of the other
// tables hold 100. Longer text given for a layer does not fit.
inline constexpr char DD_DESCRIPTION[] = "DD_DESCRIPTION";
inline constexpr char DD_HR_OPT[] = "DD_HR_OPT";
inline constexpr std::array<Column, 7> kColumns{{
    {DD_ID, "INTEGER"},
    {DD_DH_ID, "INTEGER"},
    {DD_PR_ID, "INTEGER"},
    {DD_START_DEPTH, "DOUBLE PRECISION"},
    {DD_THICKNESS, "DOUBLE PRECISION"},
    {DD_DESCRIPTION, "VARCHAR(20)"},
    {DD_HR_OPT, "INTEGER"},
}};
} // namespace DRILLHOLE_DATA

namespace REGIONS {
// Regions to choose from, grouped by a number. They do not belong to a project: projects point at
// them through PR_RG_ID, so changing a region affects every project that uses it.
inline constexpr char kTable[] = "REGIONS";
inline constexpr char kPrefix[] = "RG_";
inline constexpr char kKey[] = "RG_ID";
inline constexpr char kGenerator[] = "GEN_REGIONS_ID";
inline constexpr char RG_ID[] = "RG_ID";
// The inner PR_REG_GROUP_ID is the name of the column in PROJECTS this one is matched with. It
// looks like a key of PROJECTS but is compared with the project's group number, not with PR_ID.
inline constexpr char RG_PR_REG_GROUP_ID[] = "RG_PR_REG_GROUP_ID";
inline constexpr char RG_ORDER[] = "RG_ORDER";
inline constexpr char RG_REGION[] = "RG_REGION";
inline constexpr std::array<Column, 4> kColumns{{
    {RG_ID, "INTEGER"},
    {RG_PR_REG_GROUP_ID, "INTEGER"},
    {RG_ORDER, "INTEGER"},
    {RG_REGION, "VARCHAR(20)"},
}};
} // namespace REGIONS

namespace STATE_PARAMS {
// Parameter sets by state, each below a region. A project refers to one through PR_ST_ID and has
// columns of its own for the same parameters.
inline constexpr char kTable[] = "STATE_PARAMS";
inline constexpr char kPrefix[] = "ST_";
inline constexpr char kKey[] = "ST_ID";
inline constexpr char kGenerator[] = "GEN_STATE_PARAMS_ID";
inline constexpr char ST_ID[] = "ST_ID";
inline constexpr char ST_RG_ID[] = "ST_RG_ID";
// 20 characters of text; the state is identified by ST_ID, so the text can be changed without
// touching the projects that refer to it.
inline constexpr char ST_STATE[] = "ST_STATE";
inline constexpr char ST_TANB[] = "ST_TANB";
inline constexpr char ST_ANGLE[] = "ST_ANGLE";
inline constexpr char ST_HARDROCK[] = "ST_HARDROCK";
inline constexpr char ST_BS[] = "ST_BS";
inline constexpr char ST_SLOPE_COEFF[] = "ST_SLOPE_COEFF";
inline constexpr char ST_TIME_FACTOR[] = "ST_TIME_FACTOR";
inline constexpr char ST_ORDER[] = "ST_ORDER";
// An integer mark kept per row. A statement that changes or removes sets in bulk should take it
// into account if it is meant for one sort of row only.
inline constexpr char ST_PRELOADED_OPT[] = "ST_PRELOADED_OPT";
inline constexpr std::array<Column, 11> kColumns{{
    {ST_ID, "INTEGER"},
    {ST_RG_ID, "INTEGER"},
    {ST_STATE, "VARCHAR(20)"},
    {ST_TANB, "DOUBLE PRECISION"},
    {ST_ANGLE, "DOUBLE PRECISION"},
    {ST_HARDROCK, "DOUBLE PRECISION"},
    {ST_BS, "DOUBLE PRECISION"},
    {ST_SLOPE_COEFF, "DOUBLE PRECISION"},
    {ST_TIME_FACTOR, "DOUBLE PRECISION"},
    {ST_ORDER, "INTEGER"},
    {ST_PRELOADED_OPT, "INTEGER"},
}};
} // namespace STATE_PARAMS

namespace REPORTS {
// A saved choice of what a report contains. It can refer to a project, a scenario and a
// profile-function case, which is why it comes after all three in kTables.
inline constexpr char kTable[] = "REPORTS";
inline constexpr char kPrefix[] = "RE_";
inline constexpr char kKey[] = "RE_ID";
inline constexpr char kGenerator[] = "GEN_REPORTS_ID";
inline constexpr char RE_ID[] = "RE_ID";
inline constexpr char RE_CODE[] = "RE_CODE";
inline constexpr char RE_DESCR[] = "RE_DESCR";
// Only 100 characters, against 10000 for the comments of projects, scenarios, tool cases and
// drillholes.
inline constexpr char RE_COMMENT[] = "RE_COMMENT";
// A SMALLINT, the only ACTIVE_OPT of the schema that is not an INTEGER.
inline constexpr char RE_ACTIVE_OPT[] = "RE_ACTIVE_OPT";
inline constexpr char RE_PR_ID[] = "RE_PR_ID";
inline constexpr char RE_SC_ID[] = "RE_SC_ID";
inline constexpr char RE_PF_ID[] = "RE_PF_ID";
inline constexpr char RE_TYPE[] = "RE_TYPE";
// Despite its beginning this is no column of PROJECTS and no key: it is the first of the switches
// for the parts of the report. This one and RE_SC_DATA are INTEGER, the remaining ones SMALLINT.
inline constexpr char RE_PR_DATA[] = "RE_PR_DATA";
inline constexpr char RE_SC_DATA[] = "RE_SC_DATA";
inline constexpr char RE_SC_MP_DATA[] = "RE_SC_MP_DATA";
// The PP here is followed by DATA, FINAL_MEAS or DYNAM_MEAS in three neighbouring switches; none
// of them is a reference to POLY_PANELS, whose key does not occur in this table.
inline constexpr char RE_SC_PP_DATA[] = "RE_SC_PP_DATA";
inline constexpr char RE_SC_PP_FINAL_MEAS[] = "RE_SC_PP_FINAL_MEAS";
inline constexpr char RE_SC_PP_DYNAM_MEAS[] = "RE_SC_PP_DYNAM_MEAS";
inline constexpr char RE_SC_RESULT_FINAL[] = "RE_SC_RESULT_FINAL";
inline constexpr char RE_SC_RESULT_DYNAM[] = "RE_SC_RESULT_DYNAM";
inline constexpr char RE_SC_CALIB_FINAL[] = "RE_SC_CALIB_FINAL";
inline constexpr char RE_SC_CALIB_DYNAM[] = "RE_SC_CALIB_DYNAM";
inline constexpr char RE_PROF_DATA[] = "RE_PROF_DATA";
inline constexpr char RE_PROF_RESULTS[] = "RE_PROF_RESULTS";
inline constexpr std::array<Column, 21> kColumns{{
    {RE_ID, "INTEGER"},
    {RE_CODE, "VARCHAR(30)"},
    {RE_DESCR, "VARCHAR(100)"},
    {RE_COMMENT, "VARCHAR(100)"},
    {RE_ACTIVE_OPT, "SMALLINT"},
    {RE_PR_ID, "INTEGER"},
    {RE_SC_ID, "INTEGER"},
    {RE_PF_ID, "INTEGER"},
    {RE_TYPE, "SMALLINT"},
    {RE_PR_DATA, "INTEGER"},
    {RE_SC_DATA, "INTEGER"},
    {RE_SC_MP_DATA, "SMALLINT"},
    {RE_SC_PP_DATA, "SMALLINT"},
    {RE_SC_PP_FINAL_MEAS, "SMALLINT"},
    {RE_SC_PP_DYNAM_MEAS, "SMALLINT"},
    {RE_SC_RESULT_FINAL, "SMALLINT"},
    {RE_SC_RESULT_DYNAM, "SMALLINT"},
    {RE_SC_CALIB_FINAL, "SMALLINT"},
    {RE_SC_CALIB_DYNAM, "SMALLINT"},
    {RE_PROF_DATA, "SMALLINT"},
    {RE_PROF_RESULTS, "SMALLINT"},
}};
} // namespace REPORTS

namespace VERSION_DB {
// Has neither a key nor a generator, so kKey and kGenerator do not exist in this namespace. A
// template that uses them for every table does not compile here, and a row cannot be addressed by
// key for an update.
inline constexpr char kTable[] = "VERSION_DB";
inline constexpr char kPrefix[] = "VS_";
inline constexpr char VS_COMMENT[] = "VS_COMMENT";
// Text of up to 20 characters. Compared as text, "10.0" sorts before "9.0", so versions have to be
// split into numbers before asking which is newer; VS_VERSION_DB is an INTEGER and compares
// directly.
inline constexpr char VS_VERSION_APP[] = "VS_VERSION_APP";
inline constexpr char VS_VERSION_DB[] = "VS_VERSION_DB";
inline constexpr std::array<Column, 3> kColumns{{
    {VS_COMMENT, "VARCHAR(255)"},
    {VS_VERSION_APP, "VARCHAR(20)"},
    {VS_VERSION_DB, "INTEGER"},
}};
} // namespace VERSION_DB

namespace CHART_OPTS {
// Saved chart settings. No column refers to a project or scenario, so the rows are shared by all
// of them and are not reached by deleting a project.
inline constexpr char kTable[] = "CHART_OPTS";
inline constexpr char kPrefix[] = "CT_";
inline constexpr char kKey[] = "CT_ID";
inline constexpr char kGenerator[] = "GEN_CHART_OPTS_ID";
inline constexpr char CT_ID[] = "CT_ID";
// The shortest code of the schema, 10 characters.
inline constexpr char CT_CODE[] = "CT_CODE";
inline constexpr char CT_DESCR[] = "CT_DESCR";
inline constexpr char CT_F10[] = "CT_F10";
inline constexpr char CT_F16[] = "CT_F16";
inline constexpr char CT_F17[] = "CT_F17";
inline constexpr char CT_F18[] = "CT_F18";
inline constexpr char CT_F19[] = "CT_F19";
inline constexpr char CT_F20[] = "CT_F20";
inline constexpr char CT_GRIDX[] = "CT_GRIDX";
inline constexpr char CT_GRIDY[] = "CT_GRIDY";
inline constexpr char CT_LEGEND[] = "CT_LEGEND";
// The axis limits and increments are text of 10 characters, not numbers. They have to be converted
// before use, an empty or unreadable text must be expected, and SQL would compare them as text,
// where "100" comes before "20".
inline constexpr char CT_BOTTOMMINX[] = "CT_BOTTOMMINX";
inline constexpr char CT_BOTTOMMAXX[] = "CT_BOTTOMMAXX";
// The bottom axis has a second pair of limits stored as dates, beside the text pair. These names
// have an underscore after BOTTOM, which CT_BOTTOMMINX does not, so neither can be built from the
// other by adding the ending.
inline constexpr char CT_BOTTOM_MINX_DT[] = "CT_BOTTOM_MINX_DT";
inline constexpr char CT_BOTTOM_MAXX_DT[] = "CT_BOTTOM_MAXX_DT";
inline constexpr char CT_BOTTOMINC[] = "CT_BOTTOMINC";
// The names of the left and right limits end in X as well, so the X does not tell the direction of
// the axis.
inline constexpr char CT_LEFTMINX[] = "CT_LEFTMINX";
inline constexpr char CT_LEFTMAXX[] = "CT_LEFTMAXX";
inline constexpr char CT_LEFTINC[] = "CT_LEFTINC";
inline constexpr char CT_RIGHTMINX[] = "CT_RIGHTMINX";
inline constexpr char CT_RIGHTMAXX[] = "CT_RIGHTMAXX";
inline constexpr char CT_RIGHTINC[] = "CT_RIGHTINC";
inline constexpr char CT_BOTTOMTITLE[] = "CT_BOTTOMTITLE";
inline constexpr char CT_TOPTITLE[] = "CT_TOPTITLE";
inline constexpr char CT_LEFTTITLE[] = "CT_LEFTTITLE";
inline constexpr char CT_RIGHTTITLE[] = "CT_RIGHTTITLE";
inline constexpr char CT_CHARTTITLE[] = "CT_CHARTTITLE";
// Concerns the axis itself; CT_BOTTOMTITLE_AUTO is the one for its title. The same pair exists for
// the left, right and top axes, so check which of the two a control is bound to.
inline constexpr char CT_BOTTOMAUTO[] = "CT_BOTTOMAUTO";
inline constexpr char CT_LEFTAUTO[] = "CT_LEFTAUTO";
inline constexpr char CT_RIGHTAUTO[] = "CT_RIGHTAUTO";
// Only the right and top axes have an INVERT column. Code that loops over the four axes has to
// leave it out for the left and bottom ones.
inline constexpr char CT_RIGHTINVERT[] = "CT_RIGHTINVERT";
inline constexpr char CT_PLOTDIFF[] = "CT_PLOTDIFF";
inline constexpr char CT_BOTTOMLFORM[] = "CT_BOTTOMLFORM";
inline constexpr char CT_LEFTLFORM[] = "CT_LEFTLFORM";
inline constexpr char CT_RIGHTLFORM[] = "CT_RIGHTLFORM";
inline constexpr char CT_TOPTITLE_AUTO[] = "CT_TOPTITLE_AUTO";
inline constexpr char CT_BOTTOMTITLE_AUTO[] = "CT_BOTTOMTITLE_AUTO";
inline constexpr char CT_LEFTTITLE_AUTO[] = "CT_LEFTTITLE_AUTO";
inline constexpr char CT_RIGHTTITLE_AUTO[] = "CT_RIGHTTITLE_AUTO";
inline constexpr char CT_CHARTTITLE_AUTO[] = "CT_CHARTTITLE_AUTO";
inline constexpr char CT_BOTTOM_DATE[] = "CT_BOTTOM_DATE";
// The columns of the top axis were not placed with those of the other three but stand here near
// the end, apart from its title, which is further up. Address them by name, not by an offset from
// the bottom axis.
inline constexpr char CT_TOPMINX[] = "CT_TOPMINX";
inline constexpr char CT_TOPMAXX[] = "CT_TOPMAXX";
inline constexpr char CT_TOPINC[] = "CT_TOPINC";
inline constexpr char CT_TOPAUTO[] = "CT_TOPAUTO";
inline constexpr char CT_TOPLFORM[] = "CT_TOPLFORM";
inline constexpr char CT_TOPINVERT[] = "CT_TOPINVERT";
inline constexpr char CT_BOTTOM_ONOFF[] = "CT_BOTTOM_ONOFF";
inline constexpr char CT_DEFAULT[] = "CT_DEFAULT";
// The number has to equal the rows below, as in every kColumns. One row too many does not compile,
// but one too few does: the array then ends in an entry without a name or type, which the
// columnCount in kTables would count as a column.
inline constexpr std::array<Column, 50> kColumns{{
    {CT_ID, "INTEGER"},
    {CT_CODE, "VARCHAR(10)"},
    {CT_DESCR, "VARCHAR(100)"},
    {CT_F10, "VARCHAR(10)"},
    {CT_F16, "VARCHAR(30)"},
    {CT_F17, "VARCHAR(30)"},
    {CT_F18, "VARCHAR(30)"},
    {CT_F19, "VARCHAR(30)"},
    {CT_F20, "VARCHAR(30)"},
    {CT_GRIDX, "SMALLINT"},
    {CT_GRIDY, "SMALLINT"},
    {CT_LEGEND, "SMALLINT"},
    {CT_BOTTOMMINX, "VARCHAR(10)"},
    {CT_BOTTOMMAXX, "VARCHAR(10)"},
    {CT_BOTTOM_MINX_DT, "DATE"},
    {CT_BOTTOM_MAXX_DT, "DATE"},
    {CT_BOTTOMINC, "VARCHAR(10)"},
    {CT_LEFTMINX, "VARCHAR(10)"},
    {CT_LEFTMAXX, "VARCHAR(10)"},
    {CT_LEFTINC, "VARCHAR(10)"},
    {CT_RIGHTMINX, "VARCHAR(10)"},
    {CT_RIGHTMAXX, "VARCHAR(10)"},
    {CT_RIGHTINC, "VARCHAR(10)"},
    {CT_BOTTOMTITLE, "VARCHAR(30)"},
    {CT_TOPTITLE, "VARCHAR(30)"},
    {CT_LEFTTITLE, "VARCHAR(30)"},
    {CT_RIGHTTITLE, "VARCHAR(30)"},
    {CT_CHARTTITLE, "VARCHAR(30)"},
    {CT_BOTTOMAUTO, "SMALLINT"},
    {CT_LEFTAUTO, "SMALLINT"},
    {CT_RIGHTAUTO, "SMALLINT"},
    {CT_RIGHTINVERT, "SMALLINT"},
    {CT_PLOTDIFF, "SMALLINT"},
    {CT_BOTTOMLFORM, "VARCHAR(10)"},
    {CT_LEFTLFORM, "VARCHAR(10)"},
    {CT_RIGHTLFORM, "VARCHAR(10)"},
    {CT_TOPTITLE_AUTO, "SMALLINT"},
    {CT_BOTTOMTITLE_AUTO, "SMALLINT"},
    {CT_LEFTTITLE_AUTO, "SMALLINT"},
    {CT_RIGHTTITLE_AUTO, "SMALLINT"},
    {CT_CHARTTITLE_AUTO, "SMALLINT"},
    {CT_BOTTOM_DATE, "SMALLINT"},
    {CT_TOPMINX, "VARCHAR(10)"},
    {CT_TOPMAXX, "VARCHAR(10)"},
    {CT_TOPINC, "VARCHAR(10)"},
    {CT_TOPAUTO, "SMALLINT"},
    {CT_TOPLFORM, "VARCHAR(10)"},
    {CT_TOPINVERT, "SMALLINT"},
    {CT_BOTTOM_ONOFF, "SMALLINT"},
    {CT_DEFAULT, "SMALLINT"},
}};
} // namespace CHART_OPTS

/// One table of the schema: its name, key column (empty for `VERSION_DB`), key generator
/// (empty likewise) and columns.
struct Table {
    // Taken from the kTable constant of the table's namespace, so it is the same text a statement
    // uses. Looking a table up by name means walking kTables; the entries are in parent and child
    // order, not sorted, so a binary search does not work.
    std::string_view name;
    // A single column name, since no table here has a key made of several columns. Check for the
    // table without a key before building a WHERE clause from it.
    std::string_view key;
    // Some names are in mixed case, such as GEN_projects_ID. Firebird keeps unquoted names in
    // upper case in its system tables, so fold the case before comparing this text with
    // RDB$GENERATORS.
    std::string_view generator;
    // Points at the first element of the table's kColumns, which has static storage, so it stays
    // valid for the whole run and is never freed. The arrays differ in length and therefore in
    // type; a pointer and a count let them share one struct.
    const Column* columns;
    // The number of elements behind columns, from kColumns.size(); valid indexes are 0 to
    // columnCount - 1. For PROJECTS it is 22, so the last column is columns[21].
    std::size_t columnCount;
};

/// Every table of the project database, parents before their children.
inline constexpr std::array<Table, 27> kTables{{
    {PROJECTS::kTable, PROJECTS::kKey, PROJECTS::kGenerator, PROJECTS::kColumns.data(),
     PROJECTS::kColumns.size()},
    {SCENARIOS::kTable, SCENARIOS::kKey, SCENARIOS::kGenerator, SCENARIOS::kColumns.data(),
     SCENARIOS::kColumns.size()},
    {SCENARIO_MAPS::kTable, SCENARIO_MAPS::kKey, SCENARIO_MAPS::kGenerator, SCENARIO_MAPS::kColumns.data(),
     SCENARIO_MAPS::kColumns.size()},
    {RECT_PANELS::kTable, RECT_PANELS::kKey, RECT_PANELS::kGenerator, RECT_PANELS::kColumns.data(),
     RECT_PANELS::kColumns.size()},
    {POLY_PANELS::kTable, POLY_PANELS::kKey, POLY_PANELS::kGenerator, POLY_PANELS::kColumns.data(),
     POLY_PANELS::kColumns.size()},
    {POLY_PANEL_POINTS::kTable, POLY_PANEL_POINTS::kKey, POLY_PANEL_POINTS::kGenerator,
     POLY_PANEL_POINTS::kColumns.data(), POLY_PANEL_POINTS::kColumns.size()},
    {SCAT_POINTS::kTable, SCAT_POINTS::kKey, SCAT_POINTS::kGenerator, SCAT_POINTS::kColumns.data(),
     SCAT_POINTS::kColumns.size()},
    {SCAT_POINTS_DYNAMIC::kTable, SCAT_POINTS_DYNAMIC::kKey, SCAT_POINTS_DYNAMIC::kGenerator,
     SCAT_POINTS_DYNAMIC::kColumns.data(), SCAT_POINTS_DYNAMIC::kColumns.size()},
    {GRID_POINTS::kTable, GRID_POINTS::kKey, GRID_POINTS::kGenerator, GRID_POINTS::kColumns.data(),
     GRID_POINTS::kColumns.size()},
    {GRID_POINT_DETAILS::kTable, GRID_POINT_DETAILS::kKey, GRID_POINT_DETAILS::kGenerator,
     GRID_POINT_DETAILS::kColumns.data(), GRID_POINT_DETAILS::kColumns.size()},
    {SCAT_POINTS_DYN_RESULTS::kTable, SCAT_POINTS_DYN_RESULTS::kKey, SCAT_POINTS_DYN_RESULTS::kGenerator,
     SCAT_POINTS_DYN_RESULTS::kColumns.data(), SCAT_POINTS_DYN_RESULTS::kColumns.size()},
    {GRID_POINT_DYN_RESULTS::kTable, GRID_POINT_DYN_RESULTS::kKey, GRID_POINT_DYN_RESULTS::kGenerator,
     GRID_POINT_DYN_RESULTS::kColumns.data(), GRID_POINT_DYN_RESULTS::kColumns.size()},
    {STATIC_CALIB_RESULTS::kTable, STATIC_CALIB_RESULTS::kKey, STATIC_CALIB_RESULTS::kGenerator,
     STATIC_CALIB_RESULTS::kColumns.data(), STATIC_CALIB_RESULTS::kColumns.size()},
    {STATIC_CALIB_RESULTS_DET::kTable, STATIC_CALIB_RESULTS_DET::kKey, STATIC_CALIB_RESULTS_DET::kGenerator,
     STATIC_CALIB_RESULTS_DET::kColumns.data(), STATIC_CALIB_RESULTS_DET::kColumns.size()},
    {DYNAM_CALIB_RESULTS::kTable, DYNAM_CALIB_RESULTS::kKey, DYNAM_CALIB_RESULTS::kGenerator,
     DYNAM_CALIB_RESULTS::kColumns.data(), DYNAM_CALIB_RESULTS::kColumns.size()},
    {DYNAM_CALIB_RESULTS_DET::kTable, DYNAM_CALIB_RESULTS_DET::kKey, DYNAM_CALIB_RESULTS_DET::kGenerator,
     DYNAM_CALIB_RESULTS_DET::kColumns.data(), DYNAM_CALIB_RESULTS_DET::kColumns.size()},
    {PROF_FUNCTION::kTable, PROF_FUNCTION::kKey, PROF_FUNCTION::kGenerator, PROF_FUNCTION::kColumns.data(),
     PROF_FUNCTION::kColumns.size()},
    {PROF_FUNCTION_RESULTS::kTable, PROF_FUNCTION_RESULTS::kKey, PROF_FUNCTION_RESULTS::kGenerator,
     PROF_FUNCTION_RESULTS::kColumns.data(), PROF_FUNCTION_RESULTS::kColumns.size()},
    {SUPER_CRIT_SF::kTable, SUPER_CRIT_SF::kKey, SUPER_CRIT_SF::kGenerator, SUPER_CRIT_SF::kColumns.data(),
     SUPER_CRIT_SF::kColumns.size()},
    {EDGE_EFFECT::kTable, EDGE_EFFECT::kKey, EDGE_EFFECT::kGenerator, EDGE_EFFECT::kColumns.data(),
     EDGE_EFFECT::kColumns.size()},
    {DRILLHOLES::kTable, DRILLHOLES::kKey, DRILLHOLES::kGenerator, DRILLHOLES::kColumns.data(),
     DRILLHOLES::kColumns.size()},
    {DRILLHOLE_DATA::kTable, DRILLHOLE_DATA::kKey, DRILLHOLE_DATA::kGenerator,
     DRILLHOLE_DATA::kColumns.data(), DRILLHOLE_DATA::kColumns.size()},
    {REGIONS::kTable, REGIONS::kKey, REGIONS::kGenerator, REGIONS::kColumns.data(), REGIONS::kColumns.size()},
    {STATE_PARAMS::kTable, STATE_PARAMS::kKey, STATE_PARAMS::kGenerator, STATE_PARAMS::kColumns.data(),
     STATE_PARAMS::kColumns.size()},
    {REPORTS::kTable, REPORTS::kKey, REPORTS::kGenerator, REPORTS::kColumns.data(), REPORTS::kColumns.size()},
    {VERSION_DB::kTable, "", "", VERSION_DB::kColumns.data(), VERSION_DB::kColumns.size()},
    {CHART_OPTS::kTable, CHART_OPTS::kKey, CHART_OPTS::kGenerator, CHART_OPTS::kColumns.data(),
     CHART_OPTS::kColumns.size()},
}};

/// Generators. The program draws keys itself only from these twelve, with
/// "SELECT GEN_ID( <name>, 1 ) FROM RDB$DATABASE"; every other table gets its key on insert from
/// its own generator (`<table>::kGenerator`).
namespace generators {
// GEN_ID with a step of 1 raises the generator and returns the new value. This happens outside the
// transaction: two users never get the same number, and a number drawn before a rollback is not
// given back. Gaps in the keys are normal, so never count rows by them.
inline constexpr char GEN_projects_ID[] = "GEN_projects_ID";
inline constexpr char GEN_scenarios_ID[] = "GEN_scenarios_ID";
// Drawn once for each map row, not for each scenario; SM_ID and SM_SC_ID are different numbers and
// must not be used for one another.
inline constexpr char GEN_scenario_maps_ID[] = "GEN_scenario_maps_ID";
inline constexpr char GEN_rect_panels_ID[] = "GEN_rect_panels_ID";
inline constexpr char GEN_poly_panels_ID[] = "GEN_poly_panels_ID";
// Drawn for every vertex, so writing a polygon asks the server once per vertex unless the
// statement draws the number itself.
inline constexpr char GEN_poly_panel_points_ID[] = "GEN_poly_panel_points_ID";
inline constexpr char GEN_scat_points_ID[] = "GEN_scat_points_ID";
inline constexpr char GEN_scat_points_dynamic_ID[] = "GEN_scat_points_dynamic_ID";
inline constexpr char GEN_grid_points_ID[] = "GEN_grid_points_ID";
// Drawn for every grid node. With thousands of nodes, one query per key makes up a good part of
// the writing time, which matters when the way nodes are written is changed.
inline constexpr char GEN_grid_point_details_ID[] = "GEN_grid_point_details_ID";
// This one and the next serve the two calibration result tables. Their detail tables are not in
// the list, because the database fills those keys on insert.
inline constexpr char GEN_STATIC_CALIB_RESULTS_ID[] = "GEN_STATIC_CALIB_RESULTS_ID";
// A new generator the program is to draw from needs its constant here, an entry in kDrawn with the
// array size raised, and the same spelling as kGenerator in its table's namespace.
inline constexpr char GEN_Dynam_CALIB_RESULTS_ID[] = "GEN_Dynam_CALIB_RESULTS_ID";

/// The twelve generators above.
inline constexpr std::array<std::string_view, 12> kDrawn{
    {GEN_projects_ID, GEN_scenarios_ID, GEN_scenario_maps_ID, GEN_rect_panels_ID, GEN_poly_panels_ID,
     GEN_poly_panel_points_ID, GEN_scat_points_ID, GEN_scat_points_dynamic_ID, GEN_grid_points_ID,
     GEN_grid_point_details_ID, GEN_STATIC_CALIB_RESULTS_ID, GEN_Dynam_CALIB_RESULTS_ID}};
} // namespace generators

/// A stored procedure and the names of its parameters, comma-separated in declaration order
/// (callers that bind by name use exactly these).
struct Procedure {
    // Taken from the constants of the procedures namespace, some in mixed case like
    // Fix_maps_table. Firebird finds them in any case as long as the statement does not put the
    // name in double quotes; quoted, the case would count.
    std::string_view name;
    // There is no blank after the commas, so splitting at each comma gives usable names:
    // "SC_ID,SP_CODE,IORDER,X,Y,Z" gives six. The order is the call order, so it serves for
    // building a parameter list as well as for binding by name.
    std::string_view inputs;
    // The columns to read from a selectable procedure, in their order. They are the procedure's
    // own names and may differ from the table's: CALC_AVERAGE_Elevation returns SP_ELEVATION_AVG
    // for what SCENARIOS stores as SC_SP_ELEVATION_AVG.
    std::string_view outputs;
};

/// Stored procedures, with their input parameters in call order. Executed procedures take every
/// parameter as input; the selectable ones (`calc_percent_hardrock`, `CALC_AVERAGE_Elevation`,
/// `COPY_SCENARIO_INTO`, `GET_GRID_CELL_COORDS`, `GET_GRID_CELL_COORDS2`) return the columns noted.
/// A delete given a null, zero or unknown key changes nothing; a copy or insert given an unknown
/// key fails with the database exception `KELB_NOT_FOUND` and writes nothing.
namespace procedures {
/// () — start-up maintenance: moves every key generator past the largest key of its table.
inline constexpr char RUN_AUTO_EXEC[] = "RUN_AUTO_EXEC";
/// (PR_ID) — new project " Copy" with copies of its scenarios, tool cases and reports.
inline constexpr char COPY_PROJECT[] = "COPY_PROJECT";
/// (PR_ID) — the project and everything below it.
inline constexpr char DELETE_PROJECT[] = "DELETE_PROJECT";
/// (OLD_SC_ID, NEW_PR_ID) — new scenario in NEW_PR_ID with copies of all rows below OLD_SC_ID.
inline constexpr char COPY_SCENARIO[] = "COPY_SCENARIO";
/// (OLD_SC_ID, NEW_PR_ID) → one row NEW_SC_ID: the copy COPY_SCENARIO makes, with its key.
inline constexpr char COPY_SCENARIO_INTO[] = "COPY_SCENARIO_INTO";
/// (SC_ID) — the scenario and every row below it.
inline constexpr char DELETE_SCENARIO[] = "DELETE_SCENARIO";
/// (SC_ID) — all scattered points of the scenario with measurements and results.
inline constexpr char DELETE_SCAT_POINTS_ALL[] = "DELETE_SCAT_POINTS_ALL";
/// (SP_ID, SC_ID) — one scattered point with its measurements and results.
inline constexpr char DELETE_SCAT_POINT[] = "DELETE_SCAT_POINT";
/// (RP_ID, SC_ID) — (parcel, 0): that parcel; (0, scenario): every rectangular parcel.
inline constexpr char DELETE_RECT_PARCELS[] = "DELETE_RECT_PARCELS";
/// (PP_ID, SC_ID) — the same for polygonal parcels, vertices included.
inline constexpr char DELETE_POLY_PARCELS[] = "DELETE_POLY_PARCELS";
/// (GP_ID, SC_ID) — the grid dataset with its nodes and results; (0, scenario): every grid.
inline constexpr char DELETE_GRID_POINTS[] = "DELETE_GRID_POINTS";
/// (SC_ID, SP_CODE, IORDER, X, Y, Z) — a new active scattered point.
inline constexpr char INSERT_SCAT_POINT[] = "INSERT_SCAT_POINT";
/// (PF_ID) — a copy of the profile-function case with its results.
inline constexpr char COPY_PROFILE[] = "COPY_PROFILE";
/// (PF_ID) — the profile-function case with its results.
inline constexpr char DELETE_PROF_PANEL[] = "DELETE_PROF_PANEL";
/// (SF_ID)
inline constexpr char COPY_SUPER_CRIT_SF[] = "COPY_SUPER_CRIT_SF";
/// (SF_ID)
inline constexpr char DELETE_SUPER_CRIT_SF[] = "DELETE_SUPER_CRIT_SF";
/// (EF_ID)
inline constexpr char COPY_EDGE_EFFECT[] = "COPY_EDGE_EFFECT";
/// (EF_ID)
inline constexpr char DELETE_EDGE_EFFECT[] = "DELETE_EDGE_EFFECT";
/// (DH_ID) — a copy of the drillhole with its layers.
inline constexpr char COPY_DRILLHOLE[] = "COPY_DRILLHOLE";
/// (DH_ID) — the drillhole with its layers.
inline constexpr char DELETE_DRILLHOLE[] = "DELETE_DRILLHOLE";
/// (DH_ID, NEW_THICKNESS, NEW_DESCRIPTION) — a layer appended below the deepest one.
inline constexpr char ADD_DRILLHOLE_RECORD[] = "ADD_DRILLHOLE_RECORD";
/// (GP_ID, SC_ID) — the grid's nodes rebuilt from its definition at GP_ELEVATION_AVG.
inline constexpr char Set_Grid_avg_elev[] = "Set_Grid_avg_elev";
/// (SC_ID, X, Y) → rows GPD_X, GPD_Y, GPD_Z, GPD_ID, GPD_COL, GPD_ROW: exactly four corner
/// nodes when (X, Y) lies in a cell of the scenario's grid; first and fourth are opposite.
inline constexpr char GET_GRID_CELL_COORDS[] = "GET_GRID_CELL_COORDS";
/// (SC_ID, X, Y) — the same for the position of a grid node.
inline constexpr char GET_GRID_CELL_COORDS2[] = "GET_GRID_CELL_COORDS2";
/// (SC_ID) — exactly one SCENARIO_MAPS row of the scenario afterwards.
inline constexpr char Fix_maps_table[] = "Fix_maps_table";
/// (SC_ID, PP_ID, kind) — kind 1 PP_SUBS_FACTOR, 2 PP_TANB, 3 PP_BS_STRAIN,
/// 4 PP_EDGE_EFFECT_AVERAGE of the parcel copied to every polygonal parcel of the scenario.
inline constexpr char update_poly[] = "update_poly";
/// (SC_ID) — the profile order SP_ORDER of the scenario's scattered points reversed.
inline constexpr char reverse_scat_profile[] = "reverse_scat_profile";
/// (SC_ID) → one row SP_ELEVATION_AVG, GP_ELEVATION_AVG; stores both in the scenario.
inline constexpr char CALC_AVERAGE_Elevation[] = "CALC_AVERAGE_Elevation";
/// (DH_ID) → one row HARDROCK (percent; null for a hole without length), HARD_LENGTH,
/// HOLE_LENGTH.
inline constexpr char calc_percent_hardrock[] = "calc_percent_hardrock";

/// Every procedure the program calls, with its parameters.
inline constexpr std::array<Procedure, 29> kAll{{
    {RUN_AUTO_EXEC, "", ""},
    {COPY_PROJECT, "PR_ID", ""},
    {DELETE_PROJECT, "PR_ID", ""},
    {COPY_SCENARIO, "OLD_SC_ID,NEW_PR_ID", ""},
    {COPY_SCENARIO_INTO, "OLD_SC_ID,NEW_PR_ID", "NEW_SC_ID"},
    {DELETE_SCENARIO, "SC_ID", ""},
    {DELETE_SCAT_POINTS_ALL, "SC_ID", ""},
    {DELETE_SCAT_POINT, "SP_ID,SC_ID", ""},
    {DELETE_RECT_PARCELS, "RP_ID,SC_ID", ""},
    {DELETE_POLY_PARCELS, "PP_ID,SC_ID", ""},
    {DELETE_GRID_POINTS, "GP_ID,SC_ID", ""},
    {INSERT_SCAT_POINT, "SC_ID,SP_CODE,IORDER,X,Y,Z", ""},
    {COPY_PROFILE, "PF_ID", ""},
    {DELETE_PROF_PANEL, "PF_ID", ""},
    {COPY_SUPER_CRIT_SF, "SF_ID", ""},
    {DELETE_SUPER_CRIT_SF, "SF_ID", ""},
    {COPY_EDGE_EFFECT, "EF_ID", ""},
    {DELETE_EDGE_EFFECT, "EF_ID", ""},
    {COPY_DRILLHOLE, "DH_ID", ""},
    {DELETE_DRILLHOLE, "DH_ID", ""},
    {ADD_DRILLHOLE_RECORD, "DH_ID,NEW_THICKNESS,NEW_DESCRIPTION", ""},
    {Set_Grid_avg_elev, "GP_ID,SC_ID", ""},
    {GET_GRID_CELL_COORDS, "SC_ID,X,Y", "GPD_X,GPD_Y,GPD_Z,GPD_ID,GPD_COL,GPD_ROW"},
    {GET_GRID_CELL_COORDS2, "SC_ID,X,Y", "GPD_X,GPD_Y,GPD_Z,GPD_ID,GPD_COL,GPD_ROW"},
    {Fix_maps_table, "SC_ID", ""},
    {update_poly, "SC_ID,PP_ID,VALUE_KIND", ""},
    {reverse_scat_profile, "SC_ID", ""},
    {CALC_AVERAGE_Elevation, "SC_ID", "SP_ELEVATION_AVG,GP_ELEVATION_AVG"},
    {calc_percent_hardrock, "DH_ID", "HARDROCK,HARD_LENGTH,HOLE_LENGTH"},
}};
} // namespace procedures

} // namespace kelb::schema
