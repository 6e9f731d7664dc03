#include "ReportDocument.h"

#include "ReportPages.h"

#include <QFile>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace kvl::report {

bool renderReport(const ReportData &data, QPagedPaintDevice &device, const RenderProgress &progress)
{
    const ReportPages pages(data, device.pageLayout());
    QPainter painter(&device);
    if (!painter.isActive())
        return false;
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
    return !progress || progress(count, count);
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
