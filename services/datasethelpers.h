#pragma once

#include <QString>

class QComboBox;

// The dataset operations the forms share: filtering, the result index and places, the change
// mark and filling a combo box. A missing field raises the dataset's DataSetError.
namespace kvl {

class DataSet;

namespace datasets {

inline const QString defaultResultField = QStringLiteral("FD_BSCJ");
inline const QString placeField = QStringLiteral("FN_BS_MC");
inline const QString markField = QStringLiteral("gridmark");
inline const QString resultIndex = QStringLiteral("Index1");

// Moves the input focus to the control that shows the field, through the data sources
// bound to the dataset; nothing happens when no control shows it.
void requestFieldFocus(DataSet *ds, const QString &field);

// Raises DataSetError for no dataset or a missing field.
void requireField(DataSet *ds, const QString &field);

void clearIndex(DataSet *ds);
// Filters by the expression (after clearIndex); true when a row remains.
bool filter(DataSet *ds, const QString &expression);
// Index "Index1" on the field, ascending for direction 1, else descending.
void sortByResult(DataSet *ds, int direction, const QString &field);
// FN_BS_MC in the current order: kind 0 shares places on equal values and skips after a run,
// any other kind counts 1, 2, 3; 9999 for negative or 999999999 values.
void writePlaces(DataSet *ds, int kind, const QString &field);
// gridmark 1 on the current row, left in edit state; true when it was not yet marked.
bool markChanged(DataSet *ds);
// The same for a grid edit: the values being edited are posted first.
void markGridEdit(DataSet *ds);
// The field's texts, trimmed of blanks and control characters; the first is selected when
// selectFirst and there is one.
void fillComboBox(QComboBox *combo, const QString &field, DataSet *ds, bool selectFirst);

} // namespace datasets
} // namespace kvl
