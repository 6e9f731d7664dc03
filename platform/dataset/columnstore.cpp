#include "columnstore.h"

#include <QStringDecoder>

#include <algorithm>
#include <limits>

namespace kvl::detail {

namespace {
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
    return date.toJulianDay() * msecsPerDay + time.msecsSinceStartOfDay();
}

QDateTime decodeDateTime(qint64 value)
{
    qint64 day = value / msecsPerDay;
    qint64 ms = value % msecsPerDay;
    if (ms < 0) {
        ms += msecsPerDay;
        --day;
    }
    return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(ms)));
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
    return qsizetype(m_texts.size());
}

bool ColumnStore::isNull(qsizetype row) const
{
    if (m_kind == StorageKind::Text)
        return m_texts[size_t(row)].length < 0;
    return !m_nulls.empty() && m_nulls[size_t(row)] != 0;
}

QStringView ColumnStore::textAt(qsizetype row) const
{
    const TextRef &ref = m_texts[size_t(row)];
    if (ref.length <= 0)
        return {};
    return QStringView(m_chars.data() + ref.start, ref.length);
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
        m_texts.reserve(size_t(rows));
        if (textChars > 0)
            m_chars.reserve(size_t(textChars));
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

ColumnStore::TextRef ColumnStore::storeText(const QString &text)
{
    TextRef ref;
    ref.length = qint32(text.size());
    if (text.isEmpty())
        return ref;
    if (m_chars.size() + size_t(text.size()) > std::numeric_limits<quint32>::max())
        compactTexts();
    if (m_chars.size() + size_t(text.size()) > std::numeric_limits<quint32>::max())
        throw DataSetError(QStringLiteral("Text column storage is full"));
    ref.start = quint32(m_chars.size());
    const size_t needed = m_chars.size() + size_t(text.size());
    if (needed > m_chars.capacity()) {
        // Grow by half rather than double: the slack counts against the memory budget.
        m_chars.reserve(std::max<size_t>(needed, m_chars.capacity() + m_chars.capacity() / 2 + 64));
    }
    const char16_t *begin = reinterpret_cast<const char16_t *>(text.utf16());
    m_chars.insert(m_chars.end(), begin, begin + text.size());
    return ref;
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
        m_ints.insert(m_ints.begin() + at, null ? 0 : integerOf(m_type, value));
        break;
    case StorageKind::Real:
        m_reals.insert(m_reals.begin() + at, null ? 0.0 : value.toDouble());
        break;
    case StorageKind::Text:
        m_texts.insert(m_texts.begin() + at, null ? TextRef{} : storeText(value.toString()));
        return;
    }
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
    case StorageKind::Text: {
        TextRef &ref = m_texts[at];
        const qint32 old = std::max<qint32>(ref.length, 0);
        if (null) {
            m_deadChars += size_t(old);
            ref = TextRef{};
        } else {
            const QString text = value.toString();
            if (text.size() <= old) {
                // Shrinking texts are rewritten in place.
                std::copy_n(reinterpret_cast<const char16_t *>(text.utf16()), text.size(),
                            m_chars.begin() + ref.start);
                m_deadChars += size_t(old - text.size());
                ref.length = qint32(text.size());
            } else {
                m_deadChars += size_t(old);
                m_texts[at] = storeText(text);
            }
        }
        maybeCompact();
        return;
    }
    }
    setNull(row, null);
}

void ColumnStore::setTyped(qsizetype row, const QVariant &value)
{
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
        m_deadChars += size_t(std::max<qint32>(m_texts[at].length, 0));
        m_texts.erase(m_texts.begin() + at);
        maybeCompact();
        return;
    }
    if (!m_nulls.empty())
        m_nulls.erase(m_nulls.begin() + at);
}

void ColumnStore::clear()
{
    m_ints = {};
    m_reals = {};
    m_texts = {};
    m_chars = {};
    m_nulls = {};
    m_deadChars = 0;
}

void ColumnStore::markAppended(bool null)
{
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
        m_texts.push_back(TextRef{});
        return;
    }
    markAppended(true);
}

void ColumnStore::appendInt(qint64 value)
{
    m_ints.push_back(value);
    markAppended(false);
}

void ColumnStore::appendReal(double value)
{
    m_reals.push_back(value);
    markAppended(false);
}

char16_t *ColumnStore::growChars(qsizetype count)
{
    const size_t needed = m_chars.size() + size_t(count);
    if (needed > std::numeric_limits<quint32>::max())
        throw DataSetError(QStringLiteral("Text column storage is full"));
    if (needed > m_chars.capacity())
        m_chars.reserve(std::max<size_t>(needed, m_chars.capacity() + m_chars.capacity() / 2 + 64));
    const size_t at = m_chars.size();
    m_chars.resize(needed);
    return m_chars.data() + at;
}

void ColumnStore::appendText(QStringView text)
{
    TextRef ref;
    ref.length = qint32(text.size());
    if (!text.isEmpty()) {
        ref.start = quint32(m_chars.size());
        std::copy_n(text.utf16(), text.size(), growChars(text.size()));
    }
    m_texts.push_back(ref);
}

void ColumnStore::appendUtf8(const char *data, qsizetype size)
{
    TextRef ref;
    ref.length = 0;
    if (size > 0) {
        // Never more UTF-16 units than UTF-8 bytes; the unused tail is given back at once.
        ref.start = quint32(m_chars.size());
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QChar *out = reinterpret_cast<QChar *>(growChars(decoder.requiredSpace(size)));
        QChar *end = decoder.appendToBuffer(out, QByteArrayView(data, size));
        ref.length = qint32(end - out);
        m_chars.resize(ref.start + size_t(ref.length));
    }
    m_texts.push_back(ref);
}

void ColumnStore::appendLatin1(const char *data, qsizetype size)
{
    TextRef ref;
    ref.length = qint32(std::max<qsizetype>(size, 0));
    if (size > 0) {
        ref.start = quint32(m_chars.size());
        char16_t *out = growChars(size);
        for (qsizetype i = 0; i < size; ++i)
            out[i] = char16_t(static_cast<unsigned char>(data[i]));
    }
    m_texts.push_back(ref);
}

void ColumnStore::maybeCompact()
{
    // Replaced and deleted texts leave garbage; a third of the buffer is the most it may hold.
    if (m_deadChars > 4096 && m_deadChars * 3 > m_chars.size())
        compactTexts();
}

void ColumnStore::compactTexts()
{
    std::vector<char16_t> packed;
    packed.reserve(m_chars.size() - m_deadChars);
    for (TextRef &ref : m_texts) {
        if (ref.length <= 0)
            continue;
        const quint32 start = quint32(packed.size());
        packed.insert(packed.end(), m_chars.begin() + ref.start,
                      m_chars.begin() + ref.start + ref.length);
        ref.start = start;
    }
    m_chars = std::move(packed);
    m_deadChars = 0;
}

size_t ColumnStore::memoryBytes() const
{
    return m_ints.capacity() * sizeof(qint64) + m_reals.capacity() * sizeof(double) +
           m_texts.capacity() * sizeof(TextRef) + m_chars.capacity() * sizeof(char16_t) +
           m_nulls.capacity();
}

} // namespace kvl::detail
