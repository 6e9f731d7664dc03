// The table of column lengths against db/schema.sql: every listed column is a text column of
// that length, and every text column of the edited tables is listed.

#include "ColumnLengths.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

using Columns = QHash<QString, QHash<QString, int>>; // table -> text column -> length

// The VARCHAR columns of every table of the schema; generated columns are nobody's to type.
Columns schemaTextColumns()
{
    // KVL_SOURCE_DIR must point at the source tree. If the file cannot be opened the map is empty,
    // and SchemaIsRead fails on it rather than the other tests passing over nothing.
    QFile file(qEnvironmentVariable("KVL_SOURCE_DIR") + QStringLiteral("/db/schema.sql"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString sql = QString::fromUtf8(file.readAll());
    // The lazy body runs from the opening parenthesis to the first line that begins with ")
    // ENGINE". DotMatchesEverythingOption lets it cross line breaks, so each match is one whole
    // table.
    static const QRegularExpression table(
        QStringLiteral("CREATE TABLE IF NOT EXISTS (\\w+) \\((.*?)\\n\\) ENGINE"),
        QRegularExpression::DotMatchesEverythingOption);
    // With MultilineOption, ^ and $ match at each line, so every VARCHAR column line is one match.
    // Group 3 holds the rest of the line, where a generated column shows " AS (" and is skipped.
    static const QRegularExpression column(QStringLiteral("^\\s*(\\w+) VARCHAR\\((\\d+)\\)(.*)$"),
                                           QRegularExpression::MultilineOption);
    Columns out;
    for (auto t = table.globalMatch(sql); t.hasNext();) {
        const auto tm = t.next();
        // operator[] creates the entry even for a table with no VARCHAR columns, and the key is
        // lower-cased so lookups by lower-case table name find it.
        QHash<QString, int> &cols = out[tm.captured(1).toLower()];
        for (auto c = column.globalMatch(tm.captured(2)); c.hasNext();) {
            const auto cm = c.next();
            if (!cm.captured(3).contains(QStringLiteral(" AS (")))
                cols.insert(cm.captured(1), cm.captured(2).toInt());
        }
    }
    return out;
}

TEST(ColumnLengths, SchemaIsRead)
{
    const Columns schema = schemaTextColumns();
    ASSERT_TRUE(schema.contains(QStringLiteral("kvl_ydyb")));
    // A known column and length confirm that both patterns matched real text. The next line
    // confirms that a column the parser must leave out was in fact left out.
    EXPECT_EQ(schema.value(QStringLiteral("kvl_ttxmb")).value(QStringLiteral("FC_DBD_MC")), 100);
    EXPECT_FALSE(schema.value(QStringLiteral("kvl_ydyb")).contains(QStringLiteral("FC_YDY_HM")));
}

TEST(ColumnLengths, EveryListedColumnHasItsSchemaLength)
{
    const Columns schema = schemaTextColumns();
    // Forward direction: every listed column must exist as a text column of its table, with the
    // same length in the schema, in the list entry and in columnLength.
    for (const kvl::plugin::ColumnLength &c : kvl::plugin::columnLengths()) {
        const QString table = QLatin1String(c.table);
        const QString name = QLatin1String(c.column);
        ASSERT_TRUE(schema.value(table).contains(name))
            << c.table << "." << c.column << " is no text column of db/schema.sql";
        EXPECT_EQ(schema.value(table).value(name), c.length) << c.table << "." << c.column;
        EXPECT_EQ(kvl::plugin::columnLength(table, name), c.length);
    }
}

TEST(ColumnLengths, EveryTextColumnOfTheEditedTablesIsListed)
{
    const Columns schema = schemaTextColumns();
    QSet<QString> tables;
    for (const kvl::plugin::ColumnLength &c : kvl::plugin::columnLengths())
        tables.insert(QLatin1String(c.table));
    // The set of edited tables is pinned, so a table added to or removed from the list must also
    // change here.
    EXPECT_EQ(tables, (QSet<QString>{QStringLiteral("kvl_ydyb"), QStringLiteral("kvl_ydybsxmb"),
                                     QStringLiteral("kvl_ttxmb"), QStringLiteral("kvl_hwryb")}));
    // Reverse direction: every VARCHAR column of the edited tables must be known to columnLength
    // with its schema length. Otherwise a new schema column would go unchecked.
    for (const QString &table : tables)
        for (auto it = schema.value(table).cbegin(); it != schema.value(table).cend(); ++it)
            EXPECT_EQ(kvl::plugin::columnLength(table, it.key()), it.value())
                << qPrintable(table) << "." << qPrintable(it.key());
}

TEST(ColumnLengths, UnknownColumnsHaveNoLimit)
{
    // columnLength is expected to answer 0 for a column that is not listed or a table that is not
    // edited, and to ignore the case of the table name.
    EXPECT_EQ(kvl::plugin::columnLength(QStringLiteral("kvl_ydyb"), QStringLiteral("FN_ID")), 0);
    EXPECT_EQ(
        kvl::plugin::columnLength(QStringLiteral("kvl_csdwb"), QStringLiteral("FC_CSDW_NAME")), 0);
    // Modules name some tables in upper case; the server does not mind.
    EXPECT_EQ(kvl::plugin::columnLength(QStringLiteral("KVL_YDYB"), QStringLiteral("FC_YDY_BZ")),
              255);
}

} // namespace
