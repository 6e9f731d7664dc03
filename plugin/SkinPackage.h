#pragma once

#include <QString>

#include <optional>

namespace kvl::plugin {

// The skin package file name inside the skin folder.
inline constexpr char16_t SkinPackageName[] = u"AllSkins.skinres";
// The name under which the loaded skin is registered and which styled controls are given.
inline constexpr char16_t UserSkinName[] = u"UserSkin";

// Reads the style sheet of the skin `name` from the package file (a JSON object of named
// skins, at the top or under "skins"). nullopt when the package has no such skin; a file that
// cannot be opened or read raises std::runtime_error naming it.
std::optional<QString> readSkin(const QString &packagePath, const QString &name);

// The library's user skin slot: the style sheet last loaded as "UserSkin".
const QString &userSkin();
void setUserSkin(const QString &styleSheet);

} // namespace kvl::plugin
