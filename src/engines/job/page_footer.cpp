#include "engines/job/page_footer.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

void DrawFilenameFooter(QPainter& canvas, QPaintDevice& device, const std::string& text, int pageHeight) {
    QFont font("Arial");
    font.setPointSize(8);
    font.setBold(false);
    font.setItalic(false);
    canvas.setFont(font);
    canvas.setPen(Qt::black);
    const QFontMetrics metrics(font, &device);
    // The height of "W" is the font's whole line height, as a text-height query reports it.
    const int top = pageHeight - metrics.height() - 10;
    canvas.drawText(10, top + metrics.ascent(), QString::fromStdString(text));
}
