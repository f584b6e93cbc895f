/*
 * Works out by plain arithmetic, with no state, where text goes on a page and how much it is
 * scaled.
 */
#include "engines/text/text_layout.h"

#include <algorithm>
#include <cmath>

int TwipsToPixels(int twips, int dpi) {
    // At 600 dpi, 720 twips give 720 * 600 / 1440 = 300 pixels; the product is a double, so it
    // cannot overflow an int.
    return static_cast<int>(std::lround(static_cast<double>(twips) * dpi / 1440.0));
}

TextLayout LayOutTextPage(int paperWidth, int paperHeight, const PixelRect& printable, int dpiX, int dpiY,
                          const PageMargins& margins, int resizing) {
    const int printableRight = printable.x + printable.width;
    const int printableBottom = printable.y + printable.height;
    // Text area edges in paper coordinates, kept inside what the printer can reach.
    const int left = std::max(TwipsToPixels(margins.left, dpiX), printable.x);
    const int top = std::max(TwipsToPixels(margins.top, dpiY), printable.y);
    const int right = std::min(paperWidth - TwipsToPixels(margins.right, dpiX), printableRight);
    const int bottom = std::min(paperHeight - TwipsToPixels(margins.bottom, dpiY), printableBottom);

    TextLayout layout;
    // Rebased from the paper's corner to the printable area's.
    layout.area.x = left - printable.x;
    layout.area.y = top - printable.y;
    layout.area.width = std::max(1, right - left);
    layout.area.height = std::max(1, bottom - top);
    // Stays above zero, since TextPages divides by it.
    layout.scale = (resizing < 1 ? 100 : resizing) / 100.0;
    return layout;
}
