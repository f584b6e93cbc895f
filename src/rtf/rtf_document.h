// The reader's model of a rich-text document: blocks (paragraphs of runs of equally formatted UTF-8 text,
// and tables whose cells hold blocks again), headers, footers, footnotes and pictures, with fonts, colours,
// lists and styles resolved, and the page geometry the document asks for. Everything a printer needs,
// nothing of the file's syntax. Lengths are twips (1/1440 inch) unless a field says otherwise.
#pragma once

#include <string>
#include <vector>

struct RtfColour {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const RtfColour&) const = default;
};

enum class RtfUnderline { kNone, kSingle, kDouble, kDotted, kDashed, kWave, kWords, kThick };
enum class RtfVertical { kBaseline, kSuperscript, kSubscript };
// Text whose value the printer knows better than the file: the page number and the page count.
enum class RtfField { kNone, kPageNumber, kPageCount };

struct RtfRun {
    std::string text;  // UTF-8; U+2028 is a line break within the paragraph, '\t' a tab
    bool bold = false;
    bool italic = false;
    RtfUnderline underline = RtfUnderline::kNone;
    bool strike = false;
    bool caps = false;
    bool smallCaps = false;
    RtfVertical vertical = RtfVertical::kBaseline;
    int raise = 0;           // half-points up (\up) or down (negative, \dn) from the baseline
    int fontSize = 24;       // half-points
    std::string fontName;    // empty when the font table does not name the run's font
    bool hasColour = false;  // false: the automatic (black) colour
    RtfColour colour;
    bool hasBackground = false;  // highlight or character shading
    RtfColour background;
    int scale = 100;  // horizontal scaling, per cent
    int spacing = 0;  // extra space between letters, twips (may be negative)
    RtfField field = RtfField::kNone;
    int picture = -1;       // >= 0: the run is that picture of RtfDocument::pictures, its text is empty
    bool listText = false;  // the writer's own rendering of a list label (\listtext, \pntext)

    bool SameFormat(const RtfRun& other) const {
        return bold == other.bold && italic == other.italic && underline == other.underline &&
               strike == other.strike && caps == other.caps && smallCaps == other.smallCaps &&
               vertical == other.vertical && raise == other.raise && fontSize == other.fontSize &&
               fontName == other.fontName && hasColour == other.hasColour && colour == other.colour &&
               hasBackground == other.hasBackground && background == other.background &&
               scale == other.scale && spacing == other.spacing && field == other.field && picture < 0 &&
               other.picture < 0 && listText == other.listText;
    }
};

enum class RtfAlignment { kLeft, kCentre, kRight, kJustify };

enum class RtfBorderStyle { kSingle, kDouble, kDotted, kDashed, kThick };

struct RtfBorder {
    int width = 0;  // twips; 0: no border
    RtfBorderStyle style = RtfBorderStyle::kSingle;
    bool hasColour = false;
    RtfColour colour;
    int space = 0;  // twips between the border and the text
};

enum class RtfTabKind { kLeft, kCentre, kRight, kDecimal };
enum class RtfTabLeader { kNone, kDots, kHyphens, kUnderline, kThick, kEquals, kMiddleDots };

struct RtfTab {
    int position = 0;  // from the left edge of the text area
    RtfTabKind kind = RtfTabKind::kLeft;
    RtfTabLeader leader = RtfTabLeader::kNone;
};

enum class RtfFrameSide { kNone, kLeft, kCentre, kRight };

// A positioned frame (\posx..., \absw, \absh): the paragraphs in it stand beside the text, which makes room
// for them. Only the horizontal placement is kept; the frame stands where the text reaches it.
struct RtfFrame {
    bool positioned = false;
    RtfFrameSide side = RtfFrameSide::kNone;  // kNone: at `x`
    int x = 0;                                // \posx, from the text area's left edge
    int width = 0;                            // \absw; 0: the width its text needs
    int height = 0;    // \absh: at least (positive) or exactly (negative); 0: its text's
    int distance = 0;  // \dxfrtext: room kept between the frame and the text
    bool operator==(const RtfFrame&) const = default;
};

