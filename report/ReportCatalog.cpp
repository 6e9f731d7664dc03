/*
 * Maps each report code the library knows to a ReportLayout. A layout holds the title, the pieces
 * of its SELECT statement, its sort order and key, its captioned columns and, where the report has
 * them, its section field and its main and detail fields. Each builder makes a new layout on every
 * call. reportLayout picks the builder by code. ReportData finds each column by its field name in
 * the rows read, so every field named here must be a column or alias that the select yields.
 */
#include "ReportCatalog.h"

#include "reportentry.h"

namespace kvl::report {
namespace {

using Columns = QList<ReportLayout::Column>;

ReportLayout staffList()
{
    ReportLayout layout;
    layout.code = ReportStaffList;
    layout.title = QStringLiteral("会务人员名单");
    // Sex and the concurrent-post flag become text in SQL. FN_XB 1 gives 男, 0 gives 女, and any
    // other value gives the empty text. FN_JR 1 gives 是, and every other value, null included,
    // gives 否.
    layout.select =
        QStringLiteral("FC_ZM,FC_XM,FC_WW_XM,IF(FN_XB = 1,'男',IF(FN_XB = 0,'女','')) AS FC_XB,"
                       "IF(FN_JR = 1,'是','否') AS FC_JR,FC_LXDZ,FCLXDH,FN_YB");
    layout.from = QStringLiteral("kvl_hwryb");
    layout.orderBy = QStringLiteral("FN_ID");
    layout.key = QStringLiteral("FN_ID");
    // The fields FC_XB and FC_JR are the aliases made in select, not stored columns.
    layout.columns = Columns{{QStringLiteral("职名"), QStringLiteral("FC_ZM")},
                             {QStringLiteral("姓名"), QStringLiteral("FC_XM")},
                             {QStringLiteral("外文姓名"), QStringLiteral("FC_WW_XM")},
                             {QStringLiteral("性别"), QStringLiteral("FC_XB")},
                             {QStringLiteral("是否兼任"), QStringLiteral("FC_JR")},
                             {QStringLiteral("联系地址"), QStringLiteral("FC_LXDZ")},
                             {QStringLiteral("联系电话"), QStringLiteral("FCLXDH")},
                             {QStringLiteral("邮编"), QStringLiteral("FN_YB")}};
    // Only the signed-on unit's staff are listed, and that unit's name goes under the title.
    layout.forSignedOnUnit = true;
    return layout;
}

// The forms hand the library only the report code, so the report cannot follow what the
// results form lists; its title says that it holds every result of the meet.
ReportLayout resultsList()
{
    ReportLayout layout;
    layout.code = ReportResults;
    layout.title = QStringLiteral("比赛成绩单（本届运动会全部成绩）");
    // Sex is 男 for FN_XB_ID 1 and 女 for anything else, including the null of an unmatched join.
    // The name shows as the trimmed name followed by the trimmed number in brackets. A result
    // holding '*' keeps only the text before the first '*'. For example, '12.34*2' has LOCATE 6,
    // so SUBSTRING takes 5 characters and gives '12.34'.
    layout.select = QStringLiteral(
        "E.FC_CSXM_NAME,IF(B.FN_XB_ID = 1,'男','女') AS FC_XB,C.FC_CSJB_NAME,B.FN_SC,A.FN_FZ_BH,"
        "A.FN_BS_MC,CONCAT(TRIM(A.FC_YDY_XM),'(',TRIM(A.FC_YDY_BH1),')') AS FC_NAME,"
        "D.FC_CSDW_NAME,IF(LOCATE('*',A.FC_BS_CJ) = 0,A.FC_BS_CJ,"
        "SUBSTRING(A.FC_BS_CJ,1,LOCATE('*',A.FC_BS_CJ)-1)) AS FC_BS_CJ,A.FN_BS_FS,A.FC_JLMC");
    // Event names join within the result's own meet and category, as the results list does:
    // an event code is used again by other categories and meets.
    layout.from = QStringLiteral(
        "kvl_bscj A LEFT JOIN kvl_bsfz B ON A.FN_CSFZ_ID = B.FN_ID "
        "LEFT JOIN KVL_CSJBB C ON B.FN_CSJB_ID = C.FN_ID "
        "LEFT JOIN kvl_csdwb D ON A.FN_DW_ID = D.FN_ID "
        "LEFT JOIN kvl_csbsxmb E ON B.FN_CSXM_ID = E.FN_CSXM_DM AND E.FN_KVL_ID = A.FN_KVL_ID "
        "AND E.FN_XMLB_ID = A.FN_XMLB_ID");
    // "A." ties the meet, category and unit columns to the results table, since the event table
    // joined here also has FN_KVL_ID and FN_XMLB_ID.
    layout.prefix = QStringLiteral("A.");
    // Events and levels in the meet's order: their numbers, then codes (an event's code is
    // the event); levels alike in both by name, with the numbers inside names by value ("甲2组"
    // before "甲10组").
    layout.orderBy =
        QStringLiteral("E.FN_CSXM_BH,B.FN_CSXM_ID,B.FN_XB_ID DESC,C.FN_CSJB_BH,C.FN_JB_DM,"
                       "NATURAL_SORT_KEY(C.FC_CSJB_NAME),B.FN_SC,A.FN_FZ_BH,A.FN_BS_MC,A.FN_ID");
    layout.key = QStringLiteral("A.FN_ID");
    // The left joins may match one result more than once; grouping by the key gives each result a
    // single row.
    layout.groupByKey = true;
    layout.columns = Columns{{QStringLiteral("比赛项目"), QStringLiteral("FC_CSXM_NAME")},
                             {QStringLiteral("性别"), QStringLiteral("FC_XB")},
                             {QStringLiteral("级别"), QStringLiteral("FC_CSJB_NAME")},
                             {QStringLiteral("赛次"), QStringLiteral("FN_SC")},
                             {QStringLiteral("分组"), QStringLiteral("FN_FZ_BH")},
                             {QStringLiteral("名次"), QStringLiteral("FN_BS_MC")},
                             {QStringLiteral("姓名"), QStringLiteral("FC_NAME")},
                             {QStringLiteral("单位"), QStringLiteral("FC_CSDW_NAME")},
                             {QStringLiteral("成绩"), QStringLiteral("FC_BS_CJ")},
                             {QStringLiteral("分数"), QStringLiteral("FN_BS_FS")},
                             {QStringLiteral("纪录"), QStringLiteral("FC_JLMC")}};
    return layout;
}

// Tables 1 and 2 get their place and tally group columns from the settings (TallyColumns).
ReportLayout tallyTable1()
{
    ReportLayout layout;
    layout.code = ReportTally1;
    layout.title = QStringLiteral("团体总分表一");
    // FN_JF is used for sorting but is not shown.
    layout.select = QStringLiteral("FN_zfmc,FC_dwmc,FN_BSF,FN_JJF,FN_JFHJ,FN_pjljf");
    layout.from = QStringLiteral("kvl_ttzfb1");
    // Units rank by total and then by FN_JF, both descending. The id breaks ties and ends the
    // order, as the key reading needs.
    layout.orderBy = QStringLiteral("FN_JFHJ DESC,FN_JF DESC,FN_ID");
    layout.key = QStringLiteral("FN_ID");
    layout.columns = Columns{{QStringLiteral("名次"), QStringLiteral("FN_zfmc")},
                             {QStringLiteral("单位名称"), QStringLiteral("FC_dwmc")},
                             {QStringLiteral("比赛分"), QStringLiteral("FN_BSF")},
                             {QStringLiteral("加减分"), QStringLiteral("FN_JJF")},
                             {QStringLiteral("总分"), QStringLiteral("FN_JFHJ")},
                             {QStringLiteral("纪录分"), QStringLiteral("FN_pjljf")}};
    return layout;
}

ReportLayout tallyTable2()
{
    ReportLayout layout;
    layout.code = ReportTally2;
    layout.title = QStringLiteral("团体总分表二");
    // FC_tjzffz is read only as the section heading (groupField); it is not one of the columns.
    layout.select = QStringLiteral("FC_tjzffz,FN_zfmc,FC_dwmc,FN_BSF,FN_JJF,FN_JFHJ,FN_pjljf");
    layout.from = QStringLiteral("kvl_ttzfb2");
    // FN_tjfzbh comes first so that each tally group's rows are together. The heading taken from
    // FC_tjzffz then changes only between groups.
    layout.orderBy = QStringLiteral("FN_tjfzbh,FN_JFHJ DESC,FN_JF DESC,FN_ID");
    layout.key = QStringLiteral("FN_ID");
    layout.columns = Columns{{QStringLiteral("名次"), QStringLiteral("FN_zfmc")},
                             {QStringLiteral("单位名称"), QStringLiteral("FC_dwmc")},
                             {QStringLiteral("比赛分"), QStringLiteral("FN_BSF")},
                             {QStringLiteral("加减分"), QStringLiteral("FN_JJF")},
                             {QStringLiteral("总分"), QStringLiteral("FN_JFHJ")},
                             {QStringLiteral("纪录分"), QStringLiteral("FN_pjljf")}};
    layout.groupField = QStringLiteral("FC_tjzffz");
    return layout;
}

// Each unit's line is followed by its per-event lines, as the table shows them beside it.
ReportLayout tallyTable3()
{
    ReportLayout layout;
    layout.code = ReportTally3;
    layout.title = QStringLiteral("团体总分表三");
    // Where the unit and detail tables share a column name (FN_ID, FN_xmjfxj, FN_jljfxj), the
    // columns get aliases. Each field name then appears only once in a row.
    layout.select = QStringLiteral(
        "T.FC_tjzffz,T.FN_ID AS FN_UNIT_ID,T.FC_dwmc,T.FN_nxjf,T.FN_fxjf,T.FN_xmjfxj,T.FN_nxjlf,"
        "T.FN_fxjlf,T.FN_jljfxj,T.FN_JJF,T.FN_JFHJ,T.FN_zfmc,D.FN_ID AS FN_DETAIL_ID,D.FC_xm_mc,"
        "D.FN_xmmjf,D.FN_xmfjf,D.FN_xmjfxj AS FN_D_xmjfxj,D.FN_jlmjf,D.FN_jlfjf,"
        "D.FN_jljfxj AS FN_D_jljfxj");
    // The left join keeps a unit that has no detail rows. Its FN_DETAIL_ID is null, so it gets a
    // main line and no detail line.
    layout.from = QStringLiteral("kvl_ttzfb3 T LEFT JOIN kvl_ttzfb4 D ON D.FN_ttzfb_id = T.FN_ID "
                                 "AND D.FN_KVL_ID = T.FN_KVL_ID AND D.FN_XMLB_ID = T.FN_XMLB_ID");
    layout.prefix = QStringLiteral("T.");
    // Keys are read from the unit table alone, one per unit, in unit order. The rows come from the
    // join, and D.FN_ID after the unit order keeps each unit's details in id order under it.
    layout.keyFrom = QStringLiteral("kvl_ttzfb3 T");
    layout.keyOrderBy = QStringLiteral("T.FN_tjfzbh,T.FN_JFHJ DESC,T.FN_JF DESC,T.FN_ID");
    layout.orderBy = layout.keyOrderBy + QStringLiteral(",D.FN_ID");
    layout.key = QStringLiteral("T.FN_ID");
    // A change of FN_UNIT_ID between consecutive rows starts a new main line, and each non-null
    // FN_DETAIL_ID adds a detail line.
    layout.mainField = QStringLiteral("FN_UNIT_ID");
    layout.detailKeyField = QStringLiteral("FN_DETAIL_ID");
    // The six point columns fall under two bands of three columns each, with a men, women and
    // total column in each band.
    const QString points = QStringLiteral("比赛项目分");
    const QString records = QStringLiteral("其中破纪录分");
    // The fourth value of a column is what it shows on a detail line. The first column shows the
    // unit name on main lines and the event name on detail lines. The last three columns have no
    // detail field, so they stay empty on detail lines.
    layout.columns = Columns{
        {QStringLiteral("参赛单位／比赛项目"),
         QStringLiteral("FC_dwmc"),
         {},
         QStringLiteral("FC_xm_mc")},
        {QStringLiteral("（男）"), QStringLiteral("FN_nxjf"), points, QStringLiteral("FN_xmmjf")},
        {QStringLiteral("（女）"), QStringLiteral("FN_fxjf"), points, QStringLiteral("FN_xmfjf")},
        {QStringLiteral("合计"), QStringLiteral("FN_xmjfxj"), points,
         QStringLiteral("FN_D_xmjfxj")},
        {QStringLiteral("（男）"), QStringLiteral("FN_nxjlf"), records, QStringLiteral("FN_jlmjf")},
        {QStringLiteral("（女）"), QStringLiteral("FN_fxjlf"), records, QStringLiteral("FN_jlfjf")},
        {QStringLiteral("合计"), QStringLiteral("FN_jljfxj"), records,
         QStringLiteral("FN_D_jljfxj")},
        {QStringLiteral("加减分"), QStringLiteral("FN_JJF")},
        {QStringLiteral("总分"), QStringLiteral("FN_JFHJ")},
        {QStringLiteral("名次"), QStringLiteral("FN_zfmc")}};
    layout.groupField = QStringLiteral("FC_tjzffz");
    return layout;
}

ReportLayout medalTable()
{
    ReportLayout layout;
    layout.code = ReportMedals;
    layout.title = QStringLiteral("奖牌榜");
    layout.select = QStringLiteral(
        "FC_tjzffz,FN_zfmc,FC_dwmc,FN_jps,FN_yps,FN_tps,FN_jpzs,FN_bsf,FN_jjf,FN_ttzf,FN_pjls");
    layout.from = QStringLiteral("kvl_ttzfb5");
    // Unlike tables two and three, groups run in descending FN_tjfzbh. Within a group the order is
    // team total, FN_JF, gold count, silver count, and then id.
    layout.orderBy =
        QStringLiteral("FN_tjfzbh DESC,FN_ttzf DESC,FN_JF DESC,FN_jps DESC,FN_yps DESC,FN_ID");
    layout.key = QStringLiteral("FN_ID");
    layout.columns = Columns{{QStringLiteral("名次"), QStringLiteral("FN_zfmc")},
                             {QStringLiteral("单位"), QStringLiteral("FC_dwmc")},
                             {QStringLiteral("金牌数"), QStringLiteral("FN_jps")},
                             {QStringLiteral("银牌数"), QStringLiteral("FN_yps")},
                             {QStringLiteral("铜牌数"), QStringLiteral("FN_tps")},
                             {QStringLiteral("奖牌总数"), QStringLiteral("FN_jpzs")},
                             {QStringLiteral("比赛分"), QStringLiteral("FN_bsf")},
                             {QStringLiteral("加减分"), QStringLiteral("FN_jjf")},
                             {QStringLiteral("团体总分"), QStringLiteral("FN_ttzf")},
                             {QStringLiteral("破纪录数"), QStringLiteral("FN_pjls")}};
    // The heading starts a new section whenever FC_tjzffz changes between rows.
    layout.groupField = QStringLiteral("FC_tjzffz");
    return layout;
}

} // namespace

std::optional<ReportLayout> reportLayout(std::int32_t code)
{
    // Each known code builds its layout anew, so a caller may change the layout it gets.
    switch (code) {
    case ReportStaffList:
        return staffList();
    case ReportResults:
        return resultsList();
    case ReportTally1:
        return tallyTable1();
    case ReportTally2:
        return tallyTable2();
    case ReportTally3:
        return tallyTable3();
    case ReportMedals:
        return medalTable();
    default:
        // An unknown code yields no layout.
        return std::nullopt;
    }
}

} // namespace kvl::report
