/*
 * Draws the logo on a 64 by 64 grid that is scaled to the wanted size. The shapes are painted from
 * back to front, so each one covers part of what lies behind it: folder back, sheet, folder front,
 * badge.
 */
#include "ui/kelvane_logo.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

QPixmap KelvaneLogo(int size) {
    QPixmap pixmap(size, size);
    // A new pixmap's contents are undefined until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Everything after this is in grid units, pen widths and font size included: at size 32 a pen
    // of 2 draws one pixel wide.
    painter.scale(size / 64.0, size / 64.0);

    // The folder: a tab and a body in two blues.
    QPainterPath back;
    back.moveTo(4, 18);
    back.lineTo(4, 54);
    back.lineTo(52, 54);
    back.lineTo(52, 20);
    back.lineTo(26, 20);
    back.lineTo(22, 14);
    back.lineTo(8, 14);
    back.closeSubpath();
    painter.setPen(QPen(QColor(20, 60, 120), 1.5));
    painter.setBrush(QColor(60, 120, 200));
    painter.drawPath(back);

    // The sheet rising out of it, with printed lines.
    painter.setBrush(Qt::white);
    painter.setPen(QPen(QColor(70, 70, 70), 1.2));
    painter.drawRect(QRectF(20, 6, 28, 34));
    painter.setPen(QPen(QColor(40, 40, 40), 2));
    // Lines at y = 13, 19, 25 and 31; the folder front, starting at 28, covers the last.
    for (int y = 13; y <= 31; y += 6) {
        painter.drawLine(QPointF(24, y), QPointF(44, y));
    }

    QLinearGradient front(0, 26, 0, 58);
    front.setColorAt(0, QColor(110, 170, 240));
    front.setColorAt(1, QColor(40, 95, 175));
    painter.setBrush(front);
    painter.setPen(QPen(QColor(20, 60, 120), 1.5));
    QPainterPath body;
    body.moveTo(2, 28);
    body.lineTo(54, 28);
    body.lineTo(50, 56);
    body.lineTo(6, 56);
    body.closeSubpath();
    painter.drawPath(body);

    // A round badge with a "K".
    painter.setBrush(QColor(230, 120, 30));
    painter.setPen(QPen(Qt::white, 2));
    painter.drawEllipse(QPointF(50, 48), 12, 12);
    QFont font("Liberation Sans");
    font.setPixelSize(15);
    font.setBold(true);
    painter.setFont(font);
    // The rectangle has its centre at (50, 48), the same as the badge.
    painter.drawText(QRectF(38, 36, 24, 24), Qt::AlignCenter, "K");
    return pixmap;
}