struct RtfParagraph {
    RtfAlignment alignment = RtfAlignment::kLeft;
    int leftIndent = 0;
    int rightIndent = 0;
    int firstIndent = 0;  // of the first line, relative to leftIndent
    int spaceBefore = 0;
    int spaceAfter = 0;
    // \sl: 0 single; with lineMultiple a multiple of single in 240ths, else at least (positive) or
    // exactly (negative) that many twips.
    int lineSpacing = 0;
    bool lineMultiple = false;
    bool keepTogether = false;
    bool keepWithNext = false;
    bool pageBreakBefore = false;  // \pagebb, \page or a section starting on a new page
    bool rightToLeft = false;
    std::vector<RtfTab> tabs;
    RtfBorder borderTop, borderLeft, borderBottom, borderRight;
    bool hasShading = false;
    RtfColour shading;
    std::vector<RtfRun> runs;
    RtfRun mark;  // the paragraph mark's format, which sets the height of an empty paragraph; no text
    RtfFrame frame;
};

struct RtfBlock;

enum class RtfCellAlignment { kTop, kCentre, kBottom };

struct RtfCell {
    int rightEdge = 0;  // from the left edge of the text area, as \cellx puts it
    RtfBorder borderTop, borderLeft, borderBottom, borderRight;
    bool hasShading = false;
    RtfColour shading;
    bool mergeFirst = false;      // \clmgf: the first of horizontally merged cells
    bool merged = false;          // \clmrg: continues the cell on its left
    bool verticalFirst = false;   // \clvmgf
    bool verticalMerged = false;  // \clvmrg: continues the cell above
    RtfCellAlignment verticalAlignment = RtfCellAlignment::kTop;
    std::vector<RtfBlock> blocks;
};

struct RtfRow {
    std::vector<RtfCell> cells;
    int left = 0;  // \trleft: the row's left edge
    int gap = 0;   // \trgaph: half the space between the text of neighbouring cells
    RtfAlignment alignment = RtfAlignment::kLeft;
    bool header = false;  // repeated at the top of each page the table continues on
    int height = 0;       // \trrh: at least (positive) or exactly (negative)
};

struct RtfTable {
    std::vector<RtfRow> rows;
    bool pageBreakBefore = false;  // \page or a section starting on a new page just before the table
};

// A paragraph, or a table when `isTable`.
struct RtfBlock {
    bool isTable = false;
    RtfParagraph paragraph;
    RtfTable table;
};

enum class RtfPictureKind { kPng, kJpeg, kWmf, kEmf, kBitmap, kUnknown };

struct RtfPicture {
    RtfPictureKind kind = RtfPictureKind::kUnknown;
    std::string data;  // the file bytes; a device-independent bitmap without its BMP file header
    int width = 0;     // \picw: pixels for bitmaps, 1/100 mm for metafiles
    int height = 0;
    int goalWidth = 0;  // \picwgoal, twips; 0: none
    int goalHeight = 0;
    int scaleX = 100;  // per cent
    int scaleY = 100;
};

struct RtfFootnote {
    std::string mark;  // UTF-8, the mark the text shows
    std::vector<RtfBlock> blocks;
};

// Sizes in twips (1/1440 inch); the defaults are those a document without the keywords has.
struct RtfDocument {
    std::vector<RtfBlock> blocks;
    std::vector<RtfBlock> header;  // \header or \headerr
    std::vector<RtfBlock> headerFirst;
    std::vector<RtfBlock> headerLeft;
    std::vector<RtfBlock> footer;
    std::vector<RtfBlock> footerFirst;
    std::vector<RtfBlock> footerLeft;
    bool titlePage = false;  // \titlepg: the first page takes the first-page header and footer
    bool facingPages = false;
    int headerY = 720;  // from the top edge of the paper to the header's top
    int footerY = 720;  // from the bottom edge of the paper to the footer's bottom
    std::vector<RtfFootnote> footnotes;
    std::vector<RtfPicture> pictures;
    int defaultTab = 720;
    int marginLeft = 1800;
    int marginRight = 1800;
    int marginTop = 1440;
    int marginBottom = 1440;
    int paperWidth = 12240;
    int paperHeight = 15840;
    bool landscape = false;
};
