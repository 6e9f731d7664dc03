/*
 * Builds the about box without image files. aboutPicture paints a 480×300 pixmap in code, the
 * constructor lays the system name over it and centres the frameless dialog, and each show clips
 * the window to an ellipse. A mouse release on the picture, caught by the event filter, closes it.
 */
#include "U_about.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QRegion>
#include <QScreen>

namespace kvl {

namespace {

constexpr int PictureWidth = 480;
constexpr int PictureHeight = 300;

// The sky is a radial gradient centred at (240, 105) with a radius of 336 pixels, light in the
// middle and dark at the edge.
QPixmap aboutPicture()
{
    QPixmap pm(PictureWidth, PictureHeight);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient sky(PictureWidth / 2.0, PictureHeight * 0.35, PictureWidth * 0.7);
    sky.setColorAt(0, QColor(0x5b, 0x9b, 0xe6));
    sky.setColorAt(1, QColor(0x10, 0x3a, 0x7a));
    p.fillRect(pm.rect(), sky);
    // A running track across the lower part of the picture.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xc2, 0x4a, 0x2c));
    // The track's centre lies 15 pixels below the bottom edge (y = 315), with radii 297.6 × 126,
    // so only its upper arch, from y = 189 down, is visible.
    p.drawEllipse(QPointF(PictureWidth / 2.0, PictureHeight * 1.05), PictureWidth * 0.62,
                  PictureHeight * 0.42);
    p.setPen(QPen(QColor(255, 255, 255, 200), 2));
    p.setBrush(Qt::NoBrush);
    // Each lane line shrinks both radii by 4% of the picture size: widths 278.4 down to 220.8,
    // heights 114 down to 78.
    for (int lane = 0; lane < 4; ++lane)
        p.drawEllipse(QPointF(PictureWidth / 2.0, PictureHeight * 1.05),
                      PictureWidth * (0.58 - lane * 0.04), PictureHeight * (0.38 - lane * 0.04));
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    f.setPixelSize(22);
    p.setFont(f);
    p.setPen(QColor(255, 255, 255, 230));
    // The 40-pixel text band starts at y = 160, just below the name label's band of 80–150.
    p.drawText(QRect(0, PictureHeight / 2 + 10, PictureWidth, 40), Qt::AlignCenter,
               QStringLiteral("运动会报名与成绩管理系统"));
    return pm;
}

} // namespace

TF_about::TF_about(QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), Image1(new QLabel(this)),
      L_sysname(new QLabel(QStringLiteral("Korvel"), this))
{
    setObjectName(QStringLiteral("F_about"));
    setFixedSize(PictureWidth, PictureHeight);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(aboutPicture());
    Image1->setScaledContents(true);
    // The label fills the dialog exactly because the dialog's fixed size equals the picture's
    // size.
    Image1->setGeometry(rect());
    Image1->installEventFilter(this);
    L_sysname->setObjectName(QStringLiteral("L_sysname"));
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    f.setPixelSize(44);
    f.setBold(true);
    L_sysname->setFont(f);
    L_sysname->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    L_sysname->setAlignment(Qt::AlignCenter);
    L_sysname->setGeometry(0, PictureHeight / 2 - 70, PictureWidth, 70);
    // Mouse events pass through the name label to Image1, so a click anywhere on the picture
    // reaches the event filter.
    L_sysname->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (const QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TF_about::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TF_about::FormShow()
{
    QCoreApplication::processEvents();
    // The mask is the ellipse inscribed in the 480×300 rectangle, so the corners of the picture
    // are cut away and are not part of the window.
    setMask(QRegion(rect(), QRegion::Ellipse));
    repaint();
}

bool TF_about::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
        Image1Click();
        // Returning true consumes the release, so the label does not also handle it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TF_about::Image1Click()
{
    close();
}

} // namespace kvl
