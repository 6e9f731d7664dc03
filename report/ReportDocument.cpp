/*
 * Draws a ReportData through ReportPages onto any paged device, and wraps that for printing and
 * PDF export. renderReport lays out the pages for the device's own page layout and scales report
 * units to device dots. It asks the progress callback before each page and once more at the end.
 * printReport and exportPdf turn a stop or a failure into a message or a removed file.
 */
#include "ReportDocument.h"

#include "ReportPages.h"

#include <QFile>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace kvl::report {

bool renderReport(const ReportData &data, QPagedPaintDevice &device, const RenderProgress &progress)
{
    const ReportPages pages(data, device.pageLayout());
    QPainter painter(&device);
    if (!painter.isActive())
        return false;
    // ReportPages paints in UnitsPerInch units, and scaling by the logical DPI turns them into
    // device dots.
    const qreal sx = device.logicalDpiX() / ReportPages::UnitsPerInch;
    const qreal sy = device.logicalDpiY() / ReportPages::UnitsPerInch;
    const int count = pages.pageCount();
    for (int page = 0; page < count; ++page) {
        if (progress && !progress(page, count))
            return false;
        if (page > 0)
            device.newPage();
        painter.save();
        painter.scale(sx, sy);
        pages.paintPage(painter, page);
        painter.restore();
    }
    // The last call reports every page drawn, and it too can answer false.
    return !progress || progress(count, count);
}

QString printReport(const ReportData &data, QPrinter &printer, const RenderProgress &progress)
{
    int drawn = 0;
    int total = 0;
    bool stopped = false;
    const bool done = renderReport(data, printer, [&](int page, int pages) {
        drawn = page;
        total = pages;
        stopped = progress && !progress(page, pages);
        return !stopped;
    });
    if (done)
        return {};
    printer.abort();
    // A stop that the progress did not ask for means painting failed.
    if (!stopped)
        return QStringLiteral("报表无法打印，请检查打印机。");
    const QString file = printer.outputFileName();
    if (file.isEmpty())
        return QStringLiteral("打印已取消：送往打印机的只是共 %1 页中的前 %2 页。")
            .arg(total)
            .arg(drawn);
    // When the file is already gone or could be removed, the operator is told it was deleted.
    if (!QFile::exists(file) || QFile::remove(file))
        return QStringLiteral("打印已取消，未完成的文件已删除：%1").arg(file);
    return QStringLiteral("打印已取消：文件 %1 不完整（共 %2 页只写了 %3 页），请勿使用。")
        .arg(file)
        .arg(total)
        .arg(drawn);
}

bool exportPdf(const ReportData &data, const QString &fileName, const RenderProgress &progress)
{
    bool done = false;
    {
        QPdfWriter writer(fileName);
        writer.setPageLayout(reportPageLayout(data));
        writer.setTitle(data.title);
        writer.setCreator(QStringLiteral("kvl Report"));
        done = renderReport(data, writer, progress);
    }
    if (!done)
        QFile::remove(fileName);
    return done && QFile::exists(fileName);
}

} // namespace kvl::report
