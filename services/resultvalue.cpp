/*
 * Turns typed result texts into numbers: isNumStr screens a text, readNumber parses it strictly,
 * and bscjToInt1 splits times at "*" and ":" into parts that pass through both and adds them up as
 * seconds. bscjToInt2 clamps that sum at zero.
 */
#include "resultvalue.h"

#include "converterror.h"

#include <QString>

#include <charconv>

namespace kvl::result {

bool isNumStr(QStringView text)
{
    for (const QChar c : text) {
        // QChar::isDigit also accepts non-ASCII digits, which readNumber then rejects with
        // ConvertError.
        if (!c.isDigit() && c != u'.' && c != u'-')
            return false;
    }
    return true;
}

double readNumber(QStringView text)
{
    const auto fail = [&] {
        throw ConvertError(QStringLiteral("\"%1\" is not a valid number").arg(text));
    };
    qsizetype i = text.startsWith(u'-') ? 1 : 0;
    int digits = 0;
    int points = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c == u'.' && points == 0)
            ++points;
        else
            fail();
    }
    if (digits == 0)
        fail();
    const QByteArray latin = text.toLatin1();
    double value = 0;
    const auto [end, ec] = std::from_chars(latin.cbegin(), latin.cend(), value);
    if (ec != std::errc() || end != latin.cend())
        fail();
    return value;
}

namespace {

// A part adds its number when it passes the digit test, else nothing.
double partValue(QStringView part)
{
    // A part that fails the test counts as 0, so "a:30" gives 30. An empty part passes isNumStr
    // and then raises in readNumber, so "5:" or "5*" throws.
    return isNumStr(part) ? readNumber(part) : 0.0;
}

} // namespace

double bscjToInt1(QStringView text)
{
    if (text.isEmpty())
        return noValue;

    double tail = 0;
    const qsizetype star = text.indexOf(u'*');
    if (star >= 0) {
        const QStringView thousandths = text.mid(star + 1);
        if (isNumStr(thousandths))
            tail = readNumber(thousandths) * 0.001;
        text = text.left(star);
    }

    const qsizetype colons = text.count(u':');
    double total = 0;
    if (colons == 0) {
        total = partValue(text);
    } else {
        qsizetype at = text.indexOf(u':');
        // With two colons the first part is hours: "1:02:03*5" gives 3600 + 120 + 3 + 0.005 =
        // 3723.005. With one colon it is minutes: "2:30" gives 120 + 30 = 150.
        total += partValue(text.left(at)) * (colons >= 2 ? 3600 : 60);
        text = text.mid(at + 1);
        at = text.indexOf(u':');
        if (at >= 0) {
            total += partValue(text.left(at)) * 60;
            text = text.mid(at + 1);
        }
        // With three or more ":" the rest still holds one and fails the digit test.
        total += partValue(text);
    }

    const double value = total + tail;
    return value == 0 ? noValue : value;
}

double bscjToInt2(QStringView text)
{
    const double value = bscjToInt1(text);
    // noValue is negative, so the empty text or a zero total gives 0 here.
    return value < 0 ? 0 : value;
}

} // namespace kvl::result
