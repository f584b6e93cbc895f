#include "engines/job/engine_warm_up.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include "core/file_sha256.h"
#include "engines/job/printer.h"
#include "engines/job/printer_setup.h"
#include "settings/file_types.h"
#include "settings/settings_ll.h"

namespace {

// Qt's PDF engine, and the font database it opens for the first text, set up by a page drawn into memory.
void DrawScratchPage(const QImage& image) {
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    QPdfWriter writer(&pdf);
    QPainter painter;
    if (painter.begin(&writer)) {
        painter.drawImage(QRectF(0, 0, 100, 100), image);
        painter.drawText(QPointF(10, 120), QStringLiteral("Kelvane"));
        painter.end();
    }
}

// Qt loads an image format's reader (JPEG's is a plug-in) when the first such image is read.
void ReadScratchImages(const QImage& image) {
    for (const char* format : {"PNG", "JPEG"}) {
        QBuffer encoded;
        encoded.open(QIODevice::WriteOnly);
        if (image.save(&encoded, format)) {
            QImage decoded;
            decoded.loadFromData(encoded.data(), format);
        }
    }
}

}  // namespace

std::optional<std::string> FirstPrinterInUse(SettingsLL& settings) {
    settings.Rewind();
    while (auto* setting = static_cast<SettingsLLEntry*>(settings.Next())) {
        for (const FileType& type : AllFileTypes()) {
            const std::string printer = setting->GetField(type.printer);
            if (printer != "NONE") {
                return printer;
            }
        }
    }
    return std::nullopt;
}

void WarmUpEngines(const std::optional<std::string>& printerSetting) {
    try {
        PrepareSha256();
        if (printerSetting) {
            const PrinterChoice choice = ChoosePrinter(*printerSetting);
            if (choice.readiness == PrinterReadiness::Ready) {
                const ChosenForJob chosen(choice);
                Printer::Instance();
            }
        }
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::white);
        DrawScratchPage(image);
        ReadScratchImages(image);
    } catch (...) {
        // Left to the first job.
    }
}
