#pragma once

// A small meet of results on the real server, shared by the module's tests: two levels, both
// sexes, a timed event in two rounds and two groups (with points in its final), a field event,
// a match event with heats 1 and 3 and points, a relay run as a match that ranks
// smaller-is-better, a grouping without an event code, rows without a unit or an athlete,
// results without a valid value and one without any value (NULL), a result of another
// category, and the same event code in another meet and in another category of the meet.
namespace resultfixture {

inline constexpr long long Meet = 7001;
inline constexpr long long OtherMeet = 7002;

inline const char *const Sql = R"SQL(
DELETE FROM kvl_dict; DELETE FROM kvl_csdwb; DELETE FROM kvl_csjbb; DELETE FROM kvl_csbsxmb;
DELETE FROM kvl_bsfz; DELETE FROM kvl_bscj;
INSERT INTO kvl_dict (category, code, lemma, memo) VALUES
 ('event','2001','100米','[L1],[A1]'), ('event','2002','跳远','[L1]'),
 ('event','2003','篮球','[L1]'), ('event','2004','4×400米接力','[L1],[A1]');
INSERT INTO kvl_csjbb (FN_ID, FN_KVL_ID, FN_XMLB_ID, FC_CSJB_NAME, FN_JB_DM) VALUES
 (31, 7001, 1, '甲组', 1), (32, 7001, 1, '乙组', 2), (33, 7002, 1, '旧组', 1);
INSERT INTO kvl_csdwb (FN_ID, FN_KVL_ID, FC_CSDW_NAME, FN_CSDW_BH) VALUES
 (41, 7001, '一中', 1), (42, 7001, '二中', 2);
INSERT INTO kvl_csbsxmb (FN_ID, FN_KVL_ID, FN_XMLB_ID, FC_CSXM_NAME, FN_CSXM_DM) VALUES
 (81, 7001, 1, '100米', 2001), (82, 7001, 1, '跳远', 2002), (83, 7001, 1, '篮球', 2003),
 (84, 7001, 1, '4×400米接力', 2004), (78, 7002, 1, '旧100米', 2001),
 (79, 7001, 2, '球类100米', 2001);
INSERT INTO kvl_bsfz (FN_ID, FN_KVL_ID, FN_XMLB_ID, FN_CSJB_ID, FN_XB_ID, FN_CSXM_ID, FN_SC,
 FN_ZSC, FN_BS_FZ, FN_ZLS, FN_fzzl) VALUES
 (51, 7001, 1, 31, 1, 2001, 1, 2, 2, 0, 1), (52, 7001, 1, 31, 1, 2001, 2, 2, 1, 0, 1),
 (53, 7001, 1, 31, 0, 2002, 1, 1, 1, 0, 1), (54, 7001, 1, 32, 1, 2003, 1, 1, 1, 2, 2),
 (55, 7001, 1, 31, 1, 0, 1, 1, 1, 0, 1), (56, 7002, 1, 33, 1, 2001, 1, 1, 1, 0, 1),
 (57, 7001, 2, 31, 1, 2001, 1, 1, 1, 0, 1), (58, 7001, 1, 32, 1, 2004, 1, 1, 1, 3, 2);
INSERT INTO kvl_bscj (FN_ID, FN_KVL_ID, FN_XMLB_ID, FN_CSFZ_ID, FN_DW_ID, FN_DW_BH, FC_DW_MC,
 FN_YDY_ID1, FC_YDY_BH1, FC_YDY_XM, FN_FZ_BH, FN_BSLS, FC_BS_CJ, FD_BSCJ, FN_BS_MC, FN_BS_FS,
 FN_BS_JF, FN_SFHS, FN_SF_DB, FC_JLMC) VALUES
 (601, 7001, 1, 51, 41, 1, '一中', 701, '0101', '张三', 1, 0, '11.50', 11.5, 2, 0, 0, 0, 0, ''),
 (602, 7001, 1, 51, 42, 2, '二中', 702, '0201', '李四', 1, 0, '11.20*3', 11.203, 1, 0, 0, 0, 1, '市纪录'),
 (603, 7001, 1, 51, 41, 1, '一中', 703, ' 0102 ', ' 王五 ', 2, 0, '11.50', 11.5, 1, 0, 0, 0, 0, ''),
 (604, 7001, 1, 51, 42, 2, '二中', 704, '0202', '赵六', 2, 0, '', -99, 0, 0, 0, 0, 0, ''),
 (605, 7001, 1, 52, 42, 2, '二中', 702, '0201', '李四', 1, 0, '11.10', 11.1, 1, 9, 9, 0, 0, ''),
 (606, 7001, 1, 52, 41, 1, '一中', 701, '0101', '张三', 1, 0, '*5', 999999999, 2, 0, 0, 0, 0, ''),
 (607, 7001, 1, 53, 41, 1, '一中', 705, '0103', '孙七', 1, 0, '5.20', 5.2, 2, 7, 7, 0, 0, ''),
 (608, 7001, 1, 53, 42, 2, '二中', 706, '0203', '周八', 1, 0, '5.45', 5.45, 1, 8, 8, 0, 1, ''),
 (609, 7001, 1, 54, 41, 1, '一中', 0, '', '一中队', 1, 1, '3', 3, 1, 3, 6, 1, 0, ''),
 (610, 7001, 1, 54, 42, 2, '二中', 0, '', '二中队', 1, 1, '0', 0, 2, 0, 2, 3, 0, ''),
 (611, 7001, 1, 54, 41, 1, '一中', 0, '', '一中队', 1, 3, '2', 2, 1, 2, 5, 2, 0, ''),
 (612, 7001, 1, 54, 42, 2, '二中', 0, '', '二中队', 1, 3, '2', 2, 2, 1, 1, 2, 0, ''),
 (613, 7001, 1, 54, 0, 0, '', 0, '', '轮空', 1, 0, '', -99, 0, -1, -1, 0, 0, ''),
 (614, 7001, 1, 55, 41, 1, '一中', 707, '0104', '吴九', 1, 0, '7.00', 7, 1, 0, 0, 0, 0, ''),
 (615, 7001, 2, 57, 41, 1, '一中', 708, '0105', '郑十', 1, 0, '12.00', 12, 1, 0, 0, 0, 0, ''),
 (616, 7002, 1, 56, 41, 1, '一中', 701, '0101', '张三', 1, 0, '11.90', 11.9, 1, 0, 0, 0, 0, ''),
 (617, 7001, 1, 58, 41, 1, '一中', 0, '', '一中接力队', 1, 1, '3:30.00', 210, 1, 2, 2, 1, 0, ''),
 (618, 7001, 1, 58, 42, 2, '二中', 0, '', '二中接力队', 1, 1, '3:35.00', 215, 2, 0, 0, 3, 0, ''),
 (619, 7001, 1, 58, 41, 1, '一中', 0, '', '一中接力队', 1, 3, '3:40.00', 220, 2, 0, 2, 3, 0, ''),
 (620, 7001, 1, 58, 42, 2, '二中', 0, '', '二中接力队', 1, 3, '3:32.00', 212, 1, 2, 3, 1, 0, ''),
 (621, 7001, 1, 51, 41, 1, '一中', 709, '0106', '钱一', 2, 0, '', NULL, 0, 0, 0, 0, 0, '')
)SQL";

} // namespace resultfixture
