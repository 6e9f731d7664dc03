/*
 * Paints a welcome picture scaled to the widget's current rect on every paint event. It draws a
 * vertical sky gradient, then three filled concentric ellipses with five lane lines, centred just
 * below the bottom edge. Above them go the title given at construction and a fixed subtitle.
 */
#include "welcomepicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace kvl {

WelcomePicture::WelcomePicture(const QString &title, QWidget *parent)
    : QWidget(parent), m_title(title)
{
    setObjectName(QStringLiteral("welcomePicture"));
}

void WelcomePicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0, QColor(0xe8, 0xf1, 0xfb));
    sky.setColorAt(1, QColor(0xa9, 0xc8, 0xee));
    p.fillRect(r, sky);
    // A stadium track, drawn in perspective over the lower half.
    const QPointF centre(r.center().x(), r.bottom() + r.height() * 0.05);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3f, 0x8f, 0x4a));
    // The centre sits 5% of the height below the bottom edge, so only the upper half of each
    // ellipse shows, and the outer one reaches 45% of the height up.
    p.drawEllipse(centre, r.width() * 0.62, r.height() * 0.5);
    p.setBrush(QColor(0xc8, 0x55, 0x35));
    p.drawEllipse(centre, r.width() * 0.55, r.height() * 0.43);
    p.setBrush(QColor(0x4c, 0xa0, 0x58));
    p.drawEllipse(centre, r.width() * 0.38, r.height() * 0.27);
    p.setPen(QPen(QColor(255, 255, 255, 190), 1.5));
    p.setBrush(Qt::NoBrush);
    for (int lane = 1; lane < 6; ++lane) {
        // k runs from 1/6 to 5/6, so every lane line falls between the track's outer radii (0.55,
        // 0.43) and the inner green (0.38, 0.27). At k = 5/6 the factors are about 0.408 and
        // 0.297.
        const double k = lane / 6.0;
        p.drawEllipse(centre, r.width() * (0.55 - 0.17 * k), r.height() * (0.43 - 0.16 * k));
    }
    QFont title(QStringLiteral("WenQuanYi Micro Hei"));
    // The title is a twelfth of the widget's height but never under 18 px. The subtitle takes half
    // of that, never under 12 px.
    title.setPixelSize(qMax(18, static_cast<int>(r.height() / 12)));
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(0x15, 0x42, 0x8b));
    p.drawText(QRectF(r.left(), r.top() + r.height() * 0.12, r.width(), r.height() * 0.2),
               Qt::AlignCenter, m_title);
    QFont sub = title;
    sub.setPixelSize(qMax(12, title.pixelSize() / 2));
    sub.setBold(false);
    p.setFont(sub);
    p.drawText(QRectF(r.left(), r.top() + r.height() * 0.3, r.width(), r.height() * 0.1),
               Qt::AlignCenter, QStringLiteral("Korvelia 运动会报名与成绩管理系统"));
}

} // namespace kvl
