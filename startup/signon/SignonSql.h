#pragma once

#include <QString>

namespace kvl::signon {

// The participating units offered at sign-on (kind 1): the units of the current meet whose
// flag matches the current category, one per name, by unit number. It selects what the dialog
// shows and writes, never the passwords. Any other kind gives the empty text.
QString GetUnitListSql(int kind);

// One row whose FN_OK is 1 when `password` equals the stored password of unit `unitId`
// exactly (case and blanks count), 0 otherwise. The server compares; the stored password never
// comes to the station.
QString GetPasswordCheckSql(qint64 unitId, const QString &password);

} // namespace kvl::signon
