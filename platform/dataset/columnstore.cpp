/*
 * Stores one dataset column in one of three forms, chosen once from its field type by
 * storageKindOf: integer-like values in m_ints, floating values in m_reals, text in a TextColumn.
 * Dates become Julian day numbers and date-times milliseconds from Julian day 0, so both order
 * correctly as plain integers. For the numeric kinds, nulls are flags in a separate byte vector
 * that is allocated only at the first null; from then on it has exactly one entry per value, and
 * every insert, append and erase keeps the two vectors in step. Text columns keep their own nulls.
 */
#include "columnstore.h"

namespace kvl::detail {

namespace {
// 24 * 60 * 60 * 1000 milliseconds.
constexpr qint64 msecsPerDay = 86400000;
}

StorageKind storageKindOf(FieldType type)
{
    switch (type) {
    case FieldType::Double:
    case FieldType::Decimal:
        return StorageKind::Real;
    case FieldType::Text:
        return StorageKind::Text;
    case FieldType::Int64:
    case FieldType::Date:
    case FieldType::DateTime:
    case FieldType::Boolean:
        break;
    }
    // Int64, Date, DateTime and Boolean all reach this line and are stored as integers.
    return StorageKind::Integer;
}

qint64 encodeDate(const QDate &date)
{
    return date.toJulianDay();
}

QDate decodeDate(qint64 value)
{
    return QDate::fromJulianDay(value);
}

qint64 encodeDateTime(const QDateTime &dateTime)
{
    return encodeDateTime(dateTime.date(), dateTime.time());
}

qint64 encodeDateTime(const QDate &date, const QTime &time)
{
    // For example, noon on Julian day 2460000 is 2460000 * 86400000 + 43200000.
    return date.toJulianDay() * msecsPerDay + time.msecsSinceStartOfDay();
}

QDateTime decodeDateTime(qint64 value)
{
    qint64 day = value / msecsPerDay;
    qint64 ms = value % msecsPerDay;
    // Division truncates toward zero, so a negative value leaves a negative remainder; adding one
    // day and stepping the day back gives floor division, so -1 decodes to day -1 at 23:59:59.999.
    if (ms < 0) {
        ms += msecsPerDay;
        --day;
    }
    return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

bool encodeDate(int year, int month, int day, qint64 &out)
{
    static constexpr int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // February gets 29 days in a leap year; any other day beyond the month's length is rejected.
    if (day > monthDays[month - 1] + (month == 2 && leap ? 1 : 0))
        return false;
    // The Julian day number of a Gregorian date (Fliegel and Van Flandern).
    const qint64 a = (14 - month) / 12;
    const qint64 y = year + 4800 - a;
    const qint64 m = month + 12 * a - 3;
    // a is 1 for January and February, which counts years from March. For example, 2000-03-01
    // gives a = 0, y = 6800, m = 0, and out = 1 + 0 + 2482000 + 1700 - 68 + 17 - 32045 = 2451605.
    out = day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
    return true;
}

bool encodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec,
                    qint64 &out)
{
    qint64 jd = 0;
    if (!encodeDate(year, month, day, jd) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59 || msec < 0 || msec > 999)
        return false;
    // The time part stays below 86400000, so it fits in int before it is widened and added.
    out = jd * msecsPerDay + ((hour * 60 + minute) * 60 + second) * 1000 + msec;
    return true;
}

ColumnStore::ColumnStore(FieldType type) : m_type(type), m_kind(storageKindOf(type)) {}

qsizetype ColumnStore::size() const
{
    switch (m_kind) {
    case StorageKind::Integer:
        return qsizetype(m_ints.size());
    case StorageKind::Real:
        return qsizetype(m_reals.size());
    case StorageKind::Text:
        break;
    }
    return m_text.size();
}

bool ColumnStore::isNull(qsizetype row) const
{
    if (m_kind == StorageKind::Text)
        return m_text.isNull(row);
    // An empty flag vector means no null was ever stored, so the row is not null.
    return !m_nulls.empty() && m_nulls[size_t(row)] != 0;
}

QVariant ColumnStore::valueAt(qsizetype row) const
{
    if (isNull(row))
        return {};
    switch (m_type) {
    case FieldType::Int64:
        return QVariant(qlonglong(intAt(row)));
    case FieldType::Date:
        return QVariant(decodeDate(intAt(row)));
    case FieldType::DateTime:
        return QVariant(decodeDateTime(intAt(row)));
    case FieldType::Boolean:
        return QVariant(intAt(row) != 0);
    case FieldType::Double:
    case FieldType::Decimal:
        return QVariant(realAt(row));
    case FieldType::Text:
        break;
    }
    const QStringView text = textAt(row);
    // An empty text is a value, not null: hand out a non-null empty string.
    return text.isEmpty() ? QVariant(QString(QLatin1String(""))) : QVariant(text.toString());
}

void ColumnStore::reserve(qsizetype rows, qsizetype textChars)
{
    switch (m_kind) {
    case StorageKind::Integer:
        m_ints.reserve(size_t(rows));
        break;
    case StorageKind::Real:
        m_reals.reserve(size_t(rows));
        break;
    case StorageKind::Text:
        m_text.reserve(rows, textChars);
        break;
    }
}

void ColumnStore::setNull(qsizetype row, bool null)
{
    if (!null && m_nulls.empty())
        return;
    if (m_nulls.empty())
        m_nulls.assign(size_t(size()), 0);
    m_nulls[size_t(row)] = null ? 1 : 0;
}

static qint64 integerOf(FieldType type, const QVariant &value)
{
    switch (type) {
    case FieldType::Date:
        return encodeDate(value.toDate());
    case FieldType::DateTime:
        return encodeDateTime(value.toDateTime());
    case FieldType::Boolean:
        return value.toBool() ? 1 : 0;
    default:
        break;
    }
    return value.toLongLong();
}

void ColumnStore::append(const QVariant &value)
{
    insert(size(), value);
}

void ColumnStore::insert(qsizetype row, const QVariant &value)
{
    const bool null = !value.isValid() || value.isNull();
    const size_t at = size_t(row);
    switch (m_kind) {
    case StorageKind::Integer:
        // A null still takes a placeholder 0, so row indexes in the values and the flags stay
        // aligned.
        m_ints.insert(m_ints.begin() + at, null ? 0 : integerOf(m_type, value));
        break;
    case StorageKind::Real:
        m_reals.insert(m_reals.begin() + at, null ? 0.0 : value.toDouble());
        break;
    case StorageKind::Text:
        if (null)
            m_text.insertNull(row);
        else
            m_text.insert(row, value.toString());
        // Text returns early because TextColumn tracks its own nulls, so m_nulls is not touched.
        return;
    }
    // The flags, if they exist, grow with the values; a null then either sets its flag or
    // allocates the vector.
    if (!m_nulls.empty())
        m_nulls.insert(m_nulls.begin() + at, 0);
    if (null)
        setNull(row, true);
}

void ColumnStore::set(qsizetype row, const QVariant &value)
{
    const bool null = !value.isValid() || value.isNull();
    const size_t at = size_t(row);
    switch (m_kind) {
    case StorageKind::Integer:
        m_ints[at] = null ? 0 : integerOf(m_type, value);
        break;
    case StorageKind::Real:
        m_reals[at] = null ? 0.0 : value.toDouble();
        break;
    case StorageKind::Text:
        if (null)
            m_text.setNull(row);
        else
            m_text.set(row, value.toString());
        return;
    }
    // setNull also clears an earlier null flag when the new value is not null.
    setNull(row, null);
}

void ColumnStore::setTyped(qsizetype row, const QVariant &value)
{
    // Fast path: a double for a real column, or a qlonglong for an Int64 column, is read straight
    // from the QVariant's data; anything else, including null, goes through set's conversion.
    const int id = value.metaType().id();
    if (m_kind == StorageKind::Real && id == QMetaType::Double) {
        m_reals[size_t(row)] = *static_cast<const double *>(value.constData());
        setNull(row, false);
        return;
    }
    if (m_type == FieldType::Int64 && id == QMetaType::LongLong) {
        m_ints[size_t(row)] = *static_cast<const qlonglong *>(value.constData());
        setNull(row, false);
        return;
    }
    set(row, value);
}

void ColumnStore::erase(qsizetype row)
{
    const size_t at = size_t(row);
    switch (m_kind) {
    case StorageKind::Integer:
        m_ints.erase(m_ints.begin() + at);
        break;
    case StorageKind::Real:
        m_reals.erase(m_reals.begin() + at);
        break;
    case StorageKind::Text:
        m_text.erase(row);
        return;
    }
    // Text returned above; the numeric flags shrink together with the values.
    if (!m_nulls.empty())
        m_nulls.erase(m_nulls.begin() + at);
}

void ColumnStore::clear()
{
    freeVector(m_ints);
    freeVector(m_reals);
    m_text.clear();
    freeVector(m_nulls);
}

void ColumnStore::squeeze()
{
    m_ints.shrink_to_fit();
    m_reals.shrink_to_fit();
    m_nulls.shrink_to_fit();
    m_text.squeeze();
}

void ColumnStore::markAppended(bool null)
{
    // Runs after a value has been pushed: it extends the flags if they exist and, for a null,
    // marks the new last row.
    if (!m_nulls.empty())
        m_nulls.push_back(0);
    if (null)
        setNull(size() - 1, true);
}

void ColumnStore::appendNull()
{
    switch (m_kind) {
    case StorageKind::Integer:
        m_ints.push_back(0);
        break;
    case StorageKind::Real:
        m_reals.push_back(0.0);
        break;
    case StorageKind::Text:
        m_text.appendNull();
        // A text null is recorded by TextColumn alone.
        return;
    }
    markAppended(true);
}

void ColumnStore::appendText(QStringView text)
{
    m_text.append(text);
}

void ColumnStore::appendUtf8(const char *data, qsizetype size)
{
    m_text.appendUtf8(data, size);
}

void ColumnStore::appendLatin1(const char *data, qsizetype size)
{
    m_text.appendLatin1(data, size);
}

size_t ColumnStore::memoryBytes() const
{
    // Capacities are counted, not sizes, so reserved but unused room is included; each null flag
    // takes one byte.
    return m_ints.capacity() * sizeof(qint64) + m_reals.capacity() * sizeof(double) +
           m_text.memoryBytes() + m_nulls.capacity();
}

} // namespace kvl::detail
