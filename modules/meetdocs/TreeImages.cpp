/*
 * Draws each tree image with QPainter on a transparent 32 by 32 pixmap, so the images do not
 * depend on any icon theme or skin. A file is a sheet with a folded corner and three text lines, a
 * closed folder is a tabbed body, and an open folder adds a lighter front flap.
 */
#include "TreeImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace meetdocs {

QIcon treeImage(TreeImageKind kind)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // This brown pen outlines both folder kinds; the file branch replaces it with its own pen.
    p.setPen(QPen(QColor(0x8a, 0x6a, 0x1c), 1.5));
    if (kind == TreeImageKind::File) {
        QPainterPath sheet;
        sheet.moveTo(7, 3);
        sheet.lineTo(19, 3);
        sheet.lineTo(26, 10);
        sheet.lineTo(26, 29);
        sheet.lineTo(7, 29);
        sheet.closeSubpath();
        p.setPen(QPen(QColor(0x4a, 0x5a, 0x78), 1.5));
        p.setBrush(Qt::white);
        p.drawPath(sheet);
        p.drawLine(QPointF(19, 3), QPointF(19, 10));
        p.drawLine(QPointF(19, 10), QPointF(26, 10));
        // Draws three text lines, at y 15, 20 and 25.
        for (int y = 15; y <= 25; y += 5)
            p.drawLine(QPointF(11, y), QPointF(22, y));
    } else {
        p.setBrush(QColor(0xe8, 0xb8, 0x4a));
        // The tab is drawn first, so the folder body starting at y 9 covers its lower half.
        p.drawRoundedRect(QRectF(3, 6, 12, 6), 2, 2);
        p.drawRoundedRect(QRectF(3, 9, 26, 18), 2, 2);
        if (kind == TreeImageKind::OpenFolder) {
            QPainterPath flap;
            flap.moveTo(3, 27);
            flap.lineTo(9, 15);
            flap.lineTo(31, 15);
            flap.lineTo(27, 27);
            flap.closeSubpath();
            p.setBrush(QColor(0xf6, 0xd4, 0x7a));
            p.drawPath(flap);
        }
    }
    p.end();
    return QIcon(pixmap);
}

} // namespace meetdocs
