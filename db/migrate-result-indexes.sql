-- The indexes the results query reads by, for a database made before them (db/schema.sql has
-- them for new ones): the events of a level and sex, and the results and heats of one group.
-- Run it with the mariadb client against the meet database:
--     mariadb -h HOST -P PORT -u USER -p DATABASE < db/migrate-result-indexes.sql
-- Rows are not touched; running it again changes nothing.

ALTER TABLE kvl_bsfz
    ADD KEY IF NOT EXISTS ix_bsfz_level (FN_KVL_ID, FN_XMLB_ID, FN_CSJB_ID, FN_XB_ID);

ALTER TABLE kvl_bscj
    DROP KEY IF EXISTS ix_bscj_group,
    ADD KEY ix_bscj_group (FN_CSFZ_ID, FN_FZ_BH, FN_BSLS);
