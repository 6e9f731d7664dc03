/*
 * Keeps the table of keys the system reads, each with its scrambling kind and tool option, and
 * turns settings into XTCS rows. parseSetting splits text into a setting, scrambleKind looks a key
 * up in the table, and storeRows passes values through ComIF StrToMStr or copies raw ones
 * unchanged.
 */
#include "storesettings.h"

#include "CommonInterface.h"

#include <stdexcept>

namespace kvl {

const QList<StoreKey> &storeKeys()
{
    // Built once on first call; its order fixes the tool's option order and the indexes main
    // relies on.
    static const QList<StoreKey> keys{
        {u"库参数服务器", 1, "server", "MySQL server"},
        {u"库参数用户名", 1, "user", "MySQL user name"},
        {u"库参数用户密码", 2, "password", "MySQL password"},
        {u"库参数数据库名", 1, "database", "MySQL database"},
        {u"库参数端口", 1, "port", "MySQL port"},
        {u"库参数单位ID", 2, "unit-id", "organisation id"},
    };
    return keys;
}

// Exact, case-sensitive match against each table key.
std::optional<int> scrambleKind(const QString &key)
{
    for (const StoreKey &k : storeKeys())
        if (key == QString::fromUtf16(k.key))
            return k.kind;
    return std::nullopt;
}

std::optional<StoreSetting> parseSetting(const QString &text, bool scramble)
{
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    // -1 (no '=') and 0 (empty key) are rejected; "k=a=b" gives key "k" and value "a=b".
    if (eq <= 0)
        return std::nullopt;
    return StoreSetting{text.left(eq), text.mid(eq + 1), scramble};
}

QList<std::pair<QString, QString>> storeRows(ComIF &com, const QList<StoreSetting> &settings)
{
    QList<std::pair<QString, QString>> rows;
    for (const StoreSetting &s : settings) {
        // Raw rows skip the table lookup, so any key may be stored raw.
        if (!s.scramble) {
            rows.append({s.key, s.value});
            continue;
        }
        const auto kind = scrambleKind(s.key);
        if (!kind)
            throw std::invalid_argument(
                QStringLiteral("\"%1\" is not a setting the system reads; store it with --raw")
                    .arg(s.key)
                    .toStdString());
        const char16_t *scrambled =
            com.StrToMStr(reinterpret_cast<const char16_t *>(s.value.utf16()), *kind);
        // A null result becomes an empty value rather than an error.
        rows.append({s.key, scrambled ? QString::fromUtf16(scrambled) : QString()});
    }
    return rows;
}

} // namespace kvl
