#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kvl::report {

// One report laid out as a titled table: the meet, the report's name, an optional line under
// it, the date, the column captions and the rows (grouped into sections when the report groups
// them, each section under its own heading).
struct ReportTable
{
    struct Section
    {
        QString heading; // empty: no heading
        QList<QStringList> rows;
    };

    QString meetName;
    QString title;
    QString subtitle;
    QString date; // yyyy-MM-dd
    QStringList headers;
    QList<Section> sections;

    qsizetype rowCount() const;
};

} // namespace kvl::report
