#pragma once

#include <QString>

class QWidget;

namespace kvl {

// The look every styled control takes: the skin name (kept as the "skinName" property, which the
// skins' style sheets select on) and the font size in points (0 keeps the designed size).
void applyLook(QWidget *widget, const QString &skinName, int pointSize);

} // namespace kvl
