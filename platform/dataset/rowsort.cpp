#include "rowsort.h"

#include <algorithm>

namespace kvl::detail {

namespace {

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
    const int cmp = c.textAt(a).compare(c.textAt(b), Qt::CaseSensitive);
    return cmp < 0 ? -1 : (cmp > 0 ? 1 : 0);
}

// One numeric key: sort (value, position) pairs, which stays close to sorting the bare
// column. The position breaks ties, so an unstable sort (no merge buffer) keeps equal keys in
// their order. Values are never NaN (the field conversion refuses it), so the order is strict.
template <typename T, typename Get>
void sortByNumber(std::vector<int> &rows, const ColumnStore &c, bool descending, Get get)
{
    std::vector<std::pair<T, int>> keyed;
    std::vector<int> nulls;
    keyed.reserve(rows.size());
    const bool anyNull = c.hasNulls();
    for (size_t i = 0; i < rows.size(); ++i) {
        const int row = rows[i];
        if (anyNull && c.isNull(row))
            nulls.push_back(row);
        else
            keyed.emplace_back(get(row), int(i));
    }
    if (descending) {
        std::sort(keyed.begin(), keyed.end(), [](const auto &x, const auto &y) {
            return y.first < x.first || (!(x.first < y.first) && x.second < y.second);
        });
    } else {
        std::sort(keyed.begin(), keyed.end());
    }
    // Positions index the input order: map them back before overwriting it.
    for (auto &k : keyed)
        k.second = rows[size_t(k.second)];
    auto out = rows.begin();
    if (!descending)
        out = std::copy(nulls.begin(), nulls.end(), out);
    for (const auto &k : keyed)
        *out++ = k.second;
    if (descending)
        std::copy(nulls.begin(), nulls.end(), out);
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
            const double *v = c.reals();
            sortByNumber<double>(rows, c, desc, [v](int row) { return v[row]; });
            return;
        }
        if (c.kind() == StorageKind::Integer) {
            const qint64 *v = c.ints();
            sortByNumber<qint64>(rows, c, desc, [v](int row) { return v[row]; });
            return;
        }
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [&](int a, int b) { return compareRows(columns, keys, a, b) < 0; });
}

} // namespace kvl::detail
