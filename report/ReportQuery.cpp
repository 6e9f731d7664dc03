#include "ReportQuery.h"

#include "dataset.h"
#include "datevalue.h"
#include "sqlquote.h"
#include "utf16text.h"

namespace kvl::report {
namespace {

QString cellText(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

QString reportDate(kvl::UniDataIF &uniDataIF)
{
    const double server = uniDataIF.GetSysDate();
    const QDate date = server > 0 ? kvl::dateOfValue(server) : QDate::currentDate();
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

void fillSections(const ReportLayout &layout, kvl::DataSet &data, ReportTable &table)
{
    QList<int> columns;
    for (const ReportLayout::Column &column : layout.columns)
        columns.append(data.fieldIndex(column.field));
    const int group = layout.groupField.isEmpty() ? -1 : data.fieldIndex(layout.groupField);
    for (qsizetype row = 0; row < data.rowCountAll(); ++row) {
        const QString heading = group >= 0 ? cellText(data.valueAt(row, group)) : QString();
        if (table.sections.isEmpty() || table.sections.last().heading != heading)
            table.sections.append({heading, {}});
        QStringList cells;
        for (const int column : std::as_const(columns))
            cells.append(column >= 0 ? cellText(data.valueAt(row, column)) : QString());
        table.sections.last().rows.append(cells);
    }
}

} // namespace

QString reportSql(const ReportLayout &layout, kvl::ComIF &comIF)
{
    QString sql = QStringLiteral("SELECT ") + layout.select + QStringLiteral(" FROM ") +
                  layout.from + QStringLiteral(" WHERE ") + layout.prefix +
                  QStringLiteral("FN_KVL_ID = ") +
                  kvl::sql::number(static_cast<qint64>(comIF.GetKVLID())) +
                  QStringLiteral(" AND ") + layout.prefix + QStringLiteral("FN_XMLB_ID = ") +
                  kvl::sql::number(static_cast<qint64>(comIF.GetBSXMLB()));
    if (layout.forSignedOnUnit)
        sql += QStringLiteral(" AND ") + layout.prefix + QStringLiteral("FN_DW_ID = ") +
               kvl::sql::number(static_cast<qint64>(comIF.GetCSDWID()));
    if (!layout.orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + layout.orderBy;
    return sql;
}

std::optional<ReportTable> loadReport(const ReportLayout &layout, kvl::ComIF &comIF,
                                      kvl::UniDataIF &uniDataIF)
{
    kvl::DataSet data;
    const bool rows = uniDataIF.GetDATA(u16(reportSql(layout, comIF)), &data);
    // Without rows a good query still hands over its columns; none means it failed.
    if (!rows && data.fieldCount() == 0)
        return std::nullopt;
    ReportTable table;
    table.meetName = fromU16(comIF.Getstring(9));
    table.title = layout.title;
    if (layout.forSignedOnUnit)
        table.subtitle = QStringLiteral("参赛单位：") + fromU16(comIF.Getstring(6));
    table.date = reportDate(uniDataIF);
    for (const ReportLayout::Column &column : layout.columns)
        table.headers.append(column.caption);
    fillSections(layout, data, table);
    return table;
}

} // namespace kvl::report
