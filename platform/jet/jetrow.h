#pragma once

#include "jetschema.h"

#include <QByteArray>

namespace kvl::jet {

// The largest row a data page can hold beside its header and one row offset.
inline constexpr int MaxRowBytes = PageSize - 14 - 2;

// One row in the Jet 4 layout: column count, fixed columns, variable columns, the end offset,
// the variable offsets last to first, their count and the null mask. Raises JetError naming the
// column when a value does not fit its column.
QByteArray encodeRow(const Table &table, const QVariantList &values);

} // namespace kvl::jet
