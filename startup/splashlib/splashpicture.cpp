/*
 * Paints the splash picture in three layers, back to front, all sized as fractions of the target
 * rectangle. The layers are a sky gradient with a glow at the upper right, an oval track with six
 * lane lines around a grass infield, and the system name with a shadow above a subtitle.
 */
#include "splashpicture.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace kvl::splash {
namespace {

void drawSky(QPainter &p, const QRectF &r)
{
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0.0, QColor(0x0b, 0x2e, 0x6b));
    sky.setColorAt(0.55, QColor(0x1f, 0x6f, 0xc4));
    sky.setColorAt(1.0, QColor(0x9c, 0xd3, 0xf2));
    p.fillRect(r, sky);
    // The glow fades from alpha 200 at its centre, 0.82 across and 0.18 down, to nothing at a
    // quarter of the width.
    QRadialGradient glow(r.width() * 0.82, r.height() * 0.18, r.width() * 0.25);
    glow.setColorAt(0.0, QColor(255, 240, 200, 200));
    glow.setColorAt(1.0, QColor(255, 240, 200, 0));
    p.fillRect(r, glow);
}

// Lanes of an oval track seen from above, in perspective (flattened ellipses).
void drawTrack(QPainter &p, const QRectF &r)
{
    const QRectF field(r.width() * 0.08, r.height() * 0.58, r.width() * 0.84, r.height() * 0.36);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xc4, 0x4f, 0x2c));
    p.drawRoundedRect(field, field.height() / 2, field.height() / 2);
    const int lanes = 6;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 210), 1.2));
    for (int i = 0; i < lanes; ++i) {
        // Insets grow from 4 in steps of height / 15.6, and the horizontal inset is 1.6 times the
        // vertical to flatten the ovals. At 500 x 363 the field is 130.68 high, so lane 0 sits 4
        // in and lane 5 about 45.9 in.
        const qreal inset = 4 + i * field.height() / (2.6 * lanes);
        const QRectF lane = field.adjusted(inset * 1.6, inset, -inset * 1.6, -inset);
        p.drawRoundedRect(lane, lane.height() / 2, lane.height() / 2);
    }
    // One step past the last lane, about 54.3 at 500 x 363, so the grass lies inside every lane
    // line.
    const qreal inner = 4 + lanes * field.height() / (2.6 * lanes);
    const QRectF grass = field.adjusted(inner * 1.6, inner, -inner * 1.6, -inner);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3c, 0x9a, 0x48));
    p.drawRoundedRect(grass, grass.height() / 2, grass.height() / 2);
}

void drawTitle(QPainter &p, const QRectF &r)
{
    QFont latin(QStringLiteral("WenQuanYi Micro Hei"));
    latin.setPixelSize(qRound(r.height() * 0.15));
    latin.setBold(true);
    p.setFont(latin);
    const QRectF titleBox(0, r.height() * 0.12, r.width(), r.height() * 0.2);
    p.setPen(QColor(0, 0, 0, 90));
    // Drawn first, 2 pixels down and right in translucent black, so the white title over it shows
    // a shadow.
    p.drawText(titleBox.translated(2, 2), Qt::AlignCenter, QStringLiteral("Korvelia"));
    p.setPen(Qt::white);
    p.drawText(titleBox, Qt::AlignCenter, QStringLiteral("Korvelia"));

    QFont sub(QStringLiteral("WenQuanYi Micro Hei"));
    sub.setPixelSize(qRound(r.height() * 0.06));
    p.setFont(sub);
    p.drawText(QRectF(0, r.height() * 0.33, r.width(), r.height() * 0.1), Qt::AlignCenter,
               QStringLiteral("运动会报名与成绩管理系统"));
}

} // namespace

QPixmap splashPicture(const QSize &size)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), QSizeF(size));
    drawSky(p, r);
    drawTrack(p, r);
    drawTitle(p, r);
    return pixmap;
}

} // namespace kvl::splash
