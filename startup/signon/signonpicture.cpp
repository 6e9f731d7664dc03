/*
 * Paints the sign-on decoration at any size, with every shape placed as a fraction of the width
 * and height: a blue gradient, three podium blocks, a green arc and a gold disc.
 */
#include "signonpicture.h"

#include <QLinearGradient>
#include <QPainter>

namespace kvl::signon {

QPixmap signonPicture(const QSize &size)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width();
    const qreal h = size.height();
    QLinearGradient back(0, 0, 0, h);
    back.setColorAt(0, QColor(0x1f, 0x6f, 0xc4));
    back.setColorAt(1, QColor(0xd8, 0xec, 0xfa));
    p.fillRect(pixmap.rect(), back);

    // Podium: second, first and third place.
    const struct
    {
        qreal x, height;
        QColor colour;
    } steps[] = {{0.08, 0.28, QColor(0xc0, 0xc0, 0xc8)},
                 {0.36, 0.40, QColor(0xe8, 0xb9, 0x2e)},
                 {0.64, 0.20, QColor(0xcd, 0x7f, 0x32)}};
    p.setPen(Qt::NoPen);
    for (const auto &step : steps) {
        p.setBrush(step.colour);
        // Blocks are 0.28 wide and share a bottom at 0.92 of the height; at 150 x 170, first place
        // is 42 x 68 at x 54 with its top at 88.4.
        p.drawRect(QRectF(w * step.x, h * (0.92 - step.height), w * 0.28, h * step.height));
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x3c, 0x9a, 0x48), w * 0.03, Qt::SolidLine, Qt::RoundCap));
    // Qt angles are sixteenths of a degree, so the arc runs from 200° through its lowest point at
    // 270° to 340°.
    p.drawArc(QRectF(w * 0.18, h * 0.08, w * 0.64, h * 0.5), 200 * 16, 140 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe8, 0xb9, 0x2e));
    p.drawEllipse(QPointF(w * 0.5, h * 0.26), w * 0.09, w * 0.09);
    return pixmap;
}

} // namespace kvl::signon
