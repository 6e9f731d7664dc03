#pragma once

#include <QString>

namespace kvl {
class DataSet;
}

namespace resultq {

// A result value that stands for no valid result, as the common ranking marks it.
bool withoutValidResult(double value);

// Writes FN_BS_MC in the dataset's current row order: the rows with a valid value in `field`
// and a valid result in `resultField` get 1, 2, 3 ... (equal values get different places),
// every other row (a missing value too) 9999: a result without a value gets no place, whatever
// the list is ranked by. The places live only in memory; the bound controls catch up once at
// the end.
void numberPlaces(kvl::DataSet &ds, const QString &field,
                  const QString &resultField = QStringLiteral("FD_BSCJ"));

} // namespace resultq
