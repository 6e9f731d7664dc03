#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace kvl {

// A button picture drawn from one character on a rounded, shaded tile, so the ribbon needs no
// image files.
QIcon glyphIcon(const QString &glyph, const QColor &color);

} // namespace kvl
