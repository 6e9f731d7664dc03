#pragma once

#include <QString>

// The program's own .ini file: one place for its section, keys and defaults.
namespace kvl::programini {

inline const QString Section = QStringLiteral("功能模块");
inline const QString SkinKey = QStringLiteral("当前颜色");
inline const QString RecentKey = QStringLiteral("最近使用");
inline const QString DefaultSkin = QStringLiteral("Blue");

} // namespace kvl::programini
