#pragma once

#include <QString>

#include <stdexcept>

namespace kvl::jet {

// Raised for anything the writer cannot store (a text too long, a value of the wrong kind, a
// row or a table that does not fit its page); the message names the table, column or row.
class JetError : public std::runtime_error
{
public:
    explicit JetError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace kvl::jet
