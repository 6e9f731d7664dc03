#include "TallyColumns.h"

#include "dataset.h"
#include "reportentry.h"
#include "sqlquote.h"
#include "utf16text.h"

#include <algorithm>

namespace kvl::report {
namespace {

constexpr int MostColumns = 10;

const QString PlaceCaptions[MostColumns] = {QStringLiteral("第一名"), QStringLiteral("第二名"),
                                            QStringLiteral("第三名"), QStringLiteral("第四名"),
                                            QStringLiteral("第五名"), QStringLiteral("第六名"),
                                            QStringLiteral("第七名"), QStringLiteral("第八名"),
                                            QStringLiteral("第九名"), QStringLiteral("第十名")};

int placeCount(kvl::UniDataIF &uniDataIF)
{
    const auto value = kvl::sql::parseInteger(fromU16(uniDataIF.GetItem(102011)));
    return value ? int(std::clamp<qint64>(*value, 0, MostColumns)) : 0;
}

QStringList groupNames(kvl::ComIF &comIF, kvl::UniDataIF &uniDataIF)
{
    const QString sql =
        QStringLiteral("select DISTINCT FC_fzm from kvl_ttzfxm WHERE FN_KVL_ID = ") +
        kvl::sql::number(qint64(comIF.GetKVLID())) + QStringLiteral(" AND FN_XMLB_ID = ") +
        kvl::sql::number(qint64(comIF.GetBSXMLB()));
    kvl::DataSet names;
    QStringList result;
    if (!uniDataIF.GetDATA(u16(sql), &names))
        return result;
    const int name = names.fieldIndex(QStringLiteral("FC_fzm"));
    for (qsizetype row = 0; row < names.rowCountAll() && result.size() < MostColumns; ++row)
        result << names.valueAt(row, name).toString();
    return result;
}

void addColumn(ReportLayout &layout, const QString &caption, const QString &field)
{
    layout.select += QLatin1Char(',') + field;
    layout.columns.append({caption, field});
}

} // namespace

void addTallyColumns(ReportLayout &layout, kvl::ComIF &comIF, kvl::UniDataIF &uniDataIF)
{
    if (layout.code != ReportTally1 && layout.code != ReportTally2)
        return;
    if (layout.code == ReportTally1) {
        const QStringList names = groupNames(comIF, uniDataIF);
        for (qsizetype i = 0; i < names.size(); ++i)
            addColumn(layout, names.at(i), QStringLiteral("FN_zf%1").arg(i + 1));
    }
    const int places = placeCount(uniDataIF);
    for (int i = 0; i < places; ++i)
        addColumn(layout, PlaceCaptions[i], QStringLiteral("FN_d%1ms").arg(i + 1));
}

} // namespace kvl::report
