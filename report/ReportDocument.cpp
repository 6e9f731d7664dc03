#include "ReportDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>

namespace kvl::report {
namespace {

const QString ReportFont = QStringLiteral("WenQuanYi Micro Hei");

QString cell(const QString &tag, const QString &text)
{
    return QStringLiteral("<%1>%2</%1>").arg(tag, text.toHtmlEscaped());
}

QString tableHtml(const ReportTable &table)
{
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
                                  "width=\"100%\" style=\"border-collapse:collapse\"><thead><tr>");
    for (const QString &header : table.headers)
        html += cell(QStringLiteral("th"), header);
    html += QStringLiteral("</tr></thead><tbody>");
    for (const ReportTable::Section &section : table.sections) {
        if (!section.heading.isEmpty())
            html += QStringLiteral("<tr><td colspan=\"%1\" bgcolor=\"#e8eef7\"><b>%2</b></td></tr>")
                        .arg(table.headers.size())
                        .arg(section.heading.toHtmlEscaped());
        for (const QStringList &row : section.rows) {
            html += QStringLiteral("<tr>");
            for (const QString &text : row)
                html += cell(QStringLiteral("td"), text);
            html += QStringLiteral("</tr>");
        }
    }
    if (table.rowCount() == 0)
        html += QStringLiteral("<tr><td colspan=\"%1\" align=\"center\">%2</td></tr>")
                    .arg(table.headers.size())
                    .arg(QStringLiteral("无数据"));
    return html + QStringLiteral("</tbody></table>");
}

QString footer(int page, int pages)
{
    return QStringLiteral("第 %1 页 / 共 %2 页").arg(page).arg(pages);
}

} // namespace

QString reportHtml(const ReportTable &table)
{
    QString html = QStringLiteral("<html><body>");
    html += QStringLiteral("<h2 align=\"center\">%1</h2>").arg(table.meetName.toHtmlEscaped());
    html += QStringLiteral("<h1 align=\"center\">%1</h1>").arg(table.title.toHtmlEscaped());
    if (!table.subtitle.isEmpty())
        html += QStringLiteral("<p align=\"center\">%1</p>").arg(table.subtitle.toHtmlEscaped());
    html += QStringLiteral("<p align=\"right\">%1%2</p>")
                .arg(QStringLiteral("日期："), table.date.toHtmlEscaped());
    return html + tableHtml(table) + QStringLiteral("</body></html>");
}

void setUpPrinter(const ReportTable &table, QPrinter &printer)
{
    printer.setPageOrientation(table.headers.size() > 8 ? QPageLayout::Landscape
                                                        : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    printer.setDocName(table.title);
}

void printReport(const ReportTable &table, QPrinter *printer)
{
    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(printer);
    QFont font(ReportFont);
    font.setPointSize(10);
    doc.setDefaultFont(font);
    doc.setHtml(reportHtml(table));

    QPainter painter(printer);
    if (!painter.isActive())
        return;
    const QRectF area = printer->pageLayout().paintRectPixels(printer->resolution());
    QFont footFont(ReportFont);
    footFont.setPointSize(9);
    const qreal footHeight = QFontMetricsF(footFont, printer).height() * 2;
    const QSizeF body(area.width(), area.height() - footHeight);
    doc.setPageSize(body);
    const int pages = doc.pageCount();
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            printer->newPage();
        painter.save();
        painter.translate(0, -page * body.height());
        doc.drawContents(&painter, QRectF(QPointF(0, page * body.height()), body));
        painter.restore();
        painter.setFont(footFont);
        painter.drawText(QRectF(0, body.height(), body.width(), footHeight), Qt::AlignCenter,
                         footer(page + 1, pages));
    }
}

bool exportPdf(const ReportTable &table, const QString &fileName)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    setUpPrinter(table, printer);
    printReport(table, &printer);
    return QFile::exists(fileName);
}

} // namespace kvl::report
