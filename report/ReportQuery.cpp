/*
 * Builds the SQL of a report layout and reads the report in parts. keySql fetches the key column,
 * then loadReport queries the full select for runs of keys through partSql and appends each part
 * to a new ReportData, reporting progress between parts. Every statement shares one WHERE, built
 * from the ids ComIF returns and prefixed by the layout's prefix, and the same GROUP BY and ORDER
 * BY tail. data is set only when the whole load succeeds.
 */
#include "ReportQuery.h"

#include "UniDataRead.h"
#include "dataset.h"
#include "datevalue.h"
#include "sqlquote.h"
#include "utf16text.h"

namespace kvl::report {
namespace {

QString whereOf(const ReportLayout &layout, kvl::ComIF &comIF)
{
    QString where = QStringLiteral(" WHERE ") + layout.prefix + QStringLiteral("FN_KVL_ID = ") +
                    kvl::sql::number(static_cast<qint64>(comIF.GetKVLID())) +
                    QStringLiteral(" AND ") + layout.prefix + QStringLiteral("FN_XMLB_ID = ") +
                    kvl::sql::number(static_cast<qint64>(comIF.GetBSXMLB()));
    // Only layouts for the signed-on unit filter by its unit id.
    if (layout.forSignedOnUnit)
        where += QStringLiteral(" AND ") + layout.prefix + QStringLiteral("FN_DW_ID = ") +
                 kvl::sql::number(static_cast<qint64>(comIF.GetCSDWID()));
    return where;
}

QString tail(const ReportLayout &layout, const QString &orderBy)
{
    QString sql;
    if (layout.groupByKey)
        sql += QStringLiteral(" GROUP BY ") + layout.key;
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy;
    return sql;
}

QString reportDate(kvl::UniDataIF &uniDataIF)
{
    const double server = uniDataIF.GetSysDate();
    // A server date of zero or less falls back to the local date.
    const QDate date = server > 0 ? kvl::dateOfValue(server) : QDate::currentDate();
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// The dataset of a statement; null when the query failed, also after its columns (without
// rows a good query still hands over its columns).
std::unique_ptr<kvl::DataSet> query(kvl::UniDataIF &uniDataIF, const QString &sql)
{
    auto data = std::make_unique<kvl::DataSet>();
    if (!kvl::readData(uniDataIF, u16(sql), *data))
        return nullptr;
    return data;
}

} // namespace

QString reportSql(const ReportLayout &layout, kvl::ComIF &comIF)
{
    return QStringLiteral("SELECT ") + layout.select + QStringLiteral(" FROM ") + layout.from +
           whereOf(layout, comIF) + tail(layout, layout.orderBy);
}

QString keySql(const ReportLayout &layout, kvl::ComIF &comIF)
{
    // The key query may have its own FROM and ORDER BY; empty ones fall back to the report's.
    const QString &from = layout.keyFrom.isEmpty() ? layout.from : layout.keyFrom;
    const QString &orderBy = layout.keyOrderBy.isEmpty() ? layout.orderBy : layout.keyOrderBy;
    return QStringLiteral("SELECT ") + layout.key + QStringLiteral(" FROM ") + from +
           whereOf(layout, comIF) + tail(layout, orderBy);
}

QString partSql(const ReportLayout &layout, kvl::ComIF &comIF, const QList<qint64> &keys)
{
    QString in;
    // Reserves about 12 characters per key, including its comma.
    in.reserve(keys.size() * 12);
    for (const qint64 key : keys) {
        if (!in.isEmpty())
            in += QLatin1Char(',');
        in += kvl::sql::number(key);
    }
    return QStringLiteral("SELECT ") + layout.select + QStringLiteral(" FROM ") + layout.from +
           whereOf(layout, comIF) + QStringLiteral(" AND ") + layout.key + QStringLiteral(" IN (") +
           in + QLatin1Char(')') + tail(layout, layout.orderBy);
}

LoadOutcome loadReport(const ReportLayout &layout, kvl::ComIF &comIF, kvl::UniDataIF &uniDataIF,
                       std::unique_ptr<ReportData> &data, const LoadProgress &progress,
                       qsizetype partRows)
{
    // Cleared first, so a failed or cancelled load leaves data empty.
    data.reset();
    if (progress && !progress(0, 1))
        return LoadOutcome::Cancelled;
    const std::unique_ptr<kvl::DataSet> keyRows = query(uniDataIF, keySql(layout, comIF));
    if (!keyRows)
        return LoadOutcome::Failed;
    auto report = std::make_unique<ReportData>(layout);
    report->meetName = fromU16(comIF.Getstring(9));
    report->title = layout.title;
    if (layout.forSignedOnUnit)
        report->subtitle = QStringLiteral("参赛单位：") + fromU16(comIF.Getstring(6));
    report->date = reportDate(uniDataIF);

    const qsizetype keys = keyRows->rowCountAll();
    const qsizetype step = std::max<qsizetype>(partRows, 1);
    // Rounds up: 250 keys with a step of 100 give 3 parts of 100, 100 and 50; no keys give no
    // parts and an empty report that still loads.
    const qsizetype parts = (keys + step - 1) / step;
    for (qsizetype part = 0; part < parts; ++part) {
        // Reports the parts done before each part; a false return cancels and drops what was read.
        if (progress && !progress(part, parts))
            return LoadOutcome::Cancelled;
        QList<qint64> run;
        for (qsizetype k = part * step; k < std::min(keys, (part + 1) * step); ++k)
            run.append(keyRows->valueAt(k, 0).toLongLong());
        std::unique_ptr<kvl::DataSet> rows = query(uniDataIF, partSql(layout, comIF, run));
        if (!rows)
            return LoadOutcome::Failed;
        report->appendPart(std::move(rows));
    }
    // A last call at parts of parts shows the read complete and can still cancel.
    if (progress && !progress(parts, parts))
        return LoadOutcome::Cancelled;
    data = std::move(report);
    return LoadOutcome::Loaded;
}

} // namespace kvl::report
