#pragma once

#include "ReportCatalog.h"
#include "ReportTable.h"

#include "CommonInterface.h"
#include "UniIterface.h"

#include <optional>

namespace kvl::report {

// The statement of a report for the current meet and category (and unit, where it is the
// signed-on unit's list).
QString reportSql(const ReportLayout &layout, kvl::ComIF &comIF);

// Runs the report's statement and lays its rows out. nullopt when the query failed (no
// connection, statement refused); a query without rows gives a table without rows.
std::optional<ReportTable> loadReport(const ReportLayout &layout, kvl::ComIF &comIF,
                                      kvl::UniDataIF &uniDataIF);

} // namespace kvl::report
