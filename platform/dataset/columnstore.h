#pragma once

#include "dataset.h"

#include <QStringView>

#include <cstdint>
#include <vector>

namespace kvl::detail {

// How a column keeps its values: integer-like types share one 64-bit vector, the two
// floating types one double vector, texts one UTF-16 buffer with a (start, length) per row.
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
    QStringView textAt(qsizetype row) const;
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
    void erase(qsizetype row);
    void clear();

    // Bulk appends of raw values, no QVariant on the way (the caller picked the right kind).
    void appendNull();
    void appendInt(qint64 value);
    void appendReal(double value);
    void appendText(QStringView text);
    void appendUtf8(const char *data, qsizetype size);
    void appendLatin1(const char *data, qsizetype size);

    size_t memoryBytes() const; // what the storage holds allocated

private:
    struct TextRef
    {
        quint32 start = 0;
        qint32 length = -1; // negative: null
    };

    void setNull(qsizetype row, bool null);
    TextRef storeText(const QString &text);
    char16_t *growChars(qsizetype count); // room for count more, at the end
    void markAppended(bool null);
    void maybeCompact();
    void compactTexts();

    FieldType m_type;
    StorageKind m_kind;
    std::vector<qint64> m_ints;
    std::vector<double> m_reals;
    std::vector<TextRef> m_texts;
    std::vector<char16_t> m_chars;
    size_t m_deadChars = 0;
    std::vector<quint8> m_nulls; // numeric columns only, allocated at the first null
};

} // namespace kvl::detail
