#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>

namespace kvl::jet {

inline constexpr int PageSize = 4096;
inline constexpr int MaxTextChars = 255;

// The column types the writer can store. Memo texts are kept in the row, so a row with memos
// must still fit its page; Ole columns only ever hold NULL (the catalog has them).
enum class ColumnType : std::uint8_t
{
    Int = 0x03,      // 16 bits
    Long = 0x04,     // 32 bits
    DateTime = 0x08, // double, days since 1899-12-30
    Text = 0x0A,
    Ole = 0x0B,
    Memo = 0x0C
};

struct Column
{
    QString name;
    ColumnType type = ColumnType::Text;
    int maxChars = MaxTextChars; // Text only
};

// A table to write. A row holds one value per column; an invalid QVariant is NULL.
struct Table
{
    QString name;
    QList<Column> columns;
    QList<QVariantList> rows;
};

bool isFixed(ColumnType type);
int fixedLength(ColumnType type); // bytes in the row, 0 for variable columns

} // namespace kvl::jet
