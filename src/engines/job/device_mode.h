// The device settings of a print job in the units the settings use (orientation 1 portrait / 2 landscape,
// paper code 256 for a user size in tenths of a millimetre, other codes as the Windows paper numbers), read
// from and written to the page layout and colour mode of a QPrinter.
#pragma once

class QPrinter;

struct DeviceMode {
    static constexpr int kPortrait = 1;
    static constexpr int kLandscape = 2;
    static constexpr int kUserPaper = 256;

    int orientation = kPortrait;
    int paperSize = 0;   // the paper's Windows number, kUserPaper for a size of its own
    int paperWidth = 0;  // tenths of a millimetre, of the paper held upright
    int paperLength = 0;
    bool color = true;
};

// Throws PrinterError ("Error retrieving DeviceMode") when the printer is not usable.
DeviceMode ReadDeviceMode(const QPrinter& printer);

// Each throws PrinterError when the printer does not take the value. A paper code that is not a known
// paper is taken as a user size of the given width and length.
void WriteOrientation(QPrinter& printer, int orientation);
void WritePaper(QPrinter& printer, int paperSize, int paperWidth, int paperLength);
void WriteColor(QPrinter& printer, bool color);
