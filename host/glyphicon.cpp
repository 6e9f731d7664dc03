/*
 * Draws ribbon icons in code. tile paints one character in white on a rounded tile shaded from
 * lighter to darker versions of the given colour. glyphIcon gathers tiles at four sizes into one
 * icon, so Qt can pick the size nearest to each use.
 */
#include "glyphicon.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kvl {

namespace {

QPixmap tile(const QString &glyph, const QColor &color, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The half-pixel inset centres the one-pixel outline on the pixel grid so it is not blurred.
    const QRectF r(0.5, 0.5, size - 1.0, size - 1.0);
    QLinearGradient shade(r.topLeft(), r.bottomLeft());
    shade.setColorAt(0, color.lighter(145));
    shade.setColorAt(0.5, color);
    shade.setColorAt(1, color.darker(125));
    QPainterPath path;
    path.addRoundedRect(r, size / 5.0, size / 5.0);
    p.fillPath(path, shade);
    p.setPen(QPen(color.darker(150), 1));
    p.drawPath(path);
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    // The glyph is five eighths of the tile in pixels: 10 at size 16 and 30 at size 48.
    f.setPixelSize(size * 5 / 8);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, glyph);
    return pm;
}

} // namespace

QIcon glyphIcon(const QString &glyph, const QColor &color)
{
    QIcon icon;
    for (int size : {16, 24, 32, 48})
        icon.addPixmap(tile(glyph, color, size));
    return icon;
}

} // namespace kvl
