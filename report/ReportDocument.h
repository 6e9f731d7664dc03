#pragma once

#include "ReportTable.h"

#include <QString>

class QPrinter;

namespace kvl::report {

// The report as an HTML document: the meet's name, the report's name, the line under it and
// the date above one table (a heading row for each section).
QString reportHtml(const ReportTable &table);

// Lays the document out on the printer's pages, each with its page number and the number of
// pages at the foot; wide tables go landscape.
void printReport(const ReportTable &table, QPrinter *printer);
void setUpPrinter(const ReportTable &table, QPrinter &printer);

// Writes the report as a PDF file; false when the file cannot be written.
bool exportPdf(const ReportTable &table, const QString &fileName);

} // namespace kvl::report
