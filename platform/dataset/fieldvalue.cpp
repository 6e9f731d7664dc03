/*
 * Converts values between QVariant and the dataset's column types. toFieldType brings any incoming
 * value to a column's stored kind: a qlonglong for Int64, a double for Double and Decimal, a
 * QDate, QDateTime, bool, or QString. When it cannot, it raises a DataSetError that names the
 * field. textOf, int64Of, floatOf, dateTimeOf and booleanOf read a stored value back as another
 * kind; they never raise, and give 0, false, an empty text or an invalid date-time for null or
 * unreadable values. parseDateTime is the single strict text form for dates, used in both
 * directions.
 */
#include "fieldvalue.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace kvl::detail {

namespace {

bool isNullValue(const QVariant &value)
{
    // Treats an invalid variant and one that QVariant itself reports as null the same way.
    return !value.isValid() || value.isNull();
}

bool isTextual(const QVariant &value)
{
    const int id = value.metaType().id();
    // A QChar or raw bytes count as text as well.
    return id == QMetaType::QString || id == QMetaType::QByteArray || id == QMetaType::QChar;
}

[[noreturn]] void badValue(FieldType type, const QVariant &value, const QString &fieldName)
{
    // Example: "'abc' is not a valid integer value for field 'QTY'".
    throw DataSetError(QStringLiteral("'%1' is not a valid %2 value for field '%3'")
                           .arg(value.toString(), fieldTypeName(type), fieldName));
}

QVariant toInt64(const QVariant &value, const QString &name)
{
    bool ok = false;
    if (isTextual(value)) {
        const QString text = value.toString().trimmed();
        const qint64 v = text.toLongLong(&ok);
        if (ok)
            return QVariant(qlonglong(v));
        // "12.0" from a text protocol is still a whole number.
        const double d = text.toDouble(&ok);
        // The 9.2e18 bound stays just under the qint64 limit, so the cast cannot overflow. "12.0"
        // gives 12, while "12.5" fails the trunc test and raises.
        if (ok && std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18)
            return QVariant(qlonglong(d));
        badValue(FieldType::Int64, value, name);
    }
    const int id = value.metaType().id();
    if (id == QMetaType::Double || id == QMetaType::Float) {
        const double d = value.toDouble();
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            badValue(FieldType::Int64, value, name);
        // A real double is rounded, with halves away from zero: 2.5 gives 3, whereas the text
        // "2.5" raises.
        return QVariant(qlonglong(std::llround(d)));
    }
    if (id == QMetaType::Bool)
        return QVariant(qlonglong(value.toBool() ? 1 : 0));
    // Any other type, such as an unsigned number, goes through QVariant's own conversion.
    const qlonglong v = value.toLongLong(&ok);
    if (!ok)
        badValue(FieldType::Int64, value, name);
    return QVariant(v);
}

QVariant toDouble(FieldType type, const QVariant &value, const QString &name)
{
    bool ok = false;
    const double d =
        isTextual(value) ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok);
    // Not-a-number has no place in an order; the server never sends one.
    if (!ok || !std::isfinite(d))
        badValue(type, value, name);
    return QVariant(d);
}

QVariant toDate(const QVariant &value, const QString &name)
{
    const int id = value.metaType().id();
    QDate date;
    // A date-time loses its time; text must match the strict form; any other type leaves the date
    // invalid and raises.
    if (id == QMetaType::QDate)
        date = value.toDate();
    else if (id == QMetaType::QDateTime)
        date = value.toDateTime().date();
    else if (isTextual(value))
        date = parseDate(value.toString());
    if (!date.isValid())
        badValue(FieldType::Date, value, name);
    return QVariant(date);
}

QVariant toDateTime(const QVariant &value, const QString &name)
{
    const int id = value.metaType().id();
    QDateTime dt;
    if (id == QMetaType::QDateTime)
        dt = value.toDateTime();
    else if (id == QMetaType::QDate)
        dt = QDateTime(value.toDate(), QTime(0, 0));
    else if (isTextual(value))
        dt = parseDateTime(value.toString());
    if (!dt.isValid())
        badValue(FieldType::DateTime, value, name);
    return QVariant(dt);
}

