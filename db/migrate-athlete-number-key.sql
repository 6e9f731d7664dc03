-- Adds the unique athlete number key to an existing database (db/schema.sql has it for new
-- ones). Run it with the mariadb client against the meet database:
--     mariadb -h HOST -P PORT -u USER -p DATABASE < db/migrate-athlete-number-key.sql
-- It first lists every number held by more than one athlete of a meet and category; when it
-- lists any, renumber those athletes and run it again: the ALTER below then stops with a
-- duplicate-key error and changes nothing. Running it on a database that has the key already
-- changes nothing either.

SELECT A.FN_KVL_ID AS meet, A.FN_XMLB_ID AS category,
       NULLIF(TRIM(LEADING '0' FROM TRIM(A.FC_YDY_ID)), '') AS number, COUNT(*) AS athletes,
       GROUP_CONCAT(A.FN_ID ORDER BY A.FN_ID) AS athlete_ids,
       GROUP_CONCAT(IFNULL(A.FC_YDY_XM, '') ORDER BY A.FN_ID) AS names
FROM kvl_ydyb A
WHERE NULLIF(TRIM(LEADING '0' FROM TRIM(A.FC_YDY_ID)), '') IS NOT NULL
GROUP BY A.FN_KVL_ID, A.FN_XMLB_ID, NULLIF(TRIM(LEADING '0' FROM TRIM(A.FC_YDY_ID)), '')
HAVING COUNT(*) > 1
ORDER BY meet, category, number;

ALTER TABLE kvl_ydyb
    ADD COLUMN IF NOT EXISTS FC_YDY_HM VARCHAR(20)
        AS (NULLIF(TRIM(LEADING '0' FROM TRIM(FC_YDY_ID)), '')) PERSISTENT INVISIBLE,
    ADD UNIQUE KEY IF NOT EXISTS ux_ydyb_number (FN_KVL_ID, FN_XMLB_ID, FC_YDY_HM);
