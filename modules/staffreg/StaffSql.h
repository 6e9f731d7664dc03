#pragma once

#include <QString>

namespace kvl {
class DataSet;
}

// The statements of the meet staff list, built from the current meet and category of the
// common services. Texts go through the quoting helper and numbers are written from their
// parsed values; a value that should be a number and is not raises kvl::ConvertError.
namespace staffreg {

// Kind 1: the staff rows of the unit (its id as text) in the current meet and category. Any
// other kind gives the empty text.
QString GetStaffSql(int kind, const QString &unitId);

// Kind 1: the INSERT of the dataset's current staff row. Any other kind gives the empty text.
QString GetStaffInsertSql(kvl::DataSet &ds, int kind);

} // namespace staffreg
