/*
 * Paints twelve rounded spokes around the widget's centre, each one fainter than the one before
 * it, while a timer moves the brightest spoke on so the ring seems to turn.
 */
#include "WaitPicture.h"

#include <QPainter>

namespace meetdocs {

WaitPicture::WaitPicture(QWidget *parent) : QWidget(parent)
{
    setFixedSize(36, 36);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // There are twelve frames, one per spoke; a hidden picture skips painting.
        m_frame = (m_frame + 1) % 12;
        if (isVisible())
            update();
    });
}

void WaitPicture::start(int speed)
{
    m_timer.start(speed);
}

void WaitPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    for (int i = 0; i < 12; ++i) {
        QColor c = palette().color(QPalette::Highlight);
        // Example: with m_frame 3, spoke 3 gets alpha 1/12 and spoke 2 gets 12/12, so spoke 2 is
        // fully opaque.
        c.setAlphaF(float(((i - m_frame + 12) % 12) + 1) / 12.0f);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.save();
        p.rotate(i * 30.0);
        p.drawRoundedRect(QRectF(-2, -16, 4, 9), 2, 2);
        p.restore();
    }
}

} // namespace meetdocs
