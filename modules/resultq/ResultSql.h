#pragma once

#include <QString>
#include <QStringList>

// The statements of the results query, built as text from the current meet and category of the
// common services and the form's parameter list. Every item is an id or a number: it is parsed
// and written from its value, and an item that is no number raises kvl::ConvertError.
namespace resultq {

// Kinds 1-6: units, events and athletes that have results, the rounds and groups of a round,
// the heats of a group, the results. Any other kind gives the empty text.
QString GetResultSql(int kind, const QStringList &params);

} // namespace resultq
