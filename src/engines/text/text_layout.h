// Where the text of a word-processing document goes on a printed page: margins in twips (1/1440 inch)
// measured from the paper's edges, turned into a text area in device pixels of the printable area, and the
// per-cent resizing that scales the laid-out text when it is printed.
#pragma once

struct PageMargins {
    int top = 0;  // twips
    int left = 0;
    int right = 0;
    int bottom = 0;
};

// The fixed margins of plain-text documents.
inline constexpr PageMargins kPlainTextMargins{500, 450, 450, 500};

// A rectangle in device pixels.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct TextLayout {
    PixelRect area;      // the text area, relative to the top-left corner of the printable area
    double scale = 1.0;  // device pixels drawn per pixel of the laid-out document
};

// `printable` is the printable area within a paper of paperWidth x paperHeight pixels. A margin narrower
// than the printer's own unprintable border gives way to that border. The text area keeps at least one
// pixel each way. Resizing is in per cent; a value below 1 counts as 100.
TextLayout LayOutTextPage(int paperWidth, int paperHeight, const PixelRect& printable, int dpiX, int dpiY,
                          const PageMargins& margins, int resizing);

// Twips to device pixels at `dpi`, rounded to the nearest pixel.
int TwipsToPixels(int twips, int dpi);
