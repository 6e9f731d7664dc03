#pragma once

#include "SqlTransaction.h"

#include <QString>

#include <functional>

namespace kvl {
class DataSet;
class GridView;
} // namespace kvl

namespace kvl::plugin {

// The column a server message names ("Data too long for column 'FC_XM' at row 1"); empty when
// it names none.
QString columnOfServerError(const QString &text);

// The text of `field` in row `recNo` (counted from 1, as the save reports it) of `ds`, read
// without moving the cursor; empty when there is no such row or field.
QString textAtRow(const kvl::DataSet &ds, int recNo, const QString &field);

// The caption of the view's column bound to `field`; empty when the view shows no such field.
QString captionOfField(const kvl::GridView *view, const QString &field);

// What a save tells when the server refused a value of one row: a text too long for its column
// (1406) or a number out of its column's range (1264); the row by its place in `table` and its
// `rowName`, the field by the caption `caption` gives for the column (the column itself when it
// gives none). Empty for any other failure: the save's general text serves then.
QString refusedValueText(const TransactionFailure &failure, const QString &table,
                         const QString &rowName,
                         const std::function<QString(const QString &column)> &caption);

// What a save tells when it ended uncertain (its COMMIT lost its answer and the server could not
// be asked): the list keeps its changes for the next save, which stores them once either way.
// Empty for any other failure.
QString uncertainSaveText(const TransactionFailure &failure, const QString &table);

} // namespace kvl::plugin
