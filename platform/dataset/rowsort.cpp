#include "rowsort.h"

#include <algorithm>
#include <array>
#include <cstring>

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

// Unsigned keys whose order is the numbers' order.
quint64 orderKey(double v)
{
    if (v == 0)
        v = 0.0; // -0 equals +0: one key, so storage order decides between them
    quint64 bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    constexpr quint64 sign = quint64(1) << 63;
    return (bits & sign) ? ~bits : bits | sign;
}

quint64 orderKey(qint64 v)
{
    return quint64(v) ^ (quint64(1) << 63);
}

struct KeyedRow
{
    quint64 key;
    int row;
};

// Least significant digit first: each pass is stable, so equal keys keep their input order.
// Passes whose digit is the same in every key (the high bits of close values) are skipped.
void radixSort(std::vector<KeyedRow> &keyed)
{
    constexpr int digitBits = 11;
    constexpr int buckets = 1 << digitBits;
    constexpr int passes = (64 + digitBits - 1) / digitBits;
    std::vector<std::array<quint32, buckets>> counts(passes);
    for (auto &c : counts)
        c.fill(0);
    for (const KeyedRow &k : keyed) {
        for (int p = 0; p < passes; ++p)
            ++counts[size_t(p)][(k.key >> (p * digitBits)) & (buckets - 1)];
    }
    std::vector<KeyedRow> scratch(keyed.size());
    for (int p = 0; p < passes; ++p) {
        auto &count = counts[size_t(p)];
        if (std::find(count.begin(), count.end(), quint32(keyed.size())) != count.end())
            continue;
        quint32 offset = 0;
        for (quint32 &c : count) {
            const quint32 n = c;
            c = offset;
            offset += n;
        }
        for (const KeyedRow &k : keyed)
            scratch[count[(k.key >> (p * digitBits)) & (buckets - 1)]++] = k;
        keyed.swap(scratch);
    }
}

// One numeric key: sort (key, row) pairs, close to sorting the bare column. Nulls go first
// ascending, last descending.
template <typename Get>
void sortByNumber(std::vector<int> &rows, const ColumnStore &c, bool descending, Get get)
{
    std::vector<KeyedRow> keyed;
    std::vector<int> nulls;
    keyed.reserve(rows.size());
    const bool anyNull = c.hasNulls();
    // Inverted keys sort descending while equal keys still keep their order.
    const quint64 flip = descending ? ~quint64(0) : 0;
    for (const int row : rows) {
        if (anyNull && c.isNull(row))
            nulls.push_back(row);
        else
            keyed.push_back({orderKey(get(row)) ^ flip, row});
    }
    if (keyed.size() < 256) {
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const KeyedRow &x, const KeyedRow &y) { return x.key < y.key; });
    } else {
        radixSort(keyed);
    }
    auto out = rows.begin();
    if (!descending)
        out = std::copy(nulls.begin(), nulls.end(), out);
    for (const KeyedRow &k : keyed)
        *out++ = k.row;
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
            sortByNumber(rows, c, desc, [v](int row) { return v[row]; });
            return;
        }
        if (c.kind() == StorageKind::Integer) {
            const qint64 *v = c.ints();
            sortByNumber(rows, c, desc, [v](int row) { return v[row]; });
            return;
        }
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [&](int a, int b) { return compareRows(columns, keys, a, b) < 0; });
}

} // namespace kvl::detail
