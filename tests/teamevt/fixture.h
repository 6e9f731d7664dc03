/*
 * Holds the team tests' seed data as constants: the meet, unit and other-unit ids that the
 * script's rows use, the SQL script that empties and refills seven tables, and teamRow(), which
 * builds one INSERT of a stored team in that meet. The script holds several statements in one
 * string, so it needs a multi-statement call; teamRow() rows go in after it, since the script
 * empties kvl_ttxmb.
 */
#pragma once

#include <QString>

// The small meet both team tests run against: two units, two levels, three team events (team
// size 4 without unit limit, size 0 under the dictionary's limit, size 4 with one team per
// unit), an individual event and an event without dictionary entry, athletes registered for
// the team events.
namespace teamtest {

// These must match the ids in FixtureMeet: meet 8101 and units 11 and 12.
inline constexpr qint64 Meet = 8101;
inline constexpr qint64 Unit = 11;
inline constexpr qint64 OtherUnit = 12;

// Deleting every row of the seven tables first lets the script be run again, and each run starts
// from the same meet. Registration 1102 has team 0 and an empty number while the other
// registrations without a team have NULL, so both forms of no team appear.
inline const char *const FixtureMeet = R"SQL(
DELETE FROM kvl_dict; DELETE FROM kvl_csdwb; DELETE FROM kvl_csjbb; DELETE FROM kvl_csbsxmb;
DELETE FROM kvl_ydyb; DELETE FROM kvl_ydybsxmb; DELETE FROM kvl_ttxmb;
INSERT INTO kvl_dict (category, code, lemma, memo) VALUES
 ('set','102021','2',''),('set','102027','1',''),('set','102013','1',''),
 ('kind','112001','个人',''),('kind','112002','团体',''),
 ('event','3001','4×100米接力','[L1],X112002'),('event','3002','团体赛','X112002'),
 ('event','3003','4×400米接力','[L1],X112002'),('event','1001','100米','[L1],X112001');
INSERT INTO kvl_csdwb (FN_ID, FN_KVL_ID, FC_CSDW_NAME, FN_CSDW_BH) VALUES
 (11, 8101, '一中', 3), (12, 8101, '二中', 4);
INSERT INTO kvl_csjbb (FN_ID, FN_KVL_ID, FN_XMLB_ID, FC_CSJB_NAME, FN_JB_DM, FN_CSJB_BH,
 FN_MDMX_RS, FN_MR_XMS) VALUES (21, 8101, 1, '甲组', 1, 1, 0, 0), (22, 8101, 1, '乙组', 2, 2, 0, 0);
INSERT INTO kvl_csbsxmb (FN_ID, FN_KVL_ID, FN_XMLB_ID, FC_CSXM_NAME, FN_CSXM_DM, FN_CSXM_BH,
 FN_XMRS, FN_DWRS, FN_ISQNXM) VALUES
 (5101, 8101, 1, '4×100米接力', 3001, 7, 4, -1, 0), (5102, 8101, 1, '团体赛', 3002, 8, 0, 0, 0),
 (5103, 8101, 1, '4×400米接力', 3003, 9, 4, 1, 0), (5104, 8101, 1, '100米', 1001, 1, 0, 0, 0),
 (5105, 8101, 1, '无词条', 3999, 10, 0, 0, 0);
INSERT INTO kvl_ydyb (FN_ID, FN_KVL_ID, FN_XMLB_ID, FC_YDY_ID, FN_YDY_DWID, FN_YDY_JBID,
 FN_YDY_XBH, FC_YDY_XM) VALUES
 (101, 8101, 1, '0101', 11, 21, 1, '甲一'), (102, 8101, 1, '0102', 11, 21, 1, '甲二'),
 (103, 8101, 1, '0103', 11, 21, 1, '甲三'), (104, 8101, 1, '0104', 11, 21, 1, '甲四'),
 (105, 8101, 1, '0105', 11, 21, 1, '甲五'), (106, 8101, 1, '0106', 11, 21, 1, '甲六'),
 (107, 8101, 1, '0107', 11, 22, 1, '乙一'), (111, 8101, 1, '0111', 11, 21, 0, '甲女一'),
 (201, 8101, 1, '0201', 12, 21, 1, '二中甲一');
INSERT INTO kvl_ydybsxmb (FN_ID, FN_KVL_ID, FN_XMLB_ID, FN_YDY_ID2, FN_CSXM_DM, FC_BMCJ, FN_TTID,
 FC_TTBH) VALUES
 (1101, 8101, 1, 101, 3001, '44.1', NULL, NULL), (1102, 8101, 1, 102, 3001, '44.2', 0, ''),
 (1103, 8101, 1, 103, 3001, '44.3', NULL, NULL), (1104, 8101, 1, 104, 3001, '44.4', NULL, NULL),
 (1105, 8101, 1, 105, 3001, '44.5', NULL, NULL), (1107, 8101, 1, 107, 3001, '45.0', NULL, NULL),
 (1111, 8101, 1, 111, 3001, '50.0', NULL, NULL), (1201, 8101, 1, 201, 3001, '46.0', NULL, NULL),
 (2101, 8101, 1, 101, 3002, '', NULL, NULL), (2102, 8101, 1, 102, 3002, '', NULL, NULL),
 (3106, 8101, 1, 106, 3003, '', NULL, NULL)
)SQL";

// A stored team row of the fixture meet.
inline QString teamRow(qint64 id, qint64 unit, qint64 level, int sex, qint64 eventId, int code,
                       const QString &name, const QString &number)
{
    // Ten chained arg calls fill %1 to %10 in order. The unit and level numbers are derived:
    // teamRow(500, 11, 21, ...) writes FN_DW_BH 3 and FN_JB_BH 1, matching 一中 and 甲组 in the
    // script, and level 0 gives 0. Quotes in the number are doubled, so a number O'1 is stored as
    // written.
    return QStringLiteral("INSERT INTO kvl_ttxmb (FN_KVL_ID, FN_XMLB_ID, FN_DW_ID, FN_DW_BH, "
                          "FC_DBD_MC, FN_JB_ID, FN_JB_BH, FN_XM_ID, FN_XM_DM, FC_TTBH, FC_TT_XM, "
                          "FN_XB, FN_ID, FN_SFZZ, FN_SFQR, FC_BZ) VALUES (8101, 1, %1, %2, '%3', "
                          "%4, %5, %6, %7, '%8', 'E', %9, %10, 0, 0, '')")
        .arg(unit)
        .arg(unit == Unit ? 3 : 4)
        .arg(name)
        .arg(level)
        .arg(level == 0 ? 0 : level - 20)
        .arg(eventId)
        .arg(code)
        .arg(QString(number).replace(QLatin1Char('\''), QStringLiteral("''")))
        .arg(sex)
        .arg(id);
}

} // namespace teamtest
