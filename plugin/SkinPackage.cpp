/*
 * Reads one skin's style sheet from a JSON skin package and holds the user skin's style sheet in
 * one shared function-local slot, which starts empty until setUserSkin fills it.
 */
#include "SkinPackage.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace kvl::plugin {
namespace {

QString &userSkinSlot()
{
    static QString slot;
    return slot;
}

[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

} // namespace

std::optional<QString> readSkin(const QString &packagePath, const QString &name)
{
    // Read-only and shared: the host may have the same package open.
    QFile file(packagePath);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Cannot open file \"%1\". %2").arg(packagePath, file.errorString()));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        fail(QStringLiteral("The skin package \"%1\" cannot be read: %2")
                 .arg(packagePath, error.errorString()));
    QJsonObject skins = doc.object();
    // A top-level "skins" object holds the named skins; without one the top-level object itself is
    // the map of names.
    if (skins.value(QStringLiteral("skins")).isObject())
        skins = skins.value(QStringLiteral("skins")).toObject();
    const QJsonValue skin = skins.value(name);
    // A skin is either its style sheet as a plain string or an object with a string "styleSheet";
    // any other value, or a name not present, gives nullopt.
    if (skin.isString())
        return skin.toString();
    if (skin.isObject() && skin.toObject().value(QStringLiteral("styleSheet")).isString())
        return skin.toObject().value(QStringLiteral("styleSheet")).toString();
    return std::nullopt;
}

const QString &userSkin()
{
    return userSkinSlot();
}

void setUserSkin(const QString &styleSheet)
{
    userSkinSlot() = styleSheet;
}

} // namespace kvl::plugin
