#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace kvl {

class ComIF;

// The rows the system reads from the store, with the scrambling kind of each value.
struct StoreKey
{
    const char16_t *key;
    int kind;
    const char *option; // the tool's option for it
    const char *meaning;
};

const QList<StoreKey> &storeKeys();
std::optional<int> scrambleKind(const QString &key); // nullopt for a key the system never reads

// One row to write: its value scrambled with the key's kind, or stored as given.
struct StoreSetting
{
    QString key;
    QString value;
    bool scramble = true;
};

// "KEY=VALUE" (the first "=" splits); nullopt when there is no "=" or the key is empty.
std::optional<StoreSetting> parseSetting(const QString &text, bool scramble);

// The rows as they go into XTCS: every scrambled value through ComIF StrToMStr with the kind of
// its key. Raises std::invalid_argument naming a key outside the table that is to be scrambled.
QList<std::pair<QString, QString>> storeRows(ComIF &com, const QList<StoreSetting> &settings);

} // namespace kvl
