#pragma once

#include "ReportData.h"

#include <QString>

#include <functional>

class QPagedPaintDevice;
class QPrinter;

namespace kvl::report {

// Told how many pages are drawn of how many; answers false to stop.
using RenderProgress = std::function<bool(int done, int total)>;

// Draws every page of the report on the device (a printer or a PDF writer) with the device's
// own page layout, one page at a time. False when the device could not be painted on or the
// progress stopped it.
bool renderReport(const ReportData &data, QPagedPaintDevice &device,
                  const RenderProgress &progress = {});

// Prints the report on a printer the print dialog set up. Qt's printing cannot take back the
// pages drawn before a stop, so a print stopped part-way leaves no file that looks whole: a
// file being written is removed. Returns what the operator must be told: nothing when the
// report was printed whole.
QString printReport(const ReportData &data, QPrinter &printer, const RenderProgress &progress);

// Writes the report as a PDF file on the report's paper; false when the file cannot be
// written or the progress stopped it (the part written is removed then).
bool exportPdf(const ReportData &data, const QString &fileName,
               const RenderProgress &progress = {});

} // namespace kvl::report
