#pragma once

#include <QString>

#include <optional>

// The shared statement texts by kind and the fixed messages by code.
namespace kvl::sqltexts {

struct Scope
{
    qint64 meet = 0;         // KVLID
    qint32 category = 0;     // BSXMLB
    qint64 organisation = 0; // SYDWID
};

// The statement of a kind, first and second pasted as given (kinds 51 and 55 quote first);
// nullopt for a kind that has none.
std::optional<QString> statement(int kind, const Scope &scope, const QString &first,
                                 const QString &second);

// nullopt for a code that has no message.
std::optional<QString> message(int code);

} // namespace kvl::sqltexts
