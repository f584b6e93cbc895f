// The reader's model of a rich-text document: paragraphs of runs of equally formatted UTF-8 text, with the
// fonts and colours resolved, and the page geometry the document asks for. Everything a printer needs,
// nothing of the file's syntax.
#pragma once

#include <string>
#include <vector>

struct RtfColour {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const RtfColour&) const = default;
};

struct RtfRun {
    std::string text;  // UTF-8; U+2028 is a line break within the paragraph, '\t' a tab
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int fontSize = 24;       // half-points
    std::string fontName;    // empty when the font table does not name the run's font
    bool hasColour = false;  // false: the automatic (black) colour
    RtfColour colour;

    bool SameFormat(const RtfRun& other) const {
        return bold == other.bold && italic == other.italic && underline == other.underline &&
               fontSize == other.fontSize && fontName == other.fontName && hasColour == other.hasColour &&
               colour == other.colour;
    }
};

enum class RtfAlignment { kLeft, kCentre, kRight, kJustify };

struct RtfParagraph {
    RtfAlignment alignment = RtfAlignment::kLeft;
    std::vector<RtfRun> runs;
};

// Sizes in twips (1/1440 inch); the defaults are those a document without the keywords has.
struct RtfDocument {
    std::vector<RtfParagraph> paragraphs;
    int marginLeft = 1800;
    int marginRight = 1800;
    int marginTop = 1440;
    int marginBottom = 1440;
    int paperWidth = 12240;
    int paperHeight = 15840;
};