QVariant toBoolean(const QVariant &value, const QString &name)
{
    if (isTextual(value)) {
        const QString text = value.toString().trimmed().toLower();
        // The words are case-insensitive after trimming: "YES" is true, but "y" raises.
        if (text == u"1" || text == u"true" || text == u"t" || text == u"yes")
            return QVariant(true);
        if (text == u"0" || text == u"false" || text == u"f" || text == u"no")
            return QVariant(false);
        badValue(FieldType::Boolean, value, name);
    }
    const int id = value.metaType().id();
    if (id == QMetaType::Bool)
        return QVariant(value.toBool());
    bool ok = false;
    // Numbers map to whether they are nonzero, so 0.5 is true.
    const double d = value.toDouble(&ok);
    if (!ok)
        badValue(FieldType::Boolean, value, name);
    return QVariant(d != 0.0);
}

QString floatText(double v)
{
    // Fifteen significant digits, as the class library's float-to-text shows them.
    return QString::number(v, 'g', 15);
}

} // namespace

QString fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::Int64:
        return QStringLiteral("integer");
    case FieldType::Double:
        return QStringLiteral("float");
    case FieldType::Decimal:
        return QStringLiteral("decimal");
    case FieldType::Text:
        return QStringLiteral("text");
    case FieldType::Date:
        return QStringLiteral("date");
    case FieldType::DateTime:
        return QStringLiteral("date-time");
    case FieldType::Boolean:
        break;
    }
    // Reached for Boolean and for any value outside the listed ones, so every path returns a name.
    return QStringLiteral("boolean");
}

QDate parseDate(const QString &text)
{
    const QDateTime dt = parseDateTime(text);
    // The time part is accepted and dropped: "2013-09-11 10:30" gives 11 September 2013.
    return dt.isValid() ? dt.date() : QDate();
}

QDateTime parseDateTime(const QString &text)
{
    // Strict forms only: Qt's own ISO reader takes any separator, so 2013/09/11 would pass.
    static const QRegularExpression form(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3}))?)?)?$)"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    // QDate rejects impossible days, so "2013-02-30" or month 13 returns an invalid date-time
    // instead of rolling over.
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return {};
    QTime time(0, 0);
    // Without a time the value is midnight; missing seconds read as 0, because an empty capture's
    // toInt is 0.
    if (m.capturedLength(4) > 0) {
        // The fraction is milliseconds padded on the right: ".5" gives 500 ms, ".05" gives 50 ms.
        const QString ms = m.captured(7).leftJustified(3, u'0');
        time =
            QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms.toInt());
        // Hours 24 and up or minutes 60 and up are rejected here.
        if (!time.isValid())
            return {};
    }
    return QDateTime(date, time);
}

QVariant toFieldType(FieldType type, const QVariant &value, const QString &fieldName)
{
    // The common cases first: a whole number or a double for a numeric column.
    const int id = value.metaType().id();
    // Int and LongLong reach Int64, Double and Decimal columns without the general path; a Double
    // source, or any other column type, falls through.
    if (id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::Double) {
        if (value.isNull())
            return {};
        const qlonglong whole = id == QMetaType::Int
                                    ? *static_cast<const int *>(value.constData())
                                    : *static_cast<const qlonglong *>(value.constData());
        if (type == FieldType::Int64 && id != QMetaType::Double)
            return QVariant(whole);
        if ((type == FieldType::Double || type == FieldType::Decimal) && id != QMetaType::Double)
            return QVariant(double(whole));
    }
    if (isNullValue(value))
        return {};
    // A blank text in a non-text column stores null instead of raising, so "  " in an Int64 column
    // is null.
    if (type != FieldType::Text && isTextual(value) && value.toString().trimmed().isEmpty())
        return {};
    switch (type) {
    case FieldType::Int64:
        return toInt64(value, fieldName);
    case FieldType::Double:
    case FieldType::Decimal:
        return toDouble(type, value, fieldName);
    case FieldType::Date:
        return toDate(value, fieldName);
    case FieldType::DateTime:
        return toDateTime(value, fieldName);
    case FieldType::Boolean:
        return toBoolean(value, fieldName);
    case FieldType::Text:
        break;
    }
    // Text columns store other kinds in these forms: doubles with 15 significant digits, dates in
    // ISO form, date-times to whole seconds, and bytes read as UTF-8.
    if (id == QMetaType::Double || id == QMetaType::Float)
        return QVariant(floatText(value.toDouble()));
    if (id == QMetaType::QDate)
        return QVariant(value.toDate().toString(Qt::ISODate));
    if (id == QMetaType::QDateTime)
        return QVariant(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    if (id == QMetaType::QByteArray)
        return QVariant(QString::fromUtf8(value.toByteArray()));
    return QVariant(value.toString());
}

QString textOf(FieldType type, const QVariant &value)
{
    if (isNullValue(value))
        return QString(QLatin1String(""));
    switch (type) {
    case FieldType::Int64:
        return QString::number(value.toLongLong());
    case FieldType::Double:
    case FieldType::Decimal:
        return floatText(value.toDouble());
    case FieldType::Date:
        return value.toDate().toString(Qt::ISODate);
    case FieldType::DateTime: {
        const QDateTime dt = value.toDateTime();
        // Milliseconds appear only when nonzero: 10:00:00.250 keeps ".250", while 10:00:00 has
        // none.
        return dt.time().msec() != 0 ? dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))
                                     : dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case FieldType::Boolean:
        // Written as "1" or "0", which toBoolean reads back.
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case FieldType::Text:
        break;
    }
    return value.toString();
}

