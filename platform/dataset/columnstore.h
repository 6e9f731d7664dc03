#pragma once

#include "dataset.h"
#include "textcolumn.h"

#include <QStringView>

#include <cstdint>
#include <vector>

namespace kvl::detail {

// How a column keeps its values: integer-like types share one 64-bit vector, the two
// floating types one double vector, texts a TextColumn.
enum class StorageKind
{
    Integer,
    Real,
    Text
};

StorageKind storageKindOf(FieldType type);

// Dates are kept as Julian day numbers, date-times as milliseconds from the start of Julian
// day 0 of the wall-clock value (no time zone, so server values round-trip exactly).
qint64 encodeDate(const QDate &date);
QDate decodeDate(qint64 value);
qint64 encodeDateTime(const QDateTime &dateTime);
qint64 encodeDateTime(const QDate &date, const QTime &time);
QDateTime decodeDateTime(qint64 value);
// The same from parts, for years 1-9999; false for an impossible date or time.
bool encodeDate(int year, int month, int day, qint64 &out);
bool encodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec,
                    qint64 &out);

// One column of a dataset in physical row order. Values handed in are already of the column's
// type (see fieldvalue.h); an invalid QVariant stores null.
class ColumnStore
{
public:
    explicit ColumnStore(FieldType type);

    FieldType type() const { return m_type; }
    StorageKind kind() const { return m_kind; }
    qsizetype size() const;

    bool isNull(qsizetype row) const;
    bool hasNulls() const { return !m_nulls.empty(); }
    qint64 intAt(qsizetype row) const { return m_ints[size_t(row)]; }
    double realAt(qsizetype row) const { return m_reals[size_t(row)]; }
    QStringView textAt(qsizetype row) const { return m_text.at(row); }
    // Equal texts known without comparing them (rows sharing one stored copy).
    bool sharesText(qsizetype a, qsizetype b) const { return m_text.sharesText(a, b); }
    QVariant valueAt(qsizetype row) const; // typed, QVariant() for null

    // Raw arrays for tight loops (filter, sort). nullFlags() is empty while no null was stored.
    const qint64 *ints() const { return m_ints.data(); }
    const double *reals() const { return m_reals.data(); }
    const std::vector<quint8> &nullFlags() const { return m_nulls; }

    void reserve(qsizetype rows, qsizetype textChars = 0);
    void append(const QVariant &value);
    void insert(qsizetype row, const QVariant &value);
    void set(qsizetype row, const QVariant &value);
    // The same for a value exactly as the field conversion gives it (the column's type, or an
    // invalid QVariant for null): numbers are taken without a conversion.
    void setTyped(qsizetype row, const QVariant &value);
    // An Int64 column's value, no QVariant on the way (the caller checked the column's type).
    void setInt(qsizetype row, qint64 value)
    {
        m_ints[size_t(row)] = value;
        setNull(row, false);
    }
    void erase(qsizetype row);
    void clear();
    void squeeze(); // gives back the slack of growing, once a load is complete

    // Bulk appends of raw values, no QVariant on the way (the caller picked the right kind).
    void appendNull();
    void appendInt(qint64 value)
    {
        m_ints.push_back(value);
        if (!m_nulls.empty())
            m_nulls.push_back(0);
    }
    void appendReal(double value)
    {
        m_reals.push_back(value);
        if (!m_nulls.empty())
            m_nulls.push_back(0);
    }
    void appendText(QStringView text);
    void appendUtf8(const char *data, qsizetype size);
    void appendLatin1(const char *data, qsizetype size);

    size_t memoryBytes() const; // what the storage holds allocated

private:
    void setNull(qsizetype row, bool null);
    void markAppended(bool null);

    FieldType m_type;
    StorageKind m_kind;
    std::vector<qint64> m_ints;
    std::vector<double> m_reals;
    TextColumn m_text;
    std::vector<quint8> m_nulls; // numeric columns only, allocated at the first null
};

} // namespace kvl::detail
