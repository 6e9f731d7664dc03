/*
 * Splash window: a frameless splash-screen widget of fixed size whose one label shows the drawn
 * picture. It is centred on the primary screen's free area when built and clipped to rounded
 * corners on each show.
 */
#include "U_logo.h"

#include "splashpicture.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QShowEvent>

namespace kvl::splash {

TF_logo::TF_logo(QWidget *owner)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint), m_image1(new QLabel(this))
{
    setObjectName(QStringLiteral("F_logo"));
    setWindowTitle(QStringLiteral("闪现窗口"));
    setFixedSize(ClientWidth, ClientHeight);
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setGeometry(rect());
    m_image1->setAlignment(Qt::AlignCenter);
    m_image1->setScaledContents(true);
    m_image1->setPixmap(splashPicture(size()));
    // Without a primary screen the window keeps its default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TF_logo::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TF_logo::FormShow()
{
    QPainterPath outline;
    // CornerEllipse is a diameter, so the corner radius is 15 pixels.
    outline.addRoundedRect(QRectF(rect()), CornerEllipse / 2.0, CornerEllipse / 2.0);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
    repaint();
}

} // namespace kvl::splash
