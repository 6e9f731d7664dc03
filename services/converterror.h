#pragma once

#include <QString>

#include <stdexcept>

namespace kvl {

// A text that must be a whole number (or another value) and is not: raised to the calling
// module, which shows the message in its standard error box.
class ConvertError : public std::runtime_error
{
public:
    explicit ConvertError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace kvl
