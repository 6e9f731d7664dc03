/*
 * Builds a table definition page. tableDefinitionPage first checks text widths and counts the
 * variable columns. It then assembles the definition block with the row count and usage-map
 * pointers, one 25-byte block per column from appendColumnBlock, and then each name. Only after
 * measuring the whole block does it write the block's length and the page header. Column numbers,
 * variable indexes and fixed offsets are given out in schema order, the same order in which
 * encodeRow writes values.
 */
#include "jettabledef.h"

#include "jetbytes.h"
#include "jeterror.h"
#include "jettext.h"

namespace kvl::jet {

namespace {

constexpr std::uint32_t StructureTag = 1625;
constexpr std::uint16_t GeneralSortOrder = 0x409;
constexpr std::uint8_t FlagFixed = 0x01;
constexpr std::uint8_t FlagUpdatable = 0x02;
constexpr std::uint8_t ExtFlagCompressedText = 0x01;

void appendColumnBlock(QByteArray &out, const Column &column, int number, int varIndex,
                       int fixedOffset)
{
    const bool fixed = isFixed(column.type);
    const bool text = column.type == ColumnType::Text || column.type == ColumnType::Memo;
    append8(out, std::uint8_t(column.type));
    append32(out, StructureTag);
    append16(out, std::uint16_t(number));
    // Variable columns carry their index among the variable columns; fixed ones carry 0.
    append16(out, std::uint16_t(fixed ? 0 : varIndex));
    append16(out, std::uint16_t(number)); // column id
    append16(out, text ? GeneralSortOrder : 0);
    append16(out, 0);
    append8(out, fixed ? FlagFixed | FlagUpdatable : FlagUpdatable);
    append8(out, text ? ExtFlagCompressedText : 0);
    append32(out, 0);
    // Fixed offsets count from after the row's two-byte column count. For example, Long, Int, Text
    // gives offsets 0 and 4, and the text gets variable index 0.
    append16(out, std::uint16_t(fixed ? fixedOffset : 0));
    // A text column's length is in bytes of plain UCS-2, so 255 characters give 510; memos give 0.
    const int length = fixed                             ? fixedLength(column.type)
                       : column.type == ColumnType::Text ? 2 * column.maxChars
                                                         : 0;
    append16(out, std::uint16_t(length));
}

} // namespace

QByteArray tableDefinitionPage(const Table &table, bool systemTable, std::uint32_t rowCount,
                               UsageMaps maps)
{
    int varCount = 0;
    for (const Column &c : table.columns) {
        if (!isFixed(c.type))
            ++varCount;
        // Text widths outside 1 to 255 are refused here, before any bytes are built.
        if (c.type == ColumnType::Text && (c.maxChars < 1 || c.maxChars > MaxTextChars))
            throw JetError(QStringLiteral("%1.%2: a text column holds 1 to %3 characters")
                               .arg(table.name, c.name)
                               .arg(MaxTextChars));
    }

    QByteArray def;   // from the definition block on
    // The length is known only once every column block and name is appended, so put32 patches it
    // below.
    append32(def, 0); // length, filled in below
    append32(def, StructureTag);
    append32(def, rowCount);
    append32(def, 0); // next autonumber
    append8(def, 0);  // no autonumbering
    def.append(QByteArray(3, '\0'));
    append32(def, 0);
    def.append(QByteArray(8, '\0'));
    append8(def, systemTable ? 0x53 : 0x4E);
    append16(def, std::uint16_t(table.columns.size())); // max columns
    append16(def, std::uint16_t(varCount));
    append16(def, std::uint16_t(table.columns.size()));
    append32(def, 0); // logical indexes
    append32(def, 0); // index entries
    append32(def, maps.used);
    append32(def, maps.free);

    int varIndex = 0;
    int fixedOffset = 0;
    for (qsizetype i = 0; i < table.columns.size(); ++i) {
        const Column &c = table.columns[i];
        appendColumnBlock(def, c, int(i), varIndex, fixedOffset);
        if (isFixed(c.type))
            fixedOffset += fixedLength(c.type);
        else
            ++varIndex;
    }
    for (const Column &c : table.columns) {
        const QByteArray name = encodeName(c.name);
        append16(def, std::uint16_t(name.size()));
        def.append(name);
    }
    append16(def, 0xFFFF); // no per-column usage maps follow

    constexpr int HeaderBytes = 8;
    // The 8-byte page header plus the block must fit in 4096 bytes, because the continuation page
    // is always written as none.
    if (HeaderBytes + def.size() > PageSize)
        throw JetError(
            QStringLiteral("%1: the table definition does not fit one page").arg(table.name));
    put32(def, 0, std::uint32_t(def.size()));

    QByteArray page(PageSize, '\0');
    page[0] = 0x02;
    page[1] = 0x01;
    put16(page, 2, std::uint16_t(PageSize - HeaderBytes - def.size() - 8));
    put32(page, 4, 0); // no continuation page
    page.replace(HeaderBytes, def.size(), def);
    return page;
}

} // namespace kvl::jet
