-- Team entries of the demo meet: a men's and a women's 4×100 m relay of four runners each, a
-- 4×200 m relay in which a unit may enter two teams, the demo unit's athletes registered for
-- them (more runners than a team takes), and one team of 江城市第二中学 with two runners in it.
-- Loaded after demo.sql, which empties the tables.

SET NAMES utf8mb4;

-- Team events are those whose dictionary memo names the kind 112002 (团体).
INSERT INTO kvl_dict (category,code,lemma,memo) VALUES
    ('田径项目', '100032', '男子4×100米接力', '[L1],[S1],[A1],X112002'),
    ('田径项目', '100033', '女子4×100米接力', '[L1],[S0],[A1],X112002'),
    ('田径项目', '100034', '4×200米接力', '[L1],[A1],X112002');

-- FN_XMRS the team size, FN_DWRS the teams per unit (level and sex).
INSERT INTO kvl_csbsxmb (FN_ID,FN_KVL_ID,FN_XMLB_ID,FC_CSXM_NAME,FN_CSXM_DM,FN_CSXM_BH,FN_XMRS,FN_DWRS,FN_ISQNXM) VALUES
    (51201, 260012, 1, '男子4×100米接力', 100032, 36, 4, 1, 0),
    (51202, 260012, 1, '女子4×100米接力', 100033, 37, 4, 1, 0),
    (51203, 260012, 1, '4×200米接力', 100034, 38, 4, 2, 0);

-- Two more runners of each sex for 江城市第一中学 (高中组).
INSERT INTO kvl_ydyb (FN_ID,FN_KVL_ID,FN_XMLB_ID,FC_YDY_ID,FN_YDY_DWID,FN_YDY_DWH,FN_YDY_JBID,FN_YDY_JBH,FN_YDY_XBH,FC_YDY_XM,FN_YDY_SJ,FN_YDY_SFCS,FN_YDY_SFYCSZG,FN_YDY_ZGQR,FN_YDY_GL) VALUES
    (61201, 260012, 1, '0181', 3001, 1, 4001, 1, 1, '周子健', 0, 0, 1, 1, 0),
    (61202, 260012, 1, '0182', 3001, 1, 4001, 1, 1, '马俊杰', 0, 0, 1, 1, 0),
    (61203, 260012, 1, '0183', 3001, 1, 4001, 1, 0, '林雨桐', 0, 0, 1, 1, 0),
    (61204, 260012, 1, '0184', 3001, 1, 4001, 1, 0, '陈思琪', 0, 0, 1, 1, 0);

-- Registrations for the relays: six men and six women of 一中, two men of 二中 already in
-- their team 81201.
INSERT INTO kvl_ydybsxmb (FN_ID,FN_KVL_ID,FN_XMLB_ID,FC_YDY_ID,FN_YDY_ID2,FN_SJ,FN_CSXM_DM,FC_CSXM_NAME,FC_BMCJ,FC_ZHCJ,FC_ZGS_CJ,FD_ZGS_CJ,FC_BZ,FN_SFZZ,FN_CSXM_ID,FN_SFZY,FN_TTID,FC_TTBH) VALUES
    (71201, 260012, 1, '0101', 6001, 0, 100032, '男子4×100米接力', '44.10', '43.85', '', 0, '', 0, 51201, 0, NULL, NULL),
    (71202, 260012, 1, '0103', 6003, 0, 100032, '男子4×100米接力', '44.10', '43.85', '', 0, '', 0, 51201, 0, NULL, NULL),
    (71203, 260012, 1, '0105', 6005, 0, 100032, '男子4×100米接力', '44.10', '43.85', '', 0, '', 0, 51201, 0, NULL, NULL),
    (71204, 260012, 1, '0107', 6007, 0, 100032, '男子4×100米接力', '44.10', '43.85', '', 0, '', 0, 51201, 0, NULL, NULL),
    (71205, 260012, 1, '0181', 61201, 0, 100032, '男子4×100米接力', '44.10', '43.85', '', 0, '', 0, 51201, 0, NULL, NULL),
    (71206, 260012, 1, '0182', 61202, 0, 100032, '男子4×100米接力', '44.10', '43.85', '', 0, '', 0, 51201, 0, NULL, NULL),
    (71207, 260012, 1, '0102', 6002, 0, 100033, '女子4×100米接力', '50.20', '49.95', '', 0, '', 0, 51202, 0, NULL, NULL),
    (71208, 260012, 1, '0104', 6004, 0, 100033, '女子4×100米接力', '50.20', '49.95', '', 0, '', 0, 51202, 0, NULL, NULL),
    (71209, 260012, 1, '0106', 6006, 0, 100033, '女子4×100米接力', '50.20', '49.95', '', 0, '', 0, 51202, 0, NULL, NULL),
    (71210, 260012, 1, '0108', 6008, 0, 100033, '女子4×100米接力', '50.20', '49.95', '', 0, '', 0, 51202, 0, NULL, NULL),
    (71211, 260012, 1, '0183', 61203, 0, 100033, '女子4×100米接力', '50.20', '49.95', '', 0, '', 0, 51202, 0, NULL, NULL),
    (71212, 260012, 1, '0184', 61204, 0, 100033, '女子4×100米接力', '50.20', '49.95', '', 0, '', 0, 51202, 0, NULL, NULL),
    (71213, 260012, 1, '0101', 6001, 0, 100034, '4×200米接力', '1:32.50', '1:31.80', '', 0, '', 0, 51203, 0, NULL, NULL),
    (71214, 260012, 1, '0103', 6003, 0, 100034, '4×200米接力', '1:32.50', '1:31.80', '', 0, '', 0, 51203, 0, NULL, NULL),
    (71215, 260012, 1, '0181', 61201, 0, 100034, '4×200米接力', '1:32.50', '1:31.80', '', 0, '', 0, 51203, 0, NULL, NULL),
    (71216, 260012, 1, '0182', 61202, 0, 100034, '4×200米接力', '1:32.50', '1:31.80', '', 0, '', 0, 51203, 0, NULL, NULL),
    (71217, 260012, 1, '0201', 6011, 0, 100032, '男子4×100米接力', '44.60', '44.30', '', 0, '', 0, 51201, 0, 81201, '00201103681201'),
    (71218, 260012, 1, '0203', 6013, 0, 100032, '男子4×100米接力', '44.60', '44.30', '', 0, '', 0, 51201, 0, 81201, '00201103681201');

-- 二中's men's relay team, seen but not changed by other units.
INSERT INTO kvl_ttxmb (FN_KVL_ID,FN_XMLB_ID,FN_DW_ID,FN_DW_BH,FC_DBD_MC,FN_JB_ID,FN_JB_BH,FN_XM_ID,FN_XM_DM,FC_TTBH,FC_TT_XM,FC_BMCJ,FC_ZHCJ,FC_ZGS_CJ,FD_ZGS_CJ,FN_XB,FN_ID,FN_SFZZ,FN_SFQR,FC_BZ) VALUES
    (260012, 1, 3002, 2, '二中男子接力队', 4001, 1, 51201, 100032, '00201103681201', '男子4×100米接力', '44.60', '44.30', '', 0, 1, 81201, 0, 0, '');
