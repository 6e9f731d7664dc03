#pragma once

#include <QString>

#include <optional>

// The one place that turns values into SQL text. Every SQL builder of every deliverable uses
// it, so no typed or stored text can end its literal or change a statement.
namespace kvl::sql {

// 'text' with \, ', ", NUL, \n, \r and Ctrl-Z escaped as MySQL's own escaping does; stored
// exactly as typed under the server's default sql_mode. Where the server reads backslashes as
// ordinary characters (NO_BACKSLASH_ESCAPES), only the single quotes are doubled.
QString quote(const QString &text);

// How the connected server reads a backslash inside a literal. The MySQL service sets it from
// the connection's status after every reply; the server's default sql_mode until then.
void setBackslashEscapes(bool on);
bool backslashEscapes();

// Whole numbers and decimals read from texts (blanks around them allowed, decimal point ".");
// nullopt for anything else, so a caller refuses it with a message instead of pasting it.
std::optional<qint64> parseInteger(const QString &text);
std::optional<double> parseNumber(const QString &text);

// Numbers as SQL literals: decimal point ".", no exponent, no group separators.
QString number(qint64 value);
QString number(double value); // NaN and infinities: NULL

// A number typed into a form, as an SQL literal: a blank text gives "0" (the system's rule for
// blank numbers), a text that is no number gives nullopt.
std::optional<QString> integerFromText(const QString &text);
std::optional<QString> numberFromText(const QString &text);

} // namespace kvl::sql
