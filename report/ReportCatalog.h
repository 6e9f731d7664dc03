#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

namespace kvl::report {

// What one report code shows: its name, the statement's pieces, the columns (caption, the band
// above the caption if any, and the fields they show) and the field whose value starts a new
// section, if any.
struct ReportLayout
{
    struct Column
    {
        Column(QString caption_, QString field_, QString band_ = {}, QString detailField_ = {})
            : caption(std::move(caption_)), field(std::move(field_)), band(std::move(band_)),
              detailField(std::move(detailField_))
        {}

        QString caption;
        QString field;
        QString band;        // caption spanning the neighbouring columns of the same band
        QString detailField; // what the column shows in a detail line; empty: nothing
    };

    std::int32_t code = 0;
    QString title;
    QString select; // column list of the statement
    QString from;   // table and joins
    QString prefix; // qualifies the meet, category and unit columns ("A." with joins)
    QString orderBy;
    QList<Column> columns;
    QString groupField;           // empty: one section
    bool forSignedOnUnit = false; // only the signed-on unit's rows, its name under the title

    // The rows are read in parts by their key: first the keys in report order, then the rows
    // of each run of keys. The key is unique per main line; orderBy ends with it, so the
    // parts keep the report's order.
    QString key;
    QString keyFrom;         // empty: from
    QString keyOrderBy;      // empty: orderBy
    bool groupByKey = false; // joins that may match twice give each row once

    // Reports with detail lines: a row whose mainField differs from the previous row's starts
    // a main line; a row whose detailKeyField is not null adds a detail line under it.
    QString mainField;
    QString detailKeyField;
};

// The report of a code; nullopt for a code the library does not know.
std::optional<ReportLayout> reportLayout(std::int32_t code);

} // namespace kvl::report
