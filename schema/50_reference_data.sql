-- Rows the master databases ship with.
--
-- REGIONS: the regions of the regional parameter group (RG_PR_REG_GROUP_ID 0, "use regional
-- parameters") under which the regional-parameter form files its presets and from which the
-- projects form offers a region; the form can add presets only under a listed region.
--
-- STATE_PARAMS: the regional presets. A shipped preset carries ST_PRELOADED_OPT = 1, so that the
-- regional-parameter form refuses to edit it. No preset values have been released for this
-- schema, so the masters ship without presets and users add their own under a region. Released
-- presets go here as INSERT statements with explicit keys, followed by a matching SET GENERATOR.

INSERT INTO REGIONS (RG_ID, RG_PR_REG_GROUP_ID, RG_ORDER, RG_REGION) VALUES (1, 0, 1, 'Northern Appalachian');
INSERT INTO REGIONS (RG_ID, RG_PR_REG_GROUP_ID, RG_ORDER, RG_REGION) VALUES (2, 0, 2, 'Central Appalachian');
INSERT INTO REGIONS (RG_ID, RG_PR_REG_GROUP_ID, RG_ORDER, RG_REGION) VALUES (3, 0, 3, 'Southern Appalachian');
INSERT INTO REGIONS (RG_ID, RG_PR_REG_GROUP_ID, RG_ORDER, RG_REGION) VALUES (4, 0, 4, 'Illinois Basin');
INSERT INTO REGIONS (RG_ID, RG_PR_REG_GROUP_ID, RG_ORDER, RG_REGION) VALUES (5, 0, 5, 'Western');
INSERT INTO REGIONS (RG_ID, RG_PR_REG_GROUP_ID, RG_ORDER, RG_REGION) VALUES (6, 0, 6, 'Other');
SET GENERATOR GEN_REGIONS_ID TO 6;
