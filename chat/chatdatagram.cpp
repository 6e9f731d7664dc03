/*
 * Builds and converts the chat datagram text. A message is first normalised into input lines and
 * framed under the addressee's name by chatPayload. It is then sized and encoded as UTF-8 on the
 * way out and decoded on the way in. For display in the log, logText turns its CR LF line ends
 * into plain line breaks.
 */
#include "chatdatagram.h"

#include <QStringList>

namespace kvl::chat {

namespace {

// The wire's line end, used both to frame the payload and to undo that framing for the log.
const QString CrLf = QStringLiteral("\r\n");

// The input box's lines: a final line break ends the last line and starts no new one.
QStringList inputLines(const QString &input)
{
    if (input.isEmpty())
        return {};
    QString text = input;
    // CR LF is replaced before a lone CR, so one CR LF becomes one line break rather than two.
    text.replace(CrLf, QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // The size check keeps a lone break as one empty line: "\n" splits into two empty strings and
    // leaves one, while "a\n" leaves just "a".
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

QString chatPayload(const QString &name, const QString &input)
{
    // Empty input yields only this header, for example "\r\nA：\r\n".
    QString payload = CrLf + name + QStringLiteral("：") + CrLf;
    for (const QString &line : inputLines(input))
        payload += line + CrLf;
    return payload;
}

QByteArray encodePayload(const QString &payload)
{
    return payload.toUtf8();
}

bool fitsInDatagram(const QString &payload)
{
    // The limit counts UTF-8 bytes, not characters, so text outside ASCII fills it faster than its
    // length suggests.
    return encodePayload(payload).size() <= MaxPayloadBytes;
}

QString decodePayload(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes);
}

QString logText(const QString &text)
{
    QString shown = text;
    shown.replace(CrLf, QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

} // namespace kvl::chat
