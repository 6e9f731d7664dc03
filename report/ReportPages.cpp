/*
 * Lays a ReportData out on a page layout and paints single pages on demand. The constructor
 * converts the paper to tenths of a point and then runs three steps in order. chooseFont finds the
 * column edges at the largest font size that fits, measureBlocks derives the row, title, header
 * and footer heights from those fonts, and paginate fixes each page's line range and the lines it
 * repeats. Each step needs the fields the one before it set. paintPage then draws the title (first
 * page only), the header, the lines and the footer from that stored state alone.
 */
#include "ReportPages.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kvl::report {
namespace {

const QString ReportFont = QStringLiteral("WenQuanYi Micro Hei");
const QColor HeadingColor(0xe8, 0xee, 0xf7);
const QColor HeaderColor(0xf2, 0xf2, 0xf2);
constexpr int LargestPoint = 10;
constexpr int SmallestPoint = 7;

// A font of `points` points in tenths of a point, the painter's unit.
QFont reportFont(int points, bool bold = false)
{
    QFont font(ReportFont);
    // With the painter in tenths of a point, a 10-point font gets a pixel size of 100 units;
    // hinting is off so glyphs are not snapped to the font's own pixel grid.
    font.setPixelSize(points * 10);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QRectF pointsToUnits(const QRectF &r)
{
    // Every coordinate is multiplied by 10: an A4 width of about 595 points becomes about 5953
    // units.
    return {r.x() * 10, r.y() * 10, r.width() * 10, r.height() * 10};
}

QString footer(int page, int pages)
{
    return QStringLiteral("第 %1 页 / 共 %2 页").arg(page).arg(pages);
}

// A heading never ends a page, nor a main line whose first detail line would start the next.
bool keepWithNext(const ReportData::Line &line, const ReportData::Line &next)
{
    // paginate moves such a line to the next page together with the line after it.
    return line.kind == ReportData::LineKind::Heading ||
           (line.kind == ReportData::LineKind::Main && next.kind == ReportData::LineKind::Detail);
}

} // namespace

QPageLayout reportPageLayout(const ReportData &data)
{
    // Nine or more columns turn the page to landscape.
    return QPageLayout(QPageSize(QPageSize::A4),
                       data.columns().size() > 8 ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
}

ReportPages::ReportPages(const ReportData &data, const QPageLayout &pageLayout) : m_data(data)
{
    // fullRect is the whole sheet; paintRect is the part inside the 12 mm margins, whose top left
    // is the origin paintPage draws from.
    m_paper = pointsToUnits(pageLayout.fullRect(QPageLayout::Point)).size();
    const QRectF body = pointsToUnits(pageLayout.paintRect(QPageLayout::Point));
    m_bodyOrigin = body.topLeft();
    m_body = body.size();
    // The order matters: measureBlocks reads m_font and m_x from chooseFont, and paginate reads
    // the heights measureBlocks sets.
    chooseFont();
    measureBlocks();
    paginate();
}

void ReportPages::chooseFont()
{
    // Sizes 10 down to 7 are tried; the first whose natural table width fits the body wins,
    // keeping the fonts and edges of that pass.
    for (int points = LargestPoint; points >= SmallestPoint; --points)
        if (fitColumns(points))
            return;
    // Still too wide at the smallest size (the last pass left it measured): the columns shrink
    // and long texts are cut.
    const qreal natural = tableWidth();
    // Each edge is scaled by body over natural so the right edge lands on the body width: natural
    // 6000 against a body of 5000 multiplies every edge by 5/6.
    for (qreal &x : m_x)
        x *= m_body.width() / natural;
    const QFontMetricsF metrics(m_font);
    // A squeezed column is marked when its widest text no longer fits between its padded edges;
    // paintLine then elides that column's texts.
    for (size_t c = 0; c < m_overflows.size(); ++c)
        m_overflows[c] =
            metrics.horizontalAdvance(m_data.columns()[c].widest) > m_x[c + 1] - m_x[c] - 2 * m_pad;
}

// Column widths at a font size: each column as wide as its widest text and its caption, a band
// as wide as its caption; the spare width shared out. False when the table is wider than the
// page.
bool ReportPages::fitColumns(int pointSize)
{
    m_font = reportFont(pointSize);
    m_bold = reportFont(pointSize, true);
    // Padding on each side is 0.4 of the font size: 40 units at 10 points.
    m_pad = pointSize * 10 * 0.4;
    const QFontMetricsF cells(m_font);
    const QFontMetricsF captions(m_bold);
    const auto &columns = m_data.columns();
    std::vector<qreal> widths;
    for (const ReportData::Column &column : columns)
        widths.push_back(std::max(cells.horizontalAdvance(column.widest),
                                  captions.horizontalAdvance(column.caption)) +
                         2 * m_pad);
    // Walks runs of adjacent columns that share one non-empty band name; a column without a band
    // is a run of one.
    for (size_t first = 0; first < columns.size();) {
        size_t end = first + 1;
        while (end < columns.size() && !columns[first].band.isEmpty() &&
               columns[end].band == columns[first].band)
            ++end;
        if (!columns[first].band.isEmpty()) {
            qreal sum = 0;
            for (size_t c = first; c < end; ++c)
                sum += widths[c];
            const qreal need = captions.horizontalAdvance(columns[first].band) + 2 * m_pad;
            // sum is not updated inside the loop, so each column of the run gains the same share:
            // columns of 300 and 500 under a band needing 1000 each gain 100.
            for (size_t c = first; c < end && need > sum; ++c)
                widths[c] += (need - sum) / qreal(end - first);
        }
        first = end;
    }
    qreal natural = 0;
    for (const qreal w : widths)
        natural += w;
    const qreal spare = m_body.width() - natural;
    m_x.assign(1, 0);
    for (const qreal w : widths)
        m_x.push_back(m_x.back() + (spare > 0 && natural > 0 ? w + spare * w / natural : w));
    // With no columns, a single edge at the body width keeps tableWidth and the no-data row
    // drawable.
    if (columns.empty())
        m_x.push_back(m_body.width());
    m_overflows.assign(columns.size(), false);
    // Negative spare means too wide; the widths are then left unstretched for chooseFont to scale
    // down.
    return spare >= 0;
}

void ReportPages::measureBlocks()
{
    // Recovers the chosen point size from the pixel size reportFont set.
    const int points = m_font.pixelSize() / 10;
    m_small = reportFont(std::min(points, 9));
    m_meetFont = reportFont(14, true);
    m_titleFont = reportFont(18, true);
    // A row is 1.35 times the cell font's line height.
    m_rowHeight = QFontMetricsF(m_font).height() * 1.35;
    // This matches what paintTitle draws: meet name and title at 1.5 lines each, the date at 2
    // lines, and a subtitle at 1.5 lines when there is one.
    m_titleHeight = QFontMetricsF(m_meetFont).height() * 1.5 +
                    QFontMetricsF(m_titleFont).height() * 1.5 + QFontMetricsF(m_small).height() * 2;
    if (!m_data.subtitle.isEmpty())
        m_titleHeight += QFontMetricsF(m_font).height() * 1.5;
    m_footHeight = QFontMetricsF(m_small).height() * 2;
    const QFontMetricsF captions(m_bold);
    const auto &columns = m_data.columns();
    for (size_t c = 0; c < columns.size(); ++c)
        m_headerWraps = m_headerWraps || captions.horizontalAdvance(columns[c].caption) >
                                             m_x[c + 1] - m_x[c] - 2 * m_pad;
    // The header takes two rows when a band row sits above the captions or a caption wraps.
    m_headerHeight = m_rowHeight * (m_data.hasBands() || m_headerWraps ? 2 : 1);
}

void ReportPages::paginate()
{
    const auto &lines = m_data.lines();
    // The header and footer appear on every page, so they come off each page's height.
    const qreal room = m_body.height() - m_footHeight - m_headerHeight;
    const auto fit = [this](qreal height) {
        // Rows per page are floored, but never fewer than one, so pagination always advances.
        return std::max<size_t>(1, size_t(std::floor(height / m_rowHeight)));
    };
    // The first page also holds the title; later pages get the capacity set from room alone after
    // this pass.
    size_t capacity = fit(room - m_titleHeight);
    m_pageStart.assign(1, 0);
    m_continued.assign(1, {NoLine, NoLine});
    size_t heading = NoLine; // the last heading and main line before the page's end
    size_t main = NoLine;
    for (size_t first = 0; first < lines.size();) {
        size_t end = std::min(lines.size(), first + capacity);
        if (end < lines.size())
            for (int back = 0;
                 back < 2 && end - 1 > first && keepWithNext(lines[end - 1], lines[end]); ++back)
                --end;
        for (size_t i = first; i < end; ++i) {
            // heading and main carry over from page to page; a new heading clears main, so a main
            // line of an earlier section is never repeated.
            if (lines[i].kind == ReportData::LineKind::Heading) {
                heading = i;
                main = NoLine;
            } else if (lines[i].kind == ReportData::LineKind::Main) {
                main = i;
            }
        }
        capacity = fit(room);
        if (end < lines.size()) {
            m_pageStart.push_back(end);
            // Detail lines at the top of a page say whose they are.
            const bool inside = lines[end].kind == ReportData::LineKind::Detail && main != NoLine;
            m_continued.push_back(inside ? std::pair{heading, main} : std::pair{NoLine, NoLine});
            if (inside)
                capacity = std::max<size_t>(1, capacity - (heading == NoLine ? 1 : 2));
        }
        first = end;
    }
}

std::pair<size_t, size_t> ReportPages::pageLines(int page) const
{
    // at() throws for a page out of range; paintPage checks the range before calling.
    const size_t first = m_pageStart.at(size_t(page));
    // The last page runs to the end of the lines.
    const size_t last = size_t(page) + 1 < m_pageStart.size() ? m_pageStart[size_t(page) + 1]
                                                              : m_data.lines().size();
    return {first, last};
}

std::pair<size_t, size_t> ReportPages::continuedLines(int page) const
{
    return m_continued.at(size_t(page));
}

void ReportPages::paintPage(QPainter &painter, int page) const
{
    if (page < 0 || page >= pageCount())
        return;
    // Mutable so that const painting can count the pages drawn.
    ++m_painted;
    painter.save();
    // A 5-unit pen is half a point wide.
    painter.setPen(QPen(Qt::black, 5));
    qreal y = 0;
    if (page == 0)
        paintTitle(painter, y);
    paintHeader(painter, y);
    paintLines(painter, page, y + m_headerHeight);
    painter.setFont(m_small);
    // The footer sits at the bottom of the body however few lines the page has.
    painter.drawText(QRectF(0, m_body.height() - m_footHeight, m_body.width(), m_footHeight),
                     Qt::AlignCenter, footer(page + 1, pageCount()));
    painter.restore();
}

void ReportPages::paintTitle(QPainter &painter, qreal &y) const
{
    const auto line = [&](const QFont &font, qreal spacing, const QString &text, int align) {
        painter.setFont(font);
        const qreal h = QFontMetricsF(font).height() * spacing;
        painter.drawText(QRectF(0, y, m_body.width(), h), align | Qt::AlignVCenter, text);
        y += h;
    };
    line(m_meetFont, 1.5, m_data.meetName, Qt::AlignHCenter);
    line(m_titleFont, 1.5, m_data.title, Qt::AlignHCenter);
    if (!m_data.subtitle.isEmpty())
        line(m_font, 1.5, m_data.subtitle, Qt::AlignHCenter);
    line(m_small, 2, QStringLiteral("日期：") + m_data.date, Qt::AlignRight);
}

void ReportPages::paintHeader(QPainter &painter, qreal y) const
{
    const auto &columns = m_data.columns();
    painter.setFont(m_bold);
    painter.fillRect(QRectF(0, y, tableWidth(), m_headerHeight), HeaderColor);
    const int wrap = Qt::AlignCenter | Qt::TextWordWrap;
    for (size_t c = 0; c < columns.size(); ++c) {
        const qreal w = m_x[c + 1] - m_x[c];
        // A column without a band gives its caption the full header height.
        if (columns[c].band.isEmpty()) {
            const QRectF cell(m_x[c], y, w, m_headerHeight);
            painter.drawRect(cell);
            painter.drawText(cell.adjusted(m_pad, 0, -m_pad, 0), wrap, columns[c].caption);
            continue;
        }
        // A banded column's caption takes the rows below the band row.
        const QRectF cell(m_x[c], y + m_rowHeight, w, m_headerHeight - m_rowHeight);
        painter.drawRect(cell);
        painter.drawText(cell.adjusted(m_pad, 0, -m_pad, 0), wrap, columns[c].caption);
        // The band caption is drawn once, at the first column of its run, spanning to the run's
        // right edge.
        if (c == 0 || columns[c - 1].band != columns[c].band) {
            size_t end = c + 1;
            while (end < columns.size() && columns[end].band == columns[c].band)
                ++end;
            const QRectF band(m_x[c], y, m_x[end] - m_x[c], m_rowHeight);
            painter.drawRect(band);
            painter.drawText(band, Qt::AlignCenter, columns[c].band);
        }
    }
    if (columns.empty())
        painter.drawRect(QRectF(0, y, tableWidth(), m_headerHeight));
}

void ReportPages::paintLines(QPainter &painter, int page, qreal y) const
{
    const auto [first, last] = pageLines(page);
    const auto &lines = m_data.lines();
    const qreal width = tableWidth();
    // With no lines at all, one bordered row shows the no-data text.
    if (lines.empty()) {
        painter.setFont(m_font);
        const QRectF cell(0, y, width, m_rowHeight);
        painter.drawRect(cell);
        painter.drawText(cell, Qt::AlignCenter, QStringLiteral("无数据"));
        return;
    }
    const QFontMetricsF metrics(m_font);
    painter.setFont(m_font);
    qreal runTop = y; // top of the current run of table lines, for the column rules
    // Draws the vertical column rules from runTop down, plus the table's right edge; a heading
    // closes the run so that no rules cross its band.
    const auto closeRun = [&](qreal bottom) {
        for (size_t c = 0; c + 1 < m_x.size(); ++c)
            painter.drawLine(QPointF(m_x[c], runTop), QPointF(m_x[c], bottom));
        painter.drawLine(QPointF(width, runTop), QPointF(width, bottom));
    };
    const auto paint = [&](const ReportData::Line &line, const QString &mark) {
        if (line.kind == ReportData::LineKind::Heading) {
            closeRun(y);
            paintHeading(painter, line, mark, y);
            runTop = y;
        } else {
            paintLine(painter, metrics, line, mark, y);
        }
    };
    const auto [heading, main] = continuedLines(page);
    // Repeated lines go first, carrying ContinuedMark, in the rows paginate reserved for them.
    if (heading != NoLine)
        paint(lines[heading], ContinuedMark);
    if (main != NoLine)
        paint(lines[main], ContinuedMark);
    for (size_t i = first; i < last; ++i)
        paint(lines[i], {});
    closeRun(y);
}

void ReportPages::paintHeading(QPainter &painter, const ReportData::Line &line, const QString &mark,
                               qreal &y) const
{
    const QRectF band(0, y, tableWidth(), m_rowHeight);
    painter.fillRect(band, HeadingColor);
    painter.drawRect(band);
    painter.setFont(m_bold);
    painter.drawText(band.adjusted(m_pad, 0, -m_pad, 0),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                     m_data.heading(line) + mark);
    painter.setFont(m_font);
    y += m_rowHeight;
}

void ReportPages::paintLine(QPainter &painter, const QFontMetricsF &metrics,
                            const ReportData::Line &line, const QString &mark, qreal &y) const
{
    const bool detail = line.kind == ReportData::LineKind::Detail;
    for (size_t c = 0; c + 1 < m_x.size(); ++c) {
        QString text = m_data.cell(line, int(c));
        // Empty cells are skipped, so the mark shows only when the first column has text.
        if (text.isEmpty())
            continue;
        if (c == 0)
            text += mark;
        // Detail lines indent the first column by three paddings, and indented text is always
        // elided to fit.
        const qreal indent = detail && c == 0 ? 3 * m_pad : 0;
        const QRectF cell(m_x[c] + m_pad + indent, y, m_x[c + 1] - m_x[c] - 2 * m_pad - indent,
                          m_rowHeight);
        if (m_overflows[c] || indent > 0)
            text = metrics.elidedText(text, Qt::ElideRight, cell.width());
        // The first column is left-aligned and the others are centred.
        const int align = c == 0 ? Qt::AlignLeft : Qt::AlignHCenter;
        painter.drawText(cell, align | Qt::AlignVCenter | Qt::TextDontClip, text);
    }
    y += m_rowHeight;
    // Each line ends with a rule across the whole table.
    painter.drawLine(QPointF(0, y), QPointF(tableWidth(), y));
}

} // namespace kvl::report
