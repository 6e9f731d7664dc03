/*
 * Reads a skin package from JSON into an ordered list of name and style sheet pairs, and keeps one
 * process-wide slot for the user skin. read() opens the file and hands its bytes to parse().
 * loadUserSkin() goes through read() and styleSheet() and fills the slot, which
 * userSkinStyleSheet() and userSkinSource() report.
 */
#include "skinpackage.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kvl {

namespace {

struct UserSkinSlot
{
    QString source;
    QString styleSheet;
};

UserSkinSlot &userSlot()
{
    // A function-local static, made on first use and shared by every caller in the process.
    static UserSkinSlot slot;
    return slot;
}

} // namespace

std::optional<SkinPackage> SkinPackage::read(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return parse(file.readAll(), error);
}

std::optional<SkinPackage> SkinPackage::parse(const QByteArray &json, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    const QJsonValue skins = doc.object().value(QStringLiteral("skins"));
    // A document that parses but has no object named "skins" gets the "no skins" message rather
    // than a parse error.
    if (doc.isNull() || !skins.isObject()) {
        if (error)
            *error =
                doc.isNull() ? parseError.errorString() : QStringLiteral("no skins in the package");
        return std::nullopt;
    }
    const QJsonObject byName = skins.toObject();
    // The offered order: "order" first, then any other skin by name.
    QStringList names;
    for (const QJsonValue &v : doc.object().value(QStringLiteral("order")).toArray()) {
        // Names in "order" that are no skins, or repeated, are skipped: order ["Blue", "Gone",
        // "Blue"] with skins Red, Blue and Amber gives Blue, Amber, Red.
        if (byName.contains(v.toString()) && !names.contains(v.toString()))
            names.append(v.toString());
    }
    for (const QString &name : byName.keys()) {
        if (!names.contains(name))
            names.append(name);
    }
    SkinPackage package;
    for (const QString &name : names) {
        const QJsonValue skin = byName.value(name);
        // A value that is neither a string nor an object with a styleSheet string gives an empty
        // sheet, and the skin is still listed.
        const QString sheet = skin.isString()
                                  ? skin.toString()
                                  : skin.toObject().value(QStringLiteral("styleSheet")).toString();
        if (!name.isEmpty())
            package.m_skins.append({name, sheet});
    }
    return package;
}

QStringList SkinPackage::names() const
{
    QStringList list;
    for (const Skin &s : m_skins)
        list.append(s.name);
    return list;
}

bool SkinPackage::contains(const QString &name) const
{
    return styleSheet(name).has_value();
}

std::optional<QString> SkinPackage::styleSheet(const QString &name) const
{
    for (const Skin &s : m_skins) {
        if (s.name == name)
            return s.styleSheet;
    }
    return std::nullopt;
}

bool SkinPackage::loadUserSkin(const QString &path, const QString &name)
{
    // The read error is dropped here; the caller learns only false.
    const std::optional<SkinPackage> package = read(path);
    if (!package)
        return false;
    const std::optional<QString> sheet = package->styleSheet(name);
    if (!sheet)
        return false;
    userSlot() = {name, *sheet};
    return true;
}

QString SkinPackage::userSkinStyleSheet()
{
    return userSlot().styleSheet;
}

QString SkinPackage::userSkinSource()
{
    return userSlot().source;
}

} // namespace kvl
