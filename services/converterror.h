#pragma once

#include <QString>

#include <stdexcept>

namespace kvl {

// Raised by the text-to-number and text-to-date conversions of the common services; the
// message names the text that could not be read. Default visibility so a catch in any library
// matches what the services throw.
class [[gnu::visibility("default")]] ConvertError : public std::runtime_error
{
public:
    explicit ConvertError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {}
    QString message() const
    {
        return m_message;
    }

private:
    QString m_message;
};

} // namespace kvl
