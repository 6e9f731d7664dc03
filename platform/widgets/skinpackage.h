#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kvl {

// The name under which the skin the user chose is loaded, and which every skin controller and
// styled control is given.
inline const QString UserSkinName = QStringLiteral("UserSkin");

// The skin package Skin/AllSkins.skinres: a JSON document of named Qt style sheets and the
// order in which the skin list offers them,
//   {"order": ["Blue", ...], "skins": {"Blue": {"styleSheet": "..."}, ...}}
// (a skin may also be given as the style sheet text itself).
class SkinPackage final
{
public:
    struct Skin
    {
        QString name;
        QString styleSheet;
    };

    // nullopt when the file is missing, unreadable or not such a document; `error` says why.
    static std::optional<SkinPackage> read(const QString &path, QString *error = nullptr);
    static std::optional<SkinPackage> parse(const QByteArray &json, QString *error = nullptr);

    QStringList names() const;
    bool contains(const QString &name) const;
    std::optional<QString> styleSheet(const QString &name) const; // exact name

    // The user-skin slot of the process: loads the skin `name` of the package at `path` into
    // it. False, and the slot unchanged, when the package cannot be read or lacks the name.
    static bool loadUserSkin(const QString &path, const QString &name);
    static QString userSkinStyleSheet(); // empty until a skin was loaded
    static QString userSkinSource();     // the name the loaded skin has in its package

private:
    QList<Skin> m_skins;
};

} // namespace kvl