qint64 int64Of(FieldType type, const QVariant &value)
{
    if (isNullValue(value))
        return 0;
    switch (type) {
    case FieldType::Int64:
        return value.toLongLong();
    case FieldType::Double:
    case FieldType::Decimal: {
        const double d = value.toDouble();
        // Values beyond qint64 read as 0 instead of overflowing.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            return 0;
        return std::llround(d);
    }
    case FieldType::Boolean:
        return value.toBool() ? 1 : 0;
    case FieldType::Date:
    case FieldType::DateTime:
        return 0;
    case FieldType::Text:
        break;
    }
    // Text is read leniently, unlike toInt64: "12.6" gives 13, and "abc" gives 0.
    bool ok = false;
    const QString text = value.toString().trimmed();
    const qint64 v = text.toLongLong(&ok);
    if (ok)
        return v;
    const double d = text.toDouble(&ok);
    if (ok && std::isfinite(d) && std::fabs(d) < 9.2e18)
        return std::llround(d);
    return 0;
}

double floatOf(FieldType type, const QVariant &value)
{
    if (isNullValue(value))
        return 0.0;
    switch (type) {
    case FieldType::Int64:
        return double(value.toLongLong());
    case FieldType::Double:
    case FieldType::Decimal:
        return value.toDouble();
    case FieldType::Boolean:
        return value.toBool() ? 1.0 : 0.0;
    case FieldType::Date:
    case FieldType::DateTime: {
        // Days since 1899-12-30 with the time as the fraction, the class library's date value.
        const QDateTime dt = dateTimeOf(type, value);
        // Example: 1900-01-01 12:00 is 2 days past 1899-12-30, plus 0.5 for noon, giving 2.5.
        const qint64 days = QDate(1899, 12, 30).daysTo(dt.date());
        return double(days) + dt.time().msecsSinceStartOfDay() / 86400000.0;
    }
    case FieldType::Text:
        break;
    }
    bool ok = false;
    const double d = value.toString().trimmed().toDouble(&ok);
    return ok ? d : 0.0;
}

QDateTime dateTimeOf(FieldType type, const QVariant &value)
{
    if (isNullValue(value))
        return {};
    switch (type) {
    case FieldType::Date:
        return QDateTime(value.toDate(), QTime(0, 0));
    case FieldType::DateTime:
        return value.toDateTime();
    case FieldType::Text:
        // Text must match the strict form, otherwise the result is invalid; number and boolean
        // columns also give an invalid date-time.
        return parseDateTime(value.toString());
    default:
        break;
    }
    return {};
}

bool booleanOf(FieldType type, const QVariant &value)
{
    if (isNullValue(value))
        return false;
    switch (type) {
    case FieldType::Boolean:
        return value.toBool();
    case FieldType::Text: {
        const QString text = value.toString().trimmed().toLower();
        // Only the true words count, so "2" or "y" reads as false, where toBoolean would raise for
        // them.
        return text == u"1" || text == u"true" || text == u"t" || text == u"yes";
    }
    case FieldType::Date:
    case FieldType::DateTime:
        return false;
    default:
        break;
    }
    // Int64, Double and Decimal values are true when nonzero.
    return floatOf(type, value) != 0.0;
}

} // namespace kvl::detail
