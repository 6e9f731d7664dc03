#pragma once

#include <QString>

namespace kvl::chat {

// The length of KVL_MesUser.FC_Group (db/schema.sql): the longest group a presence row holds.
inline constexpr int GroupLength = 100;

// The statements of the chat room; every text goes through the quoting helper.
QString portQuery();
QString groupsQuery();
QString usersQuery(const QString &group); // the group's users and those without a group
QString insertPresence(qint64 id, const QString &group, const QString &name, const QString &address,
                       quint16 port);

} // namespace kvl::chat
