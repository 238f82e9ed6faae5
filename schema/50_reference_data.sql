-- Rows the master databases ship with.
--
-- REGIONS and STATE_PARAMS hold the regional parameter presets: a region of the regional group
-- (RG_PR_REG_GROUP_ID 0) and under it the presets of its states; a shipped preset carries
-- ST_PRELOADED_OPT = 1, so that the regional-parameter form refuses to edit it, and Dravik's
-- update brings the shipped presets into an existing project database, keyed by the region's
-- and the state's names (never by these keys, which a user's own rows may hold there).
--
-- The values are typical of longwall mining in three well-studied coalfields of the United
-- States, as field studies of measured subsidence over longwall panels report them for
-- the influence-function method. They are starting points, to be calibrated against local
-- measurements. The states of a region share the region's values. Units and meanings:
--   ST_TANB         tangent of the angle of major influence (influence radius = depth / ST_TANB)
--   ST_ANGLE        that angle in degrees: arctan(ST_TANB) x 57.295779513082320877
--   ST_HARDROCK     percent hard rock (sandstone and limestone) of the overburden; the editor's
--                   supercritical subsidence factor follows from it (Northern Appalachian 30 %
--                   gives 59.5 %, Central Appalachian 45 % gives 44.4 %, Illinois Basin 15 %
--                   gives 71.9 % for longwall panels)
--   ST_BS           strain coefficient B: the largest horizontal displacement is B times the
--                   largest subsidence
--   ST_SLOPE_COEFF  coefficient of the downhill displacement on sloping ground
--   ST_TIME_FACTOR  time factor c of the dynamic (time-dependent) calculation, per day; chosen
--                   so that c x influence radius / face advance is about 1 at the coalfield's
--                   usual depth and face advance
-- Dialect 1: a number with a decimal point is a double precision literal.

INSERT INTO REGIONS (RG_ID, RG_PR_REG_GROUP_ID, RG_ORDER, RG_REGION)
  VALUES (1, 0, 1, 'Northern Appalachian');
INSERT INTO REGIONS (RG_ID, RG_PR_REG_GROUP_ID, RG_ORDER, RG_REGION)
  VALUES (2, 0, 2, 'Central Appalachian');
INSERT INTO REGIONS (RG_ID, RG_PR_REG_GROUP_ID, RG_ORDER, RG_REGION)
  VALUES (3, 0, 3, 'Illinois Basin');
SET GENERATOR GEN_REGIONS_ID TO 3;

-- Northern Appalachian: the Pittsburgh seam, some 150 to 300 m deep under shales, claystones
-- and limestones with thinner sandstones.
INSERT INTO STATE_PARAMS (ST_ID, ST_RG_ID, ST_STATE, ST_TANB, ST_ANGLE, ST_HARDROCK, ST_BS,
    ST_SLOPE_COEFF, ST_TIME_FACTOR, ST_ORDER, ST_PRELOADED_OPT)
  VALUES (1, 1, 'Pennsylvania', 2.0, 63.43494882292201, 30.0, 0.35, 0.5, 0.15, 1, 1);
INSERT INTO STATE_PARAMS (ST_ID, ST_RG_ID, ST_STATE, ST_TANB, ST_ANGLE, ST_HARDROCK, ST_BS,
    ST_SLOPE_COEFF, ST_TIME_FACTOR, ST_ORDER, ST_PRELOADED_OPT)
  VALUES (2, 1, 'West Virginia', 2.0, 63.43494882292201, 30.0, 0.35, 0.5, 0.15, 2, 1);
INSERT INTO STATE_PARAMS (ST_ID, ST_RG_ID, ST_STATE, ST_TANB, ST_ANGLE, ST_HARDROCK, ST_BS,
    ST_SLOPE_COEFF, ST_TIME_FACTOR, ST_ORDER, ST_PRELOADED_OPT)
  VALUES (3, 1, 'Ohio', 2.0, 63.43494882292201, 30.0, 0.35, 0.5, 0.15, 3, 1);

-- Central Appalachian: deeper seams (Pocahontas, Eagle and others, 200 to 600 m) under thick,
-- massive sandstones.
INSERT INTO STATE_PARAMS (ST_ID, ST_RG_ID, ST_STATE, ST_TANB, ST_ANGLE, ST_HARDROCK, ST_BS,
    ST_SLOPE_COEFF, ST_TIME_FACTOR, ST_ORDER, ST_PRELOADED_OPT)
  VALUES (4, 2, 'Virginia', 1.8, 60.945395900922861, 45.0, 0.35, 0.5, 0.07, 1, 1);
INSERT INTO STATE_PARAMS (ST_ID, ST_RG_ID, ST_STATE, ST_TANB, ST_ANGLE, ST_HARDROCK, ST_BS,
    ST_SLOPE_COEFF, ST_TIME_FACTOR, ST_ORDER, ST_PRELOADED_OPT)
  VALUES (5, 2, 'West Virginia', 1.8, 60.945395900922861, 45.0, 0.35, 0.5, 0.07, 2, 1);
INSERT INTO STATE_PARAMS (ST_ID, ST_RG_ID, ST_STATE, ST_TANB, ST_ANGLE, ST_HARDROCK, ST_BS,
    ST_SLOPE_COEFF, ST_TIME_FACTOR, ST_ORDER, ST_PRELOADED_OPT)
  VALUES (6, 2, 'Kentucky', 1.8, 60.945395900922861, 45.0, 0.35, 0.5, 0.07, 3, 1);

-- Illinois Basin: the Herrin (No. 6) and Springfield (No. 5) seams, some 100 to 250 m deep
-- under weak shales and claystones.
INSERT INTO STATE_PARAMS (ST_ID, ST_RG_ID, ST_STATE, ST_TANB, ST_ANGLE, ST_HARDROCK, ST_BS,
    ST_SLOPE_COEFF, ST_TIME_FACTOR, ST_ORDER, ST_PRELOADED_OPT)
  VALUES (7, 3, 'Illinois', 2.3, 66.501434324047906, 15.0, 0.35, 0.5, 0.15, 1, 1);
INSERT INTO STATE_PARAMS (ST_ID, ST_RG_ID, ST_STATE, ST_TANB, ST_ANGLE, ST_HARDROCK, ST_BS,
    ST_SLOPE_COEFF, ST_TIME_FACTOR, ST_ORDER, ST_PRELOADED_OPT)
  VALUES (8, 3, 'Indiana', 2.3, 66.501434324047906, 15.0, 0.35, 0.5, 0.15, 2, 1);
INSERT INTO STATE_PARAMS (ST_ID, ST_RG_ID, ST_STATE, ST_TANB, ST_ANGLE, ST_HARDROCK, ST_BS,
    ST_SLOPE_COEFF, ST_TIME_FACTOR, ST_ORDER, ST_PRELOADED_OPT)
  VALUES (9, 3, 'Kentucky', 2.3, 66.501434324047906, 15.0, 0.35, 0.5, 0.15, 3, 1);
SET GENERATOR GEN_STATE_PARAMS_ID TO 9;
