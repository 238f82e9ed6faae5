-- Stored procedures of the project database: start-up maintenance, deletes and copies of
-- projects, scenarios, parcels, points and tool cases, and the helpers the forms call by SQL text.
--
-- Conventions kept by every procedure here:
-- * a delete given a null, zero or unknown key changes nothing and never reaches rows that do
--   not hang below the given key;
-- * a copy or insert given an unknown parent fails with KELB_NOT_FOUND and writes nothing;
-- * a delete removes every row below its key, results and calibration rows included, following
--   both the immediate parent link and the scenario (or project) link so that no orphan is left.
-- Dialect 1: DATE holds a date and a time of day; double quotes would be string literals, so no
-- identifier is quoted.

CREATE EXCEPTION KELB_NOT_FOUND 'The record does not exist.';
CREATE EXCEPTION KELB_INVALID_GRID 'The grid definition is not valid.';

SET TERM ^ ;

-- Start-up maintenance: brings every key generator up to the largest key of its table, so that
-- rows restored or imported with their own keys never collide with keys drawn later. Only keys
-- above the generator are looked at, through the key's index, so large tables cost nothing.
CREATE PROCEDURE RUN_AUTO_EXEC
AS
  DECLARE VARIABLE M INTEGER;
  DECLARE VARIABLE G INTEGER;
BEGIN
  G = GEN_ID(GEN_projects_ID, 0);
  M = NULL;
  SELECT MAX(PR_ID) FROM PROJECTS WHERE PR_ID > :G INTO :M;
  IF (M IS NOT NULL) THEN
    G = GEN_ID(GEN_projects_ID, M - G);
  G = GEN_ID(GEN_scenarios_ID, 0);
  M = NULL;
  SELECT MAX(SC_ID) FROM SCENARIOS WHERE SC_ID > :G INTO :M;
  IF (M IS NOT NULL) THEN
    G = GEN_ID(GEN_scenarios_ID, M - G);
  G = GEN_ID(GEN_scenario_maps_ID, 0);
  M = NULL;
  SELECT MAX(SM_ID) FROM SCENARIO_MAPS WHERE SM_ID > :G INTO :M;
  IF (M IS NOT NULL) THEN
    G = GEN_ID(GEN_scenario_maps_ID, M - G);
  G = GEN_ID(GEN_rect_panels_ID, 0);
  M = NULL;
  SELECT MAX(RP_ID) FROM RECT_PANELS WHERE RP_ID > :G INTO :M;
  IF (M IS NOT NULL) THEN
    G = GEN_ID(GEN_rect_panels_ID, M - G);
  G = GEN_ID(GEN_poly_panels_ID, 0);
  M = NULL;
  SELECT MAX(PP_ID) FROM POLY_PANELS WHERE PP_ID > :G INTO :M;
  IF (M IS NOT NULL) THEN
    G = GEN_ID(GEN_poly_panels_ID, M - G);
  G = GEN_ID(GEN_poly_panel_points_ID, 0);
  M = NULL;
  SELECT MAX(PPP_ID) FROM POLY_PANEL_POINTS WHERE PPP_ID > :G INTO :M;
  IF (M IS NOT NULL) THEN
    G = GEN_ID(GEN_poly_panel_points_ID, M - G);
  G = GEN_ID(GEN_scat_points_ID, 0);
  M = NULL;
  SELECT MAX(SP_ID) FROM SCAT_POINTS WHERE SP_ID > :G INTO :M;
  IF (M IS NOT NULL) THEN
    G = GEN_ID(GEN_scat_points_ID, M - G);
SET TERM ; ^
