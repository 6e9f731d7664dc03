/*
 * Turns texts and numbers into SQL literal text. quote escapes a string according to a
 * process-wide atomic flag that says whether the server reads backslashes as escapes; the flag
 * starts true and setBackslashEscapes changes it. The parse functions accept only a trimmed,
 * optionally signed decimal text. The number functions print values without exponents.
 * integerFromText and numberFromText chain parsing and printing, so a form text becomes either a
 * literal or nullopt.
 */
#include "sqlquote.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace kvl::sql {

namespace {

// One connection serves the whole process, so its mode is the process's.
std::atomic<bool> readsBackslashEscapes{true};

// Doubles each single quote and wraps the result; O'Neil gives 'O''Neil'.
QString quoteOnly(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

} // namespace

void setBackslashEscapes(bool on)
{
    // Relaxed order is enough, because no other data is published together with the flag.
    readsBackslashEscapes.store(on, std::memory_order_relaxed);
}

bool backslashEscapes()
{
    return readsBackslashEscapes.load(std::memory_order_relaxed);
}

QString quote(const QString &text)
{
    // Here a backslash is an ordinary character, so escaping it would store it twice.
    if (!backslashEscapes())
        return quoteOnly(text);
    QString out;
    // The extra eighth is only a guess at the room escapes need.
    out.reserve(text.size() + 2 + text.size() / 8);
    out += QLatin1Char('\'');
    // Works on UTF-16 units; surrogates pass through unchanged. For example, a\b"c gives
    // 'a\\b\"c'.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\'':
            out += QLatin1String("''"); // doubled, so the literal reads the same in any mode
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\0':
            out += QLatin1String("\\0");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case 0x1A:
            out += QLatin1String("\\Z");
            break;
        default:
            out += c;
        }
    }
    out += QLatin1Char('\'');
    return out;
}

namespace {

// Blanks around the number are allowed; inside it nothing but sign, digits and one point.
QByteArray numberBody(const QString &text, bool allowPoint)
{
    // Examples: " -12.5 " gives "-12.5", "+7" gives "7", and "1.2.3", "-" and "." give empty, the
    // last two for having no digits.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    qsizetype i = (t.front() == u'-' || t.front() == u'+') ? 1 : 0;
    int digits = 0;
    int points = 0;
    for (; i < t.size(); ++i) {
        const char16_t c = t.at(i).unicode();
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c == u'.' && allowPoint && points == 0)
            ++points;
        else
            return {};
    }
    if (digits == 0)
        return {};
    // Only ASCII sign, digits and point are left, so Latin-1 is exact.
    QByteArray body = t.toLatin1();
    // std::from_chars does not accept a leading '+', so it is dropped.
    if (body.front() == '+')
        body.remove(0, 1);
    return body;
}

} // namespace

std::optional<qint64> parseInteger(const QString &text)
{
    const QByteArray body = numberBody(text, false);
    if (body.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    // Values beyond qint64, such as 9223372036854775808, set result_out_of_range.
    const auto [end, ec] = std::from_chars(body.cbegin(), body.cend(), value);
    if (ec != std::errc() || end != body.cend())
        return std::nullopt; // out of range
    return value;
}

std::optional<double> parseNumber(const QString &text)
{
    const QByteArray body = numberBody(text, true);
    if (body.isEmpty())
        return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(body.cbegin(), body.cend(), value);
    // Out-of-range and non-finite results both give nullopt.
    if (ec != std::errc() || end != body.cend() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString number(qint64 value)
{
    return QString::number(value);
}

QString number(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("NULL");
    // -0.0 compares equal to 0, so both zeros print "0".
    if (value == 0)
        return QStringLiteral("0"); // no "-0"
    // Shortest text that reads back as the same double, never in exponent form.
    char buf[400];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (ec != std::errc())
        return QStringLiteral("NULL");
    return QString::fromLatin1(buf, end - buf);
}

std::optional<QString> integerFromText(const QString &text)
{
    // A blank text gives "0"; "12" gives "12".
    if (text.trimmed().isEmpty())
        return QStringLiteral("0");
    if (const auto v = parseInteger(text))
        return number(*v);
    return std::nullopt;
}

std::optional<QString> numberFromText(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("0");
    // The text is reprinted; "3.0" gives "3" and "1.50" gives "1.5".
    if (const auto v = parseNumber(text))
        return number(*v);
    return std::nullopt;
}

} // namespace kvl::sql
