#pragma once

#include "ReportCatalog.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

namespace kvl {
class DataSet;
}

namespace kvl::report {

// One report's rows as they were read, in parts, and the lines they make: section headings,
// main lines and detail lines, each a reference to its row. Texts are made from the rows when
// a line is drawn, so the report holds little beyond the rows themselves.
class ReportData final
{
public:
    enum class LineKind : std::uint8_t
    {
        Heading,
        Main,
        Detail
    };

    struct Line
    {
        std::int32_t row; // within its part
        std::uint16_t part;
        LineKind kind;
    };

    struct Column
    {
        QString caption;
        QString band;
        QString widest; // the widest text of the column, by a count of wide characters
    };

    explicit ReportData(const ReportLayout &layout);
    ~ReportData();
    ReportData(const ReportData &) = delete;
    ReportData &operator=(const ReportData &) = delete;

    QString meetName;
    QString title;
    QString subtitle;
    QString date; // yyyy-MM-dd

    // Takes the next part of the rows, in report order, and makes its lines.
    void appendPart(std::unique_ptr<kvl::DataSet> part);

    const std::vector<Column> &columns() const { return m_columns; }
    const std::vector<Line> &lines() const { return m_lines; }
    qsizetype mainLineCount() const { return m_mainLines; }
    bool hasBands() const;

    QString heading(const Line &line) const;
    QString cell(const Line &line, int column) const;

    // Bytes held by the rows.
    size_t rowMemory() const;

private:
    struct Fields
    {
        std::vector<int> main;
        std::vector<int> detail;
        int group = -1;
        int mainKey = -1;
        int detailKey = -1;
    };

    QString text(const Line &line, int field) const;
    void widen(const Line &line);

    ReportLayout m_layout;
    std::vector<Column> m_columns;
    std::vector<int> m_widestCount;
    std::vector<std::unique_ptr<kvl::DataSet>> m_parts;
    std::vector<Line> m_lines;
    Fields m_fields;
    bool m_haveFields = false;
    QString m_lastHeading;
    QVariant m_lastMain;
    qsizetype m_mainLines = 0;
};

// Marks a heading or main line repeated at the top of a page that goes on with its lines.
inline const QString ContinuedMark = QStringLiteral("（续）");

// A cell's text: null is the empty text, decimals without trailing zeros.
QString cellText(const QVariant &value);

// Width of a text in half-width characters: CJK and full-width characters count two.
int textWidthCount(const QString &text);

} // namespace kvl::report
