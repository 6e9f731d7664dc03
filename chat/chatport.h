#pragma once

#include <QString>

#include <optional>

namespace kvl::chat {

// The port every station listens on when the dictionary names none.
inline constexpr quint16 DefaultPort = 5050;
inline const QString DefaultPortText = QStringLiteral("5050");

// The chat port from its dictionary text: a whole number from 1 to 65535 (blanks around it
// allowed), else nothing.
std::optional<quint16> parseChatPort(const QString &text);

} // namespace kvl::chat
