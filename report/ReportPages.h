#pragma once

#include "ReportData.h"

#include <QFont>
#include <QPageLayout>
#include <QPointF>
#include <QSizeF>

#include <utility>
#include <vector>

class QFontMetricsF;
class QPainter;

namespace kvl::report {

// The paper a report is laid out on: A4 with 12 mm margins, landscape for wide tables.
QPageLayout reportPageLayout(const ReportData &data);

// A report laid out on the pages of a page layout once: the column widths, the fonts and the
// lines each page holds. A page is drawn only when it is asked for, so a report of any size
// holds no page's drawing. Lengths are in tenths of a point (1/720 inch).
class ReportPages final
{
public:
    static constexpr qreal UnitsPerInch = 720;

    ReportPages(const ReportData &data, const QPageLayout &pageLayout);

    int pageCount() const { return int(m_pageStart.size()); }
    QSizeF paperSize() const { return m_paper; }
    QPointF bodyOrigin() const { return m_bodyOrigin; } // from the paper's top left
    // The lines of a page, [first, last).
    std::pair<size_t, size_t> pageLines(int page) const;
    // The lines a page that starts inside a main line's detail lines repeats above them,
    // marked as continued: its section heading and its main line (NoLine where none).
    static constexpr size_t NoLine = size_t(-1);
    std::pair<size_t, size_t> continuedLines(int page) const;

    // Draws a page with the painter's origin at the body's top left, one unit a tenth of a
    // point.
    void paintPage(QPainter &painter, int page) const;
    int pagesPainted() const { return m_painted; }

private:
    void chooseFont();
    bool fitColumns(int pointSize);
    void measureBlocks();
    void paginate();
    void paintTitle(QPainter &painter, qreal &y) const;
    void paintHeader(QPainter &painter, qreal y) const;
    void paintLines(QPainter &painter, int page, qreal y) const;
    void paintHeading(QPainter &painter, const ReportData::Line &line, const QString &mark,
                      qreal &y) const;
    void paintLine(QPainter &painter, const QFontMetricsF &metrics, const ReportData::Line &line,
                   const QString &mark, qreal &y) const;
    qreal tableWidth() const { return m_x.back(); }

    const ReportData &m_data;
    QSizeF m_paper;
    QPointF m_bodyOrigin;
    QSizeF m_body;
    QFont m_font;
    QFont m_bold;
    QFont m_small;
    QFont m_meetFont;
    QFont m_titleFont;
    qreal m_pad = 0;
    qreal m_rowHeight = 0;
    qreal m_headerHeight = 0;
    qreal m_titleHeight = 0;
    qreal m_footHeight = 0;
    bool m_headerWraps = false;
    std::vector<qreal> m_x;        // left edge of each column, then the table's right edge
    std::vector<bool> m_overflows; // a column narrower than its widest text
    std::vector<size_t> m_pageStart;
    std::vector<std::pair<size_t, size_t>> m_continued; // per page, see continuedLines
    mutable int m_painted = 0;
};

} // namespace kvl::report
