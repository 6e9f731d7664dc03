#pragma once

#include "ReportCatalog.h"
#include "ReportData.h"

#include "CommonInterface.h"
#include "UniIterface.h"

#include <QList>

#include <functional>
#include <memory>

namespace kvl::report {

// The statement of a report for the current meet and category (and unit, where it is the
// signed-on unit's list): every row at once.
QString reportSql(const ReportLayout &layout, kvl::ComIF &comIF);

// The keys of the report's main lines, in report order.
QString keySql(const ReportLayout &layout, kvl::ComIF &comIF);

// The rows of the given keys, in report order.
QString partSql(const ReportLayout &layout, kvl::ComIF &comIF, const QList<qint64> &keys);

enum class LoadOutcome
{
    Loaded,
    Failed,
    Cancelled
};

// Told how many parts are read of how many, before each part and once at the end; answers
// false to stop reading.
using LoadProgress = std::function<bool(qsizetype done, qsizetype total)>;

inline constexpr qsizetype PartRows = 5000;

// Reads the report's rows in parts of `partRows` keys into `data` (headed with the meet, the
// title and the date), telling `progress` between parts. Failed when a query failed (no
// connection, statement refused); a query without rows gives a report without lines.
LoadOutcome loadReport(const ReportLayout &layout, kvl::ComIF &comIF, kvl::UniDataIF &uniDataIF,
                       std::unique_ptr<ReportData> &data, const LoadProgress &progress = {},
                       qsizetype partRows = PartRows);

} // namespace kvl::report
