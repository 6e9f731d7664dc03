#pragma once

#include <QByteArray>
#include <QString>

namespace kvl::chat {

// The most one UDP datagram over IPv4 can carry (65535 less the IP and UDP headers).
inline constexpr qsizetype MaxPayloadBytes = 65507;

// What travels for one message to one addressee: CR LF, the addressee's name, the full-width
// colon, CR LF, then each line of the input followed by CR LF. Nothing else.
QString chatPayload(const QString &name, const QString &input);

// The payload on the wire: UTF-8 without byte-order mark.
QByteArray encodePayload(const QString &payload);
bool fitsInDatagram(const QString &payload);

// A received datagram as text; bytes that are no UTF-8 become replacement characters.
QString decodePayload(const QByteArray &bytes);

// The log shows line breaks as its own; CR LF and a lone CR both end a line.
QString logText(const QString &text);

} // namespace kvl::chat
