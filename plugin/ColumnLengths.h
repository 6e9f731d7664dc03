#pragma once

#include <QString>

#include <span>

class QLineEdit;

namespace kvl {
class GridView;
}

namespace kvl::plugin {

// The text columns of the tables the forms edit, each with the characters it holds, as
// db/schema.sql declares them. Editors take no more than their column holds, so a save never
// fails on a text that is too long.
struct ColumnLength
{
    const char *table;
    const char *column;
    int length;
};

std::span<const ColumnLength> columnLengths();

// The characters `table`.`column` holds; 0 when it is no text column listed here.
int columnLength(const QString &table, const QString &column);

// `edit` takes no more characters than `table`.`column` holds.
void limitToColumn(QLineEdit *edit, const QString &table, const QString &column);

// Every column of `view` whose field is a text column of `table` takes no more than it holds.
void limitToColumns(kvl::GridView *view, const QString &table);

} // namespace kvl::plugin
