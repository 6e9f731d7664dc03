#pragma once

#include "dataset.h"

namespace kvl::detail {

// Converts any value to a column's type: the typed QVariant that the column stores, QVariant()
// for null. An empty text stores null in non-text columns. A value that does not convert raises
// DataSetError naming the field.
QVariant toFieldType(FieldType type, const QVariant &value, const QString &fieldName);

// Readers of a typed value (as toFieldType returns it), the class-library way.
QString textOf(FieldType type, const QVariant &value); // null: empty text
qint64 int64Of(FieldType type, const QVariant &value); // null and non-numbers: 0
double floatOf(FieldType type, const QVariant &value);
QDateTime dateTimeOf(FieldType type, const QVariant &value);
bool booleanOf(FieldType type, const QVariant &value);

// Date and date-time texts accepted: ISO forms (yyyy-MM-dd, with a time after a blank or T).
QDate parseDate(const QString &text);
QDateTime parseDateTime(const QString &text);

QString fieldTypeName(FieldType type);

} // namespace kvl::detail
