#pragma once

#include <QString>

// The statements of the team score tally, built from the current meet and category of the
// common services.
namespace teamtally {

// Kind 1 the tally group names; 5 table 1 with the first Text1 place and the first Text2 group
// columns; 9 a tally table (Text1 columns of table Text2) by group, total and FN_JF; 10 the
// detail rows of the table-3 row whose id is Text1; 16 the medal table (as 9) in its own order.
// Any other kind gives the empty text. A count or an id that is no whole number raises
// kvl::ConvertError instead of reaching the statement.
QString GetTallySql(int kind, const QString &Text1 = {}, const QString &Text2 = {},
                    const QString &Text3 = {});

} // namespace teamtally
