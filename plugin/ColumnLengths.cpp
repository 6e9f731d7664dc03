/*
 * Holds a fixed table of column lengths and looks entries up by table and column name without
 * regard to case. The limit functions apply a found length as the maximum length of a line edit,
 * or of each grid column whose field name matches, and leave editors alone where nothing is found.
 */
#include "ColumnLengths.h"

#include "gridcolumn.h"
#include "gridview.h"

#include <QLineEdit>

#include <array>

namespace kvl::plugin {

namespace {

constexpr std::array<ColumnLength, 27> Lengths{{
    {"kvl_ydyb", "FC_YDY_ID", 20},     {"kvl_ydyb", "FC_YDY_XM", 100},
    {"kvl_ydyb", "FC_YDY_WWXM", 100},  {"kvl_ydyb", "FC_YDY_ZJH", 30},
    {"kvl_ydyb", "FC_YDY_ZCM", 50},    {"kvl_ydyb", "FC_YDY_SFJG", 100},
    {"kvl_ydyb", "FC_YDY_XYDW", 100},  {"kvl_ydyb", "FC_YDY_BZ", 255},
    {"kvl_ydybsxmb", "FC_YDY_ID", 20}, {"kvl_ydybsxmb", "FC_CSXM_NAME", 100},
    {"kvl_ydybsxmb", "FC_BMCJ", 30},   {"kvl_ydybsxmb", "FC_ZHCJ", 30},
    {"kvl_ydybsxmb", "FC_ZGS_CJ", 30}, {"kvl_ydybsxmb", "FC_BZ", 255},
    {"kvl_ydybsxmb", "FC_TTBH", 30},   {"kvl_ttxmb", "FC_DBD_MC", 100},
    {"kvl_ttxmb", "FC_TTBH", 30},      {"kvl_ttxmb", "FC_TT_XM", 100},
    {"kvl_ttxmb", "FC_BMCJ", 30},      {"kvl_ttxmb", "FC_ZHCJ", 30},
    {"kvl_ttxmb", "FC_ZGS_CJ", 30},    {"kvl_ttxmb", "FC_BZ", 255},
    {"kvl_hwryb", "FC_ZM", 50},        {"kvl_hwryb", "FC_XM", 100},
    {"kvl_hwryb", "FC_WW_XM", 100},    {"kvl_hwryb", "FC_LXDZ", 255},
    {"kvl_hwryb", "FCLXDH", 50},
}};

} // namespace

std::span<const ColumnLength> columnLengths()
{
    return Lengths;
}

int columnLength(const QString &table, const QString &column)
{
    // A linear search that returns the first match: ("KVL_YDYB", "fc_ydy_bz") gives 255, and an
    // unlisted pair gives 0.
    for (const ColumnLength &c : Lengths)
        if (table.compare(QLatin1String(c.table), Qt::CaseInsensitive) == 0 &&
            column.compare(QLatin1String(c.column), Qt::CaseInsensitive) == 0)
            return c.length;
    return 0;
}

void limitToColumn(QLineEdit *edit, const QString &table, const QString &column)
{
    // With 0 the edit keeps whatever maximum length it had.
    if (const int n = columnLength(table, column); n > 0)
        edit->setMaxLength(n);
}

void limitToColumns(kvl::GridView *view, const QString &table)
{
    // Each column is looked up by its field name; one with no listed field keeps its own limit.
    for (kvl::GridColumn *c : view->columns())
        if (const int n = columnLength(table, c->fieldName()); n > 0)
            c->setMaxLength(n);
}

} // namespace kvl::plugin
