/*
 * Gives byte widths for the fixed column types. A type is fixed exactly when its width is nonzero,
 * and values outside the enum count as variable.
 */
#include "jetschema.h"

namespace kvl::jet {

bool isFixed(ColumnType type)
{
    return fixedLength(type) > 0;
}

int fixedLength(ColumnType type)
{
    switch (type) {
    case ColumnType::Int:
        return 2;
    case ColumnType::Long:
        return 4;
    case ColumnType::DateTime:
        return 8;
    case ColumnType::Text:
    case ColumnType::Ole:
    case ColumnType::Memo:
        return 0;
    }
    return 0;
}

} // namespace kvl::jet
