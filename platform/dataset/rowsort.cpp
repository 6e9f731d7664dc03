/*
 * Orders physical row numbers by a list of sort keys. compareColumn compares two rows in one
 * column with null below any value, and compareRows tries the keys in turn, negating the first
 * nonzero result of a descending key. sortRows stable-sorts with compareRows, except that a single
 * Integer or Real key goes to sortByNumber, which compares the column's raw value array directly.
 */
#include "rowsort.h"

#include <algorithm>

namespace kvl::detail {

namespace {

// Uses only operator<, so two reals where neither is below the other, such as a NaN and any value,
// count as equal.
template <typename T> int threeWay(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compareColumn(const ColumnStore &c, qsizetype a, qsizetype b)
{
    const bool nullA = c.isNull(a);
    const bool nullB = c.isNull(b);
    if (nullA || nullB)
        return int(nullB) - int(nullA);
    switch (c.kind()) {
    case StorageKind::Integer:
        return threeWay(c.intAt(a), c.intAt(b));
    case StorageKind::Real:
        return threeWay(c.realAt(a), c.realAt(b));
    case StorageKind::Text:
        break;
    }
    if (c.sharesText(a, b))
        return 0;
    // A case-sensitive comparison of the texts, its result clamped to -1, 0 or 1 like the numeric
    // cases.
    const int cmp = c.textAt(a).compare(c.textAt(b), Qt::CaseSensitive);
    return cmp < 0 ? -1 : (cmp > 0 ? 1 : 0);
}

// One numeric key: the row numbers themselves are sorted, reading the values through the
// raw column, so the only extra memory is the merge buffer of the row numbers.
template <typename T>
void sortByNumber(std::vector<int> &rows, const ColumnStore &c, bool descending, const T *v)
{
    // Nulls are set apart first, in their order: first ascending, last descending.
    auto valued = rows.end();
    std::vector<int> nulls;
    if (c.hasNulls()) {
        // Packs the valued rows to the front in place; the write position never passes the read
        // position.
        auto out = rows.begin();
        for (const int row : rows) {
            if (c.isNull(row))
                nulls.push_back(row);
            else
                *out++ = row;
        }
        valued = out;
    }
    if (descending)
        std::stable_sort(rows.begin(), valued, [v](int a, int b) { return v[b] < v[a]; });
    else
        std::stable_sort(rows.begin(), valued, [v](int a, int b) { return v[a] < v[b]; });
    if (nulls.empty())
        return;
    // Example: nulls {7, 2} and sorted values {5, 1}. Ascending shifts the values to the end and
    // gives 7 2 5 1; descending writes the nulls after the values and gives 5 1 7 2.
    if (!descending)
        std::move_backward(rows.begin(), valued, rows.end());
    std::copy(nulls.begin(), nulls.end(), descending ? valued : rows.begin());
}

} // namespace

int compareRows(const std::vector<ColumnStore> &columns, const std::vector<SortKey> &keys,
                qsizetype a, qsizetype b)
{
    for (const SortKey &key : keys) {
        const int cmp = compareColumn(columns[size_t(key.column)], a, b);
        if (cmp != 0)
            return key.descending ? -cmp : cmp;
    }
    return 0;
}

void sortRows(std::vector<int> &rows, const std::vector<ColumnStore> &columns,
              const std::vector<SortKey> &keys)
{
    if (keys.empty() || rows.size() < 2)
        return;
    if (keys.size() == 1) {
        const ColumnStore &c = columns[size_t(keys.front().column)];
        const bool desc = keys.front().descending;
        if (c.kind() == StorageKind::Real) {
            sortByNumber(rows, c, desc, c.reals());
            return;
        }
        if (c.kind() == StorageKind::Integer) {
            sortByNumber(rows, c, desc, c.ints());
            return;
        }
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [&](int a, int b) { return compareRows(columns, keys, a, b) < 0; });
}

} // namespace kvl::detail
