-- Tables of the meet registration system. MariaDB 10.11 or later, InnoDB, utf8mb4.
-- The server runs with lower_case_table_names=1 (modules name some tables in upper case) and
-- the default sql_mode (the unit list and the results lists are grouped selects with columns
-- that are neither grouped nor aggregated).
-- Column prefixes: FN_ ids, codes, counts and 1/0 flags (points and body measures as
-- decimals), FC_ texts, FD_ dates and decimal result values. Every row id FN_ID is a 64-bit
-- number handed out by uuid_short(); gridmark is the change mark of the edited tables.

SET NAMES utf8mb4;

-- Dictionary: settings under numeric codes, choice lists by category, event descriptions in
-- memo. The code is text: one entry (the chat port) has a text key; numeric keys are compared
-- with unquoted numbers.
CREATE TABLE IF NOT EXISTS kvl_dict (
    FN_ID BIGINT NOT NULL AUTO_INCREMENT,
    category VARCHAR(50) NOT NULL DEFAULT '',
    code VARCHAR(50) NOT NULL DEFAULT '',
    lemma VARCHAR(255) NULL,
    memo VARCHAR(1000) NULL,
    PRIMARY KEY (FN_ID),
    KEY ix_dict_code (code),
    KEY ix_dict_category (category)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Organisations that hold meets; FC_FTPCS is the scrambled comma text of the documents'
-- FTP server, user and password.
CREATE TABLE IF NOT EXISTS sydwid (
    FN_ID BIGINT NOT NULL,
    FC_SYDW_MC VARCHAR(100) NULL,
    FC_FTPCS VARCHAR(500) NULL,
    PRIMARY KEY (FN_ID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- The current meet of each organisation.
CREATE TABLE IF NOT EXISTS kvl_dqkvl (
    FN_ID BIGINT NOT NULL,
    FN_SYDW_ID BIGINT NULL,
    FN_KVL_ID BIGINT NULL,
    FC_KVL_MC VARCHAR(200) NULL,
    PRIMARY KEY (FN_ID),
    KEY ix_dqkvl_sydw (FN_SYDW_ID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Meet information: the registration window (first and last day) of each meet.
CREATE TABLE IF NOT EXISTS kvl_xx (
    FN_ID BIGINT NOT NULL,
    FN_KVL_ID BIGINT NULL,
    FC_KVL_MC VARCHAR(200) NULL,
    FD_KVL_BMQSSJ DATE NULL,
    FD_KVL_BMJSSJ DATE NULL,
    PRIMARY KEY (FN_ID),
    KEY ix_xx_kvl (FN_KVL_ID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Participating units of a meet with their sign-on password and athlete-number range.
-- FN_IF_BM 1: the unit registers athletes (the sign-on lists units whose flag equals the
-- current category number).
-- Passwords compare exactly: case and trailing blanks count.
CREATE TABLE IF NOT EXISTS kvl_csdwb (
    FN_ID BIGINT NOT NULL,
    FN_KVL_ID BIGINT NULL,
    FC_CSDW_NAME VARCHAR(100) NULL,
    FN_CSDW_BH INT NULL,
    FC_LOGIN_PW VARCHAR(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NULL,
    FC_CSDW_YDYBHB VARCHAR(20) NULL,
    FC_CSDW_YDYBHE VARCHAR(20) NULL,
    FN_IF_BM INT NULL,
    PRIMARY KEY (FN_ID),
    KEY ix_csdwb_kvl (FN_KVL_ID, FN_IF_BM)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Levels (age groups, divisions) of a meet and category with their entry limits
-- (0 means the dictionary default).
CREATE TABLE IF NOT EXISTS kvl_csjbb (
    FN_ID BIGINT NOT NULL,
    FN_KVL_ID BIGINT NULL,
    FN_XMLB_ID INT NULL,
    FC_CSJB_NAME VARCHAR(100) NULL,
    FN_JB_DM INT NULL,
    FN_CSJB_BH INT NULL,
    FN_MDMX_RS INT NULL,
    FN_MR_XMS INT NULL,
    PRIMARY KEY (FN_ID),
    KEY ix_csjbb_kvl (FN_KVL_ID, FN_XMLB_ID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Events of a meet and category; FN_CSXM_DM is the event's dictionary code. FN_XMRS is the
-- entrant limit (team size for team events), FN_DWRS the per-unit limit (negative: none),
-- FN_ISQNXM 1 an all-round event, 2 one of its sub-events.
CREATE TABLE IF NOT EXISTS kvl_csbsxmb (
    FN_ID BIGINT NOT NULL,
    FN_KVL_ID BIGINT NULL,
    FN_XMLB_ID INT NULL,
    FC_CSXM_NAME VARCHAR(100) NULL,
    FN_CSXM_DM INT NULL,
    FN_CSXM_BH INT NULL,
    FN_XMRS INT NULL,
    FN_DWRS INT NULL,
    FN_ISQNXM INT NULL,
    PRIMARY KEY (FN_ID),
    KEY ix_csbsxmb_kvl (FN_KVL_ID, FN_XMLB_ID),
    KEY ix_csbsxmb_dm (FN_CSXM_DM)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Athlete registry by registration number, shared by all meets of a category.
CREATE TABLE IF NOT EXISTS kvl_ydyzcb (
    FN_ID BIGINT NOT NULL,
    FN_XMLB_ID INT NULL,
    FC_YDY_ZCH VARCHAR(50) NULL,
    FC_YDY_ZWXM VARCHAR(100) NULL,
    FC_YDY_WWXM VARCHAR(100) NULL,
    FD_YDY_CSRQ DATE NULL,
    FN_YDY_SG DECIMAL(6, 2) NULL,
    FN_YDY_TZ DECIMAL(6, 2) NULL,
    FC_YDY_SFZH VARCHAR(30) NULL,
    PRIMARY KEY (FN_ID),
    KEY ix_ydyzcb_zch (FN_XMLB_ID, FC_YDY_ZCH)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Athletes of a meet, each of one unit, level and sex, with the athlete number FC_YDY_ID.
CREATE TABLE IF NOT EXISTS kvl_ydyb (
    FN_ID BIGINT NOT NULL,
    FN_KVL_ID BIGINT NULL,
    FN_XMLB_ID INT NULL,
    FC_YDY_ID VARCHAR(20) NULL,
    FN_YDY_DWID BIGINT NULL,
    FN_YDY_DWH INT NULL,
    FN_YDY_JBID BIGINT NULL,
    FN_YDY_JBH INT NULL,
    FN_YDY_XBH INT NULL,
    FC_YDY_XM VARCHAR(100) NULL,
    FC_YDY_WWXM VARCHAR(100) NULL,
    FD_YDY_CSR DATE NULL,
    FN_YDY_TZ DECIMAL(6, 2) NULL,
    FN_YDY_SG DECIMAL(6, 2) NULL,
    FN_YDY_SJ INT NULL,
    FC_YDY_ZJH VARCHAR(30) NULL,
    FC_YDY_ZCM VARCHAR(50) NULL,
    FC_YDY_SFJG VARCHAR(100) NULL,
    FN_YDY_SFCS INT NULL,
    FN_YDY_SFYCSZG INT NULL,
    FN_YDY_ZGQR INT NULL,
    FN_YDY_GL INT NULL,
    FC_YDY_XYDW VARCHAR(100) NULL,
    FC_YDY_BZ VARCHAR(255) NULL,
    gridmark INT NOT NULL DEFAULT 0,
    -- The number as the number check compares it (leading zeros off); NULL for an athlete
    -- without a number ('', '0', NULL). Hidden from SELECT *.
    FC_YDY_HM VARCHAR(20) AS (NULLIF(TRIM(LEADING '0' FROM TRIM(FC_YDY_ID)), '')) PERSISTENT
        INVISIBLE,
    PRIMARY KEY (FN_ID),
    KEY ix_ydyb_unit (FN_KVL_ID, FN_XMLB_ID, FN_YDY_DWID, FN_YDY_JBID, FN_YDY_XBH),
    KEY ix_ydyb_number (FN_KVL_ID, FN_XMLB_ID, FC_YDY_ID),
    -- Two stations can never give one number twice in a meet and category.
    UNIQUE KEY ux_ydyb_number (FN_KVL_ID, FN_XMLB_ID, FC_YDY_HM)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Event registrations: one athlete entered for one event; FN_TTID/FC_TTBH link it to a team
-- (NULL or 0 and the empty text mean none).
CREATE TABLE IF NOT EXISTS kvl_ydybsxmb (
    FN_ID BIGINT NOT NULL,
    FN_KVL_ID BIGINT NULL,
    FN_XMLB_ID INT NULL,
    FC_YDY_ID VARCHAR(20) NULL,
    FN_YDY_ID2 BIGINT NULL,
    FN_SJ INT NULL,
    FN_CSXM_DM INT NULL,
    FC_CSXM_NAME VARCHAR(100) NULL,
    FC_BMCJ VARCHAR(30) NULL,
    FC_ZHCJ VARCHAR(30) NULL,
    FC_ZGS_CJ VARCHAR(30) NULL,
    FD_ZGS_CJ DECIMAL(15, 3) NULL,
    FC_BZ VARCHAR(255) NULL,
    FN_SFZZ INT NULL,
    FN_CSXM_ID BIGINT NULL,
    FN_SFZY INT NULL,
    FN_TTID BIGINT NULL,
    FC_TTBH VARCHAR(30) NULL,
    gridmark INT NOT NULL DEFAULT 0,
    PRIMARY KEY (FN_ID),
    KEY ix_ydybsxmb_athlete (FN_KVL_ID, FN_XMLB_ID, FN_YDY_ID2),
    KEY ix_ydybsxmb_event (FN_KVL_ID, FN_XMLB_ID, FN_CSXM_DM),
    KEY ix_ydybsxmb_team (FN_TTID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Team entries of units in team events, with their team numbers.
CREATE TABLE IF NOT EXISTS kvl_ttxmb (
    FN_KVL_ID BIGINT NULL,
    FN_XMLB_ID INT NULL,
    FN_DW_ID BIGINT NULL,
    FN_DW_BH INT NULL,
    FC_DBD_MC VARCHAR(100) NULL,
    FN_JB_ID BIGINT NULL,
    FN_JB_BH INT NULL,
    FN_XM_ID BIGINT NULL,
    FN_XM_DM INT NULL,
    FC_TTBH VARCHAR(30) NULL,
    FC_TT_XM VARCHAR(100) NULL,
    FC_BMCJ VARCHAR(30) NULL,
    FC_ZHCJ VARCHAR(30) NULL,
    FC_ZGS_CJ VARCHAR(30) NULL,
    FD_ZGS_CJ DECIMAL(15, 3) NULL,
    FN_XB INT NULL,
    FN_ID BIGINT NOT NULL,
    FN_SFZZ INT NULL,
    FN_SFQR INT NULL,
    FC_BZ VARCHAR(255) NULL,
    gridmark INT NOT NULL DEFAULT 0,
    PRIMARY KEY (FN_ID),
    KEY ix_ttxmb_unit (FN_KVL_ID, FN_XMLB_ID, FN_DW_ID),
    KEY ix_ttxmb_event (FN_KVL_ID, FN_XMLB_ID, FN_XM_DM)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Competition groupings: one row per event, level, sex and round. FN_CSXM_ID holds the
-- event's dictionary code.
CREATE TABLE IF NOT EXISTS kvl_bsfz (
    FN_ID BIGINT NOT NULL,
    FN_KVL_ID BIGINT NULL,
    FN_XMLB_ID INT NULL,
    FN_CSJB_ID BIGINT NULL,
    FN_XB_ID INT NULL,
    FN_CSXM_ID INT NULL,
    FN_SC INT NULL,
    FN_ZSC INT NULL,
    FN_BS_FZ INT NULL,
    FN_ZLS INT NULL,
    FN_fzzl INT NULL,
    PRIMARY KEY (FN_ID),
    KEY ix_bsfz_event (FN_KVL_ID, FN_XMLB_ID, FN_CSXM_ID, FN_CSJB_ID, FN_XB_ID, FN_SC),
    -- the events of a level and sex (results query)
    KEY ix_bsfz_level (FN_KVL_ID, FN_XMLB_ID, FN_CSJB_ID, FN_XB_ID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Competition results: one row per athlete (or team) in one group and heat.
CREATE TABLE IF NOT EXISTS kvl_bscj (
    FN_ID BIGINT NOT NULL,
    FN_KVL_ID BIGINT NULL,
    FN_XMLB_ID INT NULL,
    FN_CSFZ_ID BIGINT NULL,
    FN_DW_ID BIGINT NULL,
    FN_DW_BH INT NULL,
    FC_DW_MC VARCHAR(100) NULL,
    FN_YDY_ID1 BIGINT NULL,
    FC_YDY_BH1 VARCHAR(20) NULL,
    FC_YDY_XM VARCHAR(100) NULL,
    FN_FZ_BH INT NULL,
    FN_BSLS INT NULL,
    FC_BS_CJ VARCHAR(30) NULL,
    FD_BSCJ DECIMAL(15, 3) NULL,
    FN_BS_MC INT NULL,
    FN_BS_FS DECIMAL(10, 2) NULL,
    FN_BS_JF DECIMAL(10, 2) NULL,
    FN_SFHS INT NULL,
    FN_SF_DB INT NULL,
    FC_JLMC VARCHAR(100) NULL,
    PRIMARY KEY (FN_ID),
    KEY ix_bscj_kvl (FN_KVL_ID, FN_XMLB_ID),
    -- the results and heats of one group of a grouping (results query)
    KEY ix_bscj_group (FN_CSFZ_ID, FN_FZ_BH, FN_BSLS),
    KEY ix_bscj_unit (FN_DW_ID),
    KEY ix_bscj_athlete (FN_YDY_ID1)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Tally groups of the team score tallies.
CREATE TABLE IF NOT EXISTS kvl_ttzfxm (
    FN_ID BIGINT NOT NULL,
    FN_KVL_ID BIGINT NULL,
    FN_XMLB_ID INT NULL,
    FN_tjfzbh INT NULL,
    FC_fzm VARCHAR(100) NULL,
    PRIMARY KEY (FN_ID),
    KEY ix_ttzfxm_kvl (FN_KVL_ID, FN_XMLB_ID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Tally table 1: unit totals with place counts and the score per tally group.
CREATE TABLE IF NOT EXISTS kvl_ttzfb1 (
    FN_ID BIGINT NOT NULL,
    FN_KVL_ID BIGINT NULL,
    FN_XMLB_ID INT NULL,
    FC_dwmc VARCHAR(100) NULL,
    FN_bsmcjf DECIMAL(10, 2) NULL,
    FN_pjljf DECIMAL(10, 2) NULL,
    FN_BSF DECIMAL(10, 2) NULL,
    FN_JJF DECIMAL(10, 2) NULL,
    FN_JFHJ DECIMAL(10, 2) NULL,
    FN_zfmc INT NULL,
    FN_tjfzbh INT NULL,
    FN_JF DECIMAL(10, 2) NULL,
    FN_d1ms INT NULL, FN_d2ms INT NULL, FN_d3ms INT NULL, FN_d4ms INT NULL, FN_d5ms INT NULL,
    FN_d6ms INT NULL, FN_d7ms INT NULL, FN_d8ms INT NULL, FN_d9ms INT NULL, FN_d10ms INT NULL,
    FN_zf1 DECIMAL(10, 2) NULL, FN_zf2 DECIMAL(10, 2) NULL, FN_zf3 DECIMAL(10, 2) NULL,
    FN_zf4 DECIMAL(10, 2) NULL, FN_zf5 DECIMAL(10, 2) NULL, FN_zf6 DECIMAL(10, 2) NULL,
    FN_zf7 DECIMAL(10, 2) NULL, FN_zf8 DECIMAL(10, 2) NULL, FN_zf9 DECIMAL(10, 2) NULL,
    FN_zf10 DECIMAL(10, 2) NULL,
    PRIMARY KEY (FN_ID),
    KEY ix_ttzfb1_kvl (FN_KVL_ID, FN_XMLB_ID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Tally table 2: unit totals within each tally group.
CREATE TABLE IF NOT EXISTS kvl_ttzfb2 (
    FN_ID BIGINT NOT NULL,
    FN_KVL_ID BIGINT NULL,
    FN_XMLB_ID INT NULL,
    FN_tjfzbh INT NULL,
    FC_tjzffz VARCHAR(100) NULL,
    FC_dwmc VARCHAR(100) NULL,
    FN_BSF DECIMAL(10, 2) NULL,
    FN_JJF DECIMAL(10, 2) NULL,
    FN_JFHJ DECIMAL(10, 2) NULL,
    FN_pjljf DECIMAL(10, 2) NULL,
    FN_zfmc INT NULL,
    FN_JF DECIMAL(10, 2) NULL,
    FN_d1ms INT NULL, FN_d2ms INT NULL, FN_d3ms INT NULL, FN_d4ms INT NULL, FN_d5ms INT NULL,
    FN_d6ms INT NULL, FN_d7ms INT NULL, FN_d8ms INT NULL, FN_d9ms INT NULL, FN_d10ms INT NULL,
    PRIMARY KEY (FN_ID),
    KEY ix_ttzfb2_kvl (FN_KVL_ID, FN_XMLB_ID, FN_tjfzbh)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Tally table 3: event and record points of men and women per unit and tally group.
CREATE TABLE IF NOT EXISTS kvl_ttzfb3 (
    FN_ID BIGINT NOT NULL,
    FN_KVL_ID BIGINT NULL,
    FN_XMLB_ID INT NULL,
    FN_tjfzbh INT NULL,
    FC_tjzffz VARCHAR(100) NULL,
    FC_dwmc VARCHAR(100) NULL,
    FN_nxjf DECIMAL(10, 2) NULL,
    FN_fxjf DECIMAL(10, 2) NULL,
    FN_xmjfxj DECIMAL(10, 2) NULL,
    FN_nxjlf DECIMAL(10, 2) NULL,
    FN_fxjlf DECIMAL(10, 2) NULL,
    FN_jljfxj DECIMAL(10, 2) NULL,
    FN_JJF DECIMAL(10, 2) NULL,
    FN_JFHJ DECIMAL(10, 2) NULL,
    FN_zfmc INT NULL,
    FN_JF DECIMAL(10, 2) NULL,
    PRIMARY KEY (FN_ID),
    KEY ix_ttzfb3_kvl (FN_KVL_ID, FN_XMLB_ID, FN_tjfzbh)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Tally table 3 detail: the points of one table-3 row per event.
CREATE TABLE IF NOT EXISTS kvl_ttzfb4 (
    FN_ID BIGINT NOT NULL,
    FN_KVL_ID BIGINT NULL,
    FN_XMLB_ID INT NULL,
    FN_ttzfb_id BIGINT NULL,
    FC_xm_mc VARCHAR(100) NULL,
    FN_xmmjf DECIMAL(10, 2) NULL,
    FN_xmfjf DECIMAL(10, 2) NULL,
    FN_xmjfxj DECIMAL(10, 2) NULL,
    FN_jlmjf DECIMAL(10, 2) NULL,
    FN_jlfjf DECIMAL(10, 2) NULL,
    FN_jljfxj DECIMAL(10, 2) NULL,
    FN_jfhj DECIMAL(10, 2) NULL,
    PRIMARY KEY (FN_ID),
    KEY ix_ttzfb4_parent (FN_KVL_ID, FN_XMLB_ID, FN_ttzfb_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Tally table 4: the medal table per unit and tally group.
CREATE TABLE IF NOT EXISTS kvl_ttzfb5 (
    FN_ID BIGINT NOT NULL,
    FN_KVL_ID BIGINT NULL,
    FN_XMLB_ID INT NULL,
    FN_tjfzbh INT NULL,
    FC_tjzffz VARCHAR(100) NULL,
    FN_zfmc INT NULL,
    FC_dwmc VARCHAR(100) NULL,
    FN_jps INT NULL,
    FN_yps INT NULL,
    FN_tps INT NULL,
    FN_jpzs INT NULL,
    FN_bsf DECIMAL(10, 2) NULL,
    FN_jjf DECIMAL(10, 2) NULL,
    FN_ttzf DECIMAL(10, 2) NULL,
    FN_pjls INT NULL,
    FN_JF DECIMAL(10, 2) NULL,
    PRIMARY KEY (FN_ID),
    KEY ix_ttzfb5_kvl (FN_KVL_ID, FN_XMLB_ID, FN_tjfzbh)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Meet staff (officials, coaches, doctors) that a unit sends to a meet.
CREATE TABLE IF NOT EXISTS kvl_hwryb (
    FN_KVL_ID BIGINT NULL,
    FN_XMLB_ID INT NULL,
    FN_DW_ID BIGINT NULL,
    FN_ID BIGINT NOT NULL,
    FC_ZM VARCHAR(50) NULL,
    FC_XM VARCHAR(100) NULL,
    FN_XB INT NULL,
    FN_JR INT NULL,
    FC_WW_XM VARCHAR(100) NULL,
    FC_LXDZ VARCHAR(255) NULL,
    FCLXDH VARCHAR(50) NULL,
    FN_YB BIGINT NULL,
    gridmark INT NOT NULL DEFAULT 0,
    PRIMARY KEY (FN_ID),
    KEY ix_hwryb_unit (FN_KVL_ID, FN_XMLB_ID, FN_DW_ID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Chat presence: one row per station on line, its id the IPv4 address without dots. Two
-- addresses can run together to one id (127.0.1.11, 127.0.11.1), so the address is part of the
-- key: both stations can be on line. Existing databases: db/migrate-mesuser-key.sql.
CREATE TABLE IF NOT EXISTS kvl_mesuser (
    FN_ID BIGINT NOT NULL,
    FC_Group VARCHAR(100) NULL,
    FC_Name VARCHAR(100) NULL,
    FC_IP VARCHAR(45) NOT NULL DEFAULT '',
    FN_Port INT NULL,
    PRIMARY KEY (FN_ID, FC_IP)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
