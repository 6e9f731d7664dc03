/*
 * Encodes one table row in the Jet 4 row layout. encodeRow sizes the fixed area from the schema
 * and lets putFixed write Int, Long and DateTime values into it. It has variableBytes append Text
 * and Memo values after that area, then adds the offset trailer and the null mask. Any value that
 * cannot be stored goes through refuse, which throws JetError prefixed with the table and column,
 * so no partial row is returned.
 */
#include "jetrow.h"

#include "jetbytes.h"
#include "jeterror.h"
#include "jettext.h"

#include <QDateTime>

#include <cstring>

namespace kvl::jet {

namespace {

[[noreturn]] void refuse(const Table &table, const Column &column, const QString &why)
{
    throw JetError(QStringLiteral("%1.%2: %3").arg(table.name, column.name, why));
}

void putFixed(QByteArray &row, qsizetype at, const Table &table, const Column &column,
              const QVariant &value)
{
    bool ok = false;
    switch (column.type) {
    case ColumnType::Int: {
        // Accepts -32768 to 32767; put16 stores the two's complement, so -1 becomes FF FF.
        const int v = value.toInt(&ok);
        if (!ok || v < -32768 || v > 32767)
            refuse(table, column, QStringLiteral("not a 16-bit whole number"));
        put16(row, at, std::uint16_t(v));
        return;
    }
    case ColumnType::Long: {
        const qint64 v = value.toLongLong(&ok);
        if (!ok || v < INT32_MIN || v > INT32_MAX)
            refuse(table, column, QStringLiteral("not a 32-bit whole number"));
        put32(row, at, std::uint32_t(std::int32_t(v)));
        return;
    }
    case ColumnType::DateTime: {
        double days = 0;
        // A number that is not a QDateTime is taken as a day count as given. Otherwise the value
        // must convert to a valid QDateTime, which is measured in days from 1899-12-30.
        if (value.canConvert<double>() && value.typeId() != QMetaType::QDateTime) {
            days = value.toDouble(&ok);
        } else if (const QDateTime dt = value.toDateTime(); dt.isValid()) {
            const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
            days = double(epoch.msecsTo(dt)) / 86400000.0;
            ok = true;
        }
        if (!ok)
            refuse(table, column, QStringLiteral("not a date"));
        std::uint64_t bits = 0;
        static_assert(sizeof bits == sizeof days);
        std::memcpy(&bits, &days, sizeof bits);
        for (int i = 0; i < 8; ++i)
            row[at + i] = char((bits >> (8 * i)) & 0xFF);
        return;
    }
    // Only Int, Long and DateTime have a fixed length, so no other type reaches this switch.
    default:
        return;
    }
}

QString textValue(const Table &table, const Column &column, const QVariant &value)
{
    if (!value.canConvert<QString>())
        refuse(table, column, QStringLiteral("not a text"));
    return value.toString();
}

// A memo value kept in the row itself: its length with the in-row flag, two empty words (no
// long value page), then the text.
QByteArray inlineMemo(const QString &text)
{
    constexpr std::uint32_t InRow = 0x80000000u;
    constexpr int MaxCompressedChars = 1024;
    // Compression is tried only up to 1024 characters. For example, "abc" becomes FF FE 61 62 63
    // behind a length word of 0x80000005.
    const QByteArray bytes = encodeText(text, text.size() <= MaxCompressedChars);
    QByteArray out;
    append32(out, std::uint32_t(bytes.size()) | InRow);
    append32(out, 0);
    append32(out, 0);
    out.append(bytes);
    return out;
}

QByteArray variableBytes(const Table &table, const Column &column, const QVariant &value)
{
    switch (column.type) {
    case ColumnType::Text: {
        const QString text = textValue(table, column, value);
        if (text.size() > column.maxChars)
            refuse(table, column,
                   QStringLiteral("%1 characters, at most %2 fit")
                       .arg(text.size())
                       .arg(column.maxChars));
        return encodeText(text);
    }
    case ColumnType::Memo:
        return inlineMemo(textValue(table, column, value));
    // Ole columns take only NULL, so a present value there is refused.
    default:
        refuse(table, column, QStringLiteral("only NULL can be stored in this column"));
    }
}

} // namespace

QByteArray encodeRow(const Table &table, const QVariantList &values)
{
    const auto &columns = table.columns;
    if (values.size() != columns.size())
        throw JetError(QStringLiteral("%1: a row of %2 values for %3 columns")
                           .arg(table.name)
                           .arg(values.size())
                           .arg(columns.size()));

    int fixedBytes = 0;
    for (const Column &c : columns)
        fixedBytes += fixedLength(c.type);

    QByteArray row;
    append16(row, std::uint16_t(columns.size()));
    // The fixed area is zero-filled, so a NULL fixed column still takes its bytes and stays zero.
    row.append(QByteArray(fixedBytes, '\0'));

    QByteArray nullMask((columns.size() + 7) / 8, '\0');
    QList<std::uint16_t> varOffsets;
    int fixedAt = 2;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const Column &column = columns[i];
        const QVariant &value = values[i];
        // A set mask bit marks a present value; an invalid or null QVariant leaves the bit clear.
        const bool present = value.isValid() && !value.isNull();
        if (present)
            nullMask[i / 8] = char(nullMask[i / 8] | (1 << (i % 8)));
        if (isFixed(column.type)) {
            if (present)
                putFixed(row, fixedAt, table, column, value);
            fixedAt += fixedLength(column.type);
        } else {
            // A NULL variable column still gets an offset, equal to the next one, so its length
            // reads as zero.
            varOffsets.append(std::uint16_t(row.size()));
            if (present)
                row.append(variableBytes(table, column, value));
        }
    }

    // Example with a Long 7 and a Text "ab": 02 00, then 07 00 00 00, then 61 00 62 00 at offset
    // 6, because compression would not be shorter. Then come end offset 10, offset 6, count 1 and
    // mask 03, for 17 bytes in all.
    if (!varOffsets.isEmpty()) {
        append16(row, std::uint16_t(row.size())); // end of the variable data
        for (qsizetype i = varOffsets.size() - 1; i >= 0; --i)
            append16(row, varOffsets[i]);
        append16(row, std::uint16_t(varOffsets.size()));
    }
    row.append(nullMask);

    // Rows are limited to 4080 bytes, so a row and its offset fit an empty data page beside the
    // header.
    if (row.size() > MaxRowBytes)
        throw JetError(QStringLiteral("%1: a row of %2 bytes, at most %3 fit a page")
                           .arg(table.name)
                           .arg(row.size())
                           .arg(MaxRowBytes));
    return row;
}

} // namespace kvl::jet
