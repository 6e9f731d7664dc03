#pragma once

#include <QString>

namespace kvl {
class MySqlConnection;
}

// Results of one meet and category: levels, units, events, groups and `results` result rows
// with Chinese names, written in multi-row INSERTs. False when a statement fails.
bool writeResults(kvl::MySqlConnection &db, int results);

// The results listing of the results query: every result of the meet and category with its
// group, level, unit and event, one row per result, ordered by round, group and value.
QString resultsQuery();

// A plain table of 20 columns (ids, whole numbers, decimals, dates, date-times and texts, some
// NULL) with `rows` rows, made afresh. False when a statement fails.
bool writeWideTable(kvl::MySqlConnection &db, int rows);

// Every column and row of that table, as a plain SELECT *.
QString wideQuery();
