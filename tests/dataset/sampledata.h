/*
 * Shared sample data for the dataset tests. sampleFields defines six columns, and sampleRows gives
 * six rows with deliberate nulls, duplicate results and a lower-case name; fillSample loads both
 * into a DataSet. visibleIds reads the ids back through the cursor and leaves the cursor at eof.
 */
#pragma once

#include "dataset.h"

#include <vector>

namespace kvltest {

// A small athlete-like table: id, name, result, birth date, a flag and a mark.
inline QList<kvl::FieldDef> sampleFields()
{
    return {
        {QStringLiteral("FN_ID"), kvl::FieldType::Int64, false, 0},
        {QStringLiteral("FC_NAME"), kvl::FieldType::Text, true, 20},
        {QStringLiteral("FD_BSCJ"), kvl::FieldType::Double, true, 0},
        {QStringLiteral("FD_CSRQ"), kvl::FieldType::Date, true, 0},
        {QStringLiteral("FN_FLAG"), kvl::FieldType::Boolean, true, 0},
        {QStringLiteral("gridmark"), kvl::FieldType::Int64, true, 0},
    };
}

struct SampleRow
{
    qint64 id;
    const char *name; // nullptr: null
    QVariant result;
    const char *birth;
    bool flag;
};

inline std::vector<SampleRow> sampleRows()
{
    // Ids 1 and 3 share 12.5, and ids 2 and 6 share 10.0. Id 4 has a null name and a null result,
    // id 6 has a null birth date, and "zhao" is lower case for case-insensitive lookups.
    return {
        {1, "Zhang", 12.5, "2001-03-04", true}, {2, "Li", 10.0, "2002-05-06", false},
        {3, "Wang", 12.5, "2000-01-02", true},  {4, nullptr, QVariant(), "1999-12-31", false},
        {5, "zhao", 15.25, "2003-07-08", true}, {6, "O'Brien", 10.0, nullptr, false},
    };
}

inline void fillSample(kvl::DataSet &ds)
{
    ds.setFields(sampleFields());
    for (const SampleRow &r : sampleRows()) {
        // Values go in field order; the birth date goes into the Date column as text, and gridmark
        // is always 0.
        ds.appendRowValues({QVariant(r.id),
                            r.name ? QVariant(QString::fromUtf8(r.name)) : QVariant(), r.result,
                            r.birth ? QVariant(QString::fromLatin1(r.birth)) : QVariant(),
                            QVariant(r.flag), QVariant(0)});
    }
}

// The ids of the visible rows in view order, read through the cursor.
inline std::vector<qint64> visibleIds(kvl::DataSet &ds,
                                      const QString &field = QStringLiteral("FN_ID"))
{
    std::vector<qint64> ids;
    // This moves the dataset's own cursor, so callers find it at eof afterwards.
    for (ds.first(); !ds.eof(); ds.next())
        ids.push_back(ds.field(field).asInt64());
    return ids;
}

} // namespace kvltest
