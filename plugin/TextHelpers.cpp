/*
 * Turns a blank number text into "0" and pads number text on the left with zeros.
 */
#include "TextHelpers.h"

namespace kvl::plugin {

QString ZeroIfBlank(const QString &text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("0") : text;
}

QString PadZeros(const QString &text, int length)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("0");
    if (text.size() >= length)
        return text;
    // Example: "42" at length 5 gives "00042".
    return QString(length - text.size(), QLatin1Char('0')) + text;
}

} // namespace kvl::plugin
