#pragma once

#include "columnstore.h"

#include <vector>

namespace kvl::detail {

struct SortKey
{
    int column = 0;
    bool descending = false;
};

// Orders physical rows by the keys; null sorts below every value. Negative, 0 or positive.
int compareRows(const std::vector<ColumnStore> &columns, const std::vector<SortKey> &keys,
                qsizetype a, qsizetype b);

// Stable: rows with equal keys keep their relative order in `rows`.
void sortRows(std::vector<int> &rows, const std::vector<ColumnStore> &columns,
              const std::vector<SortKey> &keys);

} // namespace kvl::detail
