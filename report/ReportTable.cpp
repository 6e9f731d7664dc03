/*
 * Counts a table's rows by adding up each section's rows; headings are not counted.
 */
#include "ReportTable.h"

namespace kvl::report {

qsizetype ReportTable::rowCount() const
{
    qsizetype rows = 0;
    for (const Section &section : sections)
        rows += section.rows.size();
    return rows;
}

} // namespace kvl::report
