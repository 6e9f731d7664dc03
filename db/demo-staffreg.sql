-- The meet staff module's demo rows: the staff posts offered for the demo meet's category and
-- the staff that 江城市第一中学 (unit 3001) sends to the current meet (260012, category 1).
-- Safe to load again: posts already in the dictionary are not added twice, staff rows are
-- replaced by id.

SET NAMES utf8mb4;

INSERT INTO kvl_dict (category,code,lemma,memo)
SELECT p.category, p.code, p.lemma, p.memo FROM (
    SELECT '会务人员' AS category, '201001' AS code, '领队' AS lemma, '[L1],[L2],[L3],[L4]' AS memo
    UNION ALL SELECT '会务人员', '201003', '教练员', '[L1],[L2],[L3],[L4]'
    UNION ALL SELECT '会务人员', '201004', '队医', '[L1],[L2],[L3],[L4]'
    UNION ALL SELECT '会务人员', '201007', '科研人员', '[L1]'
    UNION ALL SELECT '会务人员', '201008', '营养师', '[L1]'
) p
WHERE NOT EXISTS (SELECT 1 FROM kvl_dict d
                  WHERE TRIM(d.category) = p.category AND d.lemma = p.lemma);

REPLACE INTO kvl_hwryb (FN_KVL_ID,FN_XMLB_ID,FN_DW_ID,FN_ID,FC_ZM,FC_XM,FN_XB,FN_JR,FC_WW_XM,FC_LXDZ,FCLXDH,FN_YB) VALUES
    (260012, 1, 3001, 18101, '教练员', '黄振华', 1, 0, '', '江城市解放路18号', '13907170011', 430010),
    (260012, 1, 3001, 18102, '科研人员', '孙雅琴', 0, 1, 'Yaqin Sun', '江城市解放路18号', '13907170012', 430010),
    (260012, 1, 3001, 18103, '营养师', '郑凯', 1, 1, '', '江城市解放路18号', '', 0);
