#pragma once

#include "jetschema.h"

#include <QByteArray>

#include <cstdint>

namespace kvl::jet {

// Where a table's two page usage maps live: record pointers (page << 8 | row).
struct UsageMaps
{
    std::uint32_t used = 0;
    std::uint32_t free = 0;
};

// The table definition page: header, definition block, one block and one name per column, no
// index. Raises JetError when the definition does not fit one page.
QByteArray tableDefinitionPage(const Table &table, bool systemTable, std::uint32_t rowCount,
                               UsageMaps maps);

} // namespace kvl::jet
