-- Chat presence keyed by the station id and its address (db/schema.sql holds it so for new
-- databases). For a database made before: stations whose addresses run together to one id
-- then no longer take each other's row. Safe to run again.
-- mariadb <database> < db/migrate-mesuser-key.sql
UPDATE kvl_mesuser SET FC_IP = '' WHERE FC_IP IS NULL;
ALTER TABLE kvl_mesuser
    MODIFY FC_IP VARCHAR(45) NOT NULL DEFAULT '',
    DROP PRIMARY KEY,
    ADD PRIMARY KEY (FN_ID, FC_IP);
