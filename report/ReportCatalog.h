#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace kvl::report {

// What one report code shows: its name, the statement's source, the columns (caption and the
// field they show) and the field whose value starts a new section, if any.
struct ReportLayout
{
    struct Column
    {
        QString caption;
        QString field;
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
};

// The report of a code; nullopt for a code the library does not know.
std::optional<ReportLayout> reportLayout(std::int32_t code);

} // namespace kvl::report
