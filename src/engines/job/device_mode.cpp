/*
 * Translates between a QPrinter's page layout and the plain numbers of DeviceMode. Reading fills
 * the whole structure at once, while each setting is written on its own, so a caller can change
 * one and leave the others.
 */
#include "engines/job/device_mode.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <cmath>

#include "engines/job/printer_error.h"

DeviceMode ReadDeviceMode(const QPrinter& printer) {
    if (!printer.isValid()) {
        throw PrinterError("Error retrieving DeviceMode");
    }
    const QPageLayout layout = printer.pageLayout();
    const QPageSize page = layout.pageSize();
    const QSizeF millimetres = page.size(QPageSize::Millimeter);
    DeviceMode mode;
    mode.orientation =
        layout.orientation() == QPageLayout::Landscape ? DeviceMode::kLandscape : DeviceMode::kPortrait;
    mode.paperSize = page.windowsId();
    if (mode.paperSize == 0) {
        mode.paperSize = DeviceMode::kUserPaper;  // a printer's own paper without a Windows number
    }
    // Tenths of a millimetre as whole numbers: A4, 210 x 297 mm, gives 2100 and 2970.
    mode.paperWidth = static_cast<int>(std::lround(millimetres.width() * 10));
    mode.paperLength = static_cast<int>(std::lround(millimetres.height() * 10));
    mode.color = printer.colorMode() == QPrinter::Color;
    return mode;
}

// Any value other than kLandscape asks for portrait. The layout is read back, so a call that
// reports success but leaves the old orientation also counts as a failure.
void WriteOrientation(QPrinter& printer, int orientation) {
    const auto wanted =
        orientation == DeviceMode::kLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    if (!printer.setPageOrientation(wanted) || printer.pageLayout().orientation() != wanted) {
        throw PrinterError("Error setting the orientation");
    }
}

void WritePaper(QPrinter& printer, int paperSize, int paperWidth, int paperLength) {
    QPageSize page;
    const QPageSize::PageSizeId id = QPageSize::id(paperSize);
    // A known paper code wins and the width and length are ignored. kUserPaper or an unknown code
    // needs both above zero: 1000 and 1500 make a page of 100 x 150 mm.
    if (paperSize != DeviceMode::kUserPaper && id != QPageSize::Custom) {
        page = QPageSize(id);
    } else {
        if (paperWidth <= 0 || paperLength <= 0) {
            throw PrinterError("Invalid paper size");
        }
        // ExactMatch: a size a few tenths of a millimetre off a standard paper must not turn into it.
        page = QPageSize(QSizeF(paperWidth / 10.0, paperLength / 10.0), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    }
    if (!printer.setPageSize(page)) {
        throw PrinterError("The printer does not take this paper size");
    }
}

void WriteColor(QPrinter& printer, bool color) {
    printer.setColorMode(color ? QPrinter::Color : QPrinter::GrayScale);
}
