/*
 * Holds a report's rows as the parts they were read in and turns them into one flat list of
 * heading, main and detail lines, each pointing back at its row. Field positions are found once,
 * from the first part, so every part must have the same columns. Each column's widest text is
 * tracked as lines are added, for the layout to measure. Cell texts are made again from the rows
 * each time they are asked for.
 */
#include "ReportData.h"

#include "dataset.h"

namespace kvl::report {

QString cellText(const QVariant &value)
{
    if (value.isNull())
        return {};
    // 'g' with 15 significant digits drops trailing zeros, so 2.50 gives "2.5".
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

int textWidthCount(const QString &text)
{
    int count = 0;
    for (const QChar c : text)
        count += c.unicode() >= 0x2E80 ? 2 : 1;
    return count;
}

ReportData::ReportData(const ReportLayout &layout) : m_layout(layout)
{
    for (const ReportLayout::Column &column : layout.columns)
        m_columns.push_back({column.caption, column.band, {}});
    m_widestCount.assign(m_columns.size(), 0);
}

ReportData::~ReportData() = default;

bool ReportData::hasBands() const
{
    for (const Column &column : m_columns)
        if (!column.band.isEmpty())
            return true;
    return false;
}

void ReportData::appendPart(std::unique_ptr<kvl::DataSet> part)
{
    if (!part)
        return;
    // Field positions are taken from the first non-null part only. A column with no detail field
    // gets -1, which text turns into the empty text.
    if (!m_haveFields) {
        for (const ReportLayout::Column &column : m_layout.columns) {
            m_fields.main.push_back(part->fieldIndex(column.field));
            m_fields.detail.push_back(
                column.detailField.isEmpty() ? -1 : part->fieldIndex(column.detailField));
        }
        if (!m_layout.groupField.isEmpty())
            m_fields.group = part->fieldIndex(m_layout.groupField);
        if (!m_layout.mainField.isEmpty())
            m_fields.mainKey = part->fieldIndex(m_layout.mainField);
        if (!m_layout.detailKeyField.isEmpty())
            m_fields.detailKey = part->fieldIndex(m_layout.detailKeyField);
        m_haveFields = true;
    }
    const auto partIndex = static_cast<std::uint16_t>(m_parts.size());
    const kvl::DataSet &rows = *part;
    m_parts.push_back(std::move(part));
    m_lines.reserve(m_lines.size() + size_t(rows.rowCountAll()));
    for (qsizetype r = 0; r < rows.rowCountAll(); ++r) {
        const auto row = static_cast<std::int32_t>(r);
        // Without a main key, every row is a main line. With one, the first row always starts a
        // main line.
        bool newMain = m_fields.mainKey < 0 || m_mainLines == 0;
        if (m_fields.group >= 0) {
            const QString heading = cellText(rows.valueAt(r, m_fields.group));
            // A heading starts before the first line and whenever the group text changes. An empty
            // group text adds no heading line, but it still starts a new main line.
            if (m_lines.empty() || heading != m_lastHeading) {
                if (!heading.isEmpty())
                    m_lines.push_back({row, partIndex, LineKind::Heading});
                m_lastHeading = heading;
                newMain = true;
            }
        }
        if (m_fields.mainKey >= 0) {
            const QVariant key = rows.valueAt(r, m_fields.mainKey);
            // Example: unit ids 7, 7, 8 give main lines at the first and third rows only.
            newMain = newMain || key != m_lastMain;
            m_lastMain = key;
        }
        if (newMain) {
            m_lines.push_back({row, partIndex, LineKind::Main});
            ++m_mainLines;
            widen(m_lines.back());
        }
        // A row can give both a main line and a detail line; the main line comes first.
        if (m_fields.detailKey >= 0 && !rows.valueAt(r, m_fields.detailKey).isNull()) {
            m_lines.push_back({row, partIndex, LineKind::Detail});
            widen(m_lines.back());
        }
    }
}

QString ReportData::text(const Line &line, int field) const
{
    return field < 0 ? QString() : cellText(m_parts[line.part]->valueAt(line.row, field));
}

QString ReportData::heading(const Line &line) const
{
    return text(line, m_fields.group);
}

QString ReportData::cell(const Line &line, int column) const
{
    const std::vector<int> &fields =
        line.kind == LineKind::Detail ? m_fields.detail : m_fields.main;
    return line.kind == LineKind::Heading ? QString() : text(line, fields[size_t(column)]);
}

void ReportData::widen(const Line &line)
{
    // A main line with detail lines may be repeated, marked as continued, atop a page.
    const bool repeatable = line.kind == LineKind::Main && m_fields.detailKey >= 0;
    for (size_t c = 0; c < m_columns.size(); ++c) {
        // On a repeatable main line, the first column is measured with the continued mark added,
        // so the column is wide enough for the repeated line too.
        const QString t = c == 0 && repeatable ? cell(line, 0) + ContinuedMark : cell(line, int(c));
        const int count = textWidthCount(t);
        if (count > m_widestCount[c]) {
            m_widestCount[c] = count;
            m_columns[c].widest = t;
        }
    }
}

size_t ReportData::rowMemory() const
{
    size_t bytes = 0;
    for (const auto &part : m_parts)
        bytes += part->memoryUsage();
    return bytes;
}

} // namespace kvl::report
