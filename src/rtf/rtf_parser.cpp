/*
 * A single pass over the tokens builds the whole document. Run feeds Handle, which keeps the stack
 * of group states and passes control words down a chain of methods until one takes the word; text
 * bytes are gathered, decoded by the font's code page and reach Character, which files them by the
 * current destination. A finished paragraph goes from the top Sink through PushParagraph and Place
 * into the sink's blocks or an open table cell. Fonts, colours and styles are looked up while text
 * is read, so their tables must come before the text that uses them.
 */
#include "rtf/rtf_parser.h"

#include <algorithm>
#include <array>
#include <climits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/hex_digit.h"
#include "rtf/code_page.h"
#include "rtf/rtf_tokenizer.h"

namespace {

// What the text and words of the current group mean. It is part of GroupState, so a nested group
// inherits it and the closing brace brings the outer one back.
enum class Destination {
    kText,
    kSkip,
    kFontTable,
    kColourTable,
    kStyleSheet,
    kListTable,
    kListOverrideTable,
    kLevelText,
    kPicture,
    kFieldInstruction,
};

// Character formatting as the group state holds it: colours and fonts by table index.
struct CharFormat {
    bool bold = false;
    bool italic = false;
    RtfUnderline underline = RtfUnderline::kNone;
    bool strike = false;
    bool caps = false;
    bool smallCaps = false;
    bool hidden = false;
    RtfVertical vertical = RtfVertical::kBaseline;
    int raise = 0;
    // Half-points: 24 is 12 points, the size \plain goes back to.
    int fontSize = 24;
    int font = -1;  // -1: the default font
    int colour = 0;
    int background = 0;  // \cb, \chcbpat; 0: none
    // Wins over `background` when both are set.
    int highlight = 0;   // \highlight; 0: none
    int scale = 100;
    int spacing = 0;
};

// Everything a group saves on '{' and restores on '}'. The paragraph format never holds runs.
struct GroupState {
    Destination destination = Destination::kText;
    CharFormat chars;
    RtfParagraph para;
    // PushParagraph opens or closes tables until the sink has this many open: 1 is a table in the
    // text, 2 a table in one of its cells.
    int tableLevel = 0;        // \intbl, \itapN
    int list = 0;              // \lsN; 0: not in a list
    int listLevel = 0;         // \ilvlN
    int skipAfterUnicode = 1;  // \ucN
    RtfField field = RtfField::kNone;
    // Copied into each run, so that ApplyList can tell the writer's label from real text and drop
    // it.
    bool listText = false;
    bool nestProps = false;  // inside \nesttableprops: row definitions are the nested table's
    bool upr = false;        // inside \upr: only its \ud part is text
};

// FinishSink picks the document's member by this; the body's blocks are taken by Run itself.
enum class SinkKind {
    kBody,
    kHeader,
    kHeaderFirst,
    kHeaderLeft,
    kFooter,
    kFooterFirst,
    kFooterLeft,
    kFootnote
};

// A table being read at one nesting level: its finished rows, the finished cells of the row being read
// and the blocks of the cell being read.
struct OpenTable {
    // Blocks move from `cell` to `cells` when a cell ends, and from there into a row of `table`
    // when the row ends.
    RtfTable table;
    std::vector<RtfCell> cells;
    std::vector<RtfBlock> cell;
};

// Where text goes: the body, a header or footer, a footnote. Each but the body ends with its group.
struct Sink {
    SinkKind kind = SinkKind::kBody;
    // CloseGroup compares this with the stack's size before it pops; equal means that the brace
    // closes the sink's own group.
    std::size_t depth = 0;  // the group stack's size inside the group that opened the sink
    std::vector<RtfBlock> blocks;
    std::vector<RtfRun> runs;  // of the paragraph being read
    // With a paragraph mark that is hidden too, this lets EndParagraph drop the paragraph instead
    // of leaving an empty line.
    bool hiddenSeen = false;   // the paragraph being read had hidden text
    // Outermost first: the first entry is level 1, and new blocks go to the last one's cell.
    std::vector<OpenTable> tables;
    // The number given when the footnote opened; \chftn inside the note repeats it.
    std::string footnoteMark;
    std::optional<RtfParagraph> closingFormat;  // the body's format when its outermost group closed
};

// A row definition as \trowd ... \cellx give it, with the cell being defined and the row's borders
// that stand in for cells without borders of their own.
struct RowDefinition {
    RtfRow row;
    // Gathers the \cl words until \cellx adds it to the row and starts an empty one.
    RtfCell cell;
    RtfBorder top, left, bottom, right, inside, between;  // \trbrdrt l b r v h
};

// The side that the next \brdr words change. RTF names the side first and gives style, width and
// colour after it, so the choice is remembered in border_ until another word replaces or clears
// it.
enum class BorderTarget {
    kNone,
    kParaTop,
    kParaLeft,
    kParaBottom,
    kParaRight,
    kParaBox,
    kCellTop,
    kCellLeft,
    kCellBottom,
    kCellRight,
    kRowTop,
    kRowLeft,
    kRowBottom,
    kRowRight,
    kRowInside,
    kRowBetween,
};

// A font table entry. Its code page decides how text bytes written in this font are decoded.
struct FontEntry {
    std::string name;
    int codePage = 0;  // 0: the document's
};

struct ListLevel {
    int format = 0;  // \levelnfc
    // The first number of the level, taken while its counter is still 0.
    int start = 1;
    int follow = 0;       // 0 tab, 1 space, 2 nothing
    std::u32string text;  // \leveltext: its length, then the text with level placeholders \'00..\'08
    int leftIndent = 0;
    int firstIndent = 0;
    // Tells a level that gives indents from one that gives none, whose paragraphs keep their own.
    bool hasIndent = false;
};

// Levels in file order, at most nine; a paragraph's \ilvl is the index.
struct ListDefinition {
    std::vector<ListLevel> levels;
};

// Both formats as they stood at the end of the style's entry; \s copies them whole.
struct Style {
    CharFormat chars;
    RtfParagraph para;
};

// Groups nested deeper than this are not pushed one by one; they only count, and take their parent's
// state back when they close.
constexpr std::size_t kMaxDepth = 4096;
// \itap is clamped to this, so that a large number cannot make Place open that many tables.
constexpr int kMaxTableLevel = 16;
// The body and up to seven headers, footers or notes open inside one another; a further one is
// skipped.
constexpr std::size_t kMaxSinks = 8;
constexpr std::size_t kMaxPictureBytes = 64u << 20;  // all pictures of a document together
constexpr std::size_t kMaxTableEntries = 4096;       // fonts, colours, styles, lists

// Destinations the model has no room for; their groups are passed over whole.
bool IsSkippedDestination(const std::string& word) {
    // ControlWord also skips an unlisted word that follows \* at the start of a group, so a word
    // has to be listed here when it can come without the star.
    static const char* const kWords[] = {
        "info",
        "fonttbl_panose",
        "revtbl",
        "rsidtbl",
        "generator",
        "themedata",
        "colorschememapping",
        "latentstyles",
        "datastore",
        "xmlnstbl",
        "annotation",
        "bkmkstart",
        "bkmkend",
        "nonshppict",
        "filetbl",
        "pgdsctbl",
        "mmathPr",
        "listname",
        "levelnumbers",
        "nonesttables",
        "xe",
        "tc",
        "atnid",
        "atnauthor",
        "falt",
        "panose",
        "objdata",
        "objclass",
        "pn",
        "pnseclvl",
    };
    // Whole words are compared, case included, since RTF control words are case-sensitive.
    return std::any_of(std::begin(kWords), std::end(kWords), [&](const char* w) { return word == w; });
}

// Appends a code point as one to four bytes; the limits are where 7, 11 and 16 bits are used up.
// U+2022 takes the three-byte branch and becomes E2 80 A2.
void AppendUtf8(std::string& out, char32_t c) {
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
        c = 0xFFFD;  // lone surrogates have no UTF-8 form
    }
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Takes the largest numeral that still fits until nothing is left; with the subtractive pairs in
// the table, 14 gives x and then iv. The clamp makes 0 and negative numbers i, and stops at 3999,
// the most these numerals can write.
std::string Roman(int n, bool upper) {
    static const std::pair<int, const char*> kNumerals[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"},
    };
    std::string out;
    n = std::clamp(n, 1, 3999);
    for (const auto& [value, text] : kNumerals) {
        while (n >= value) {
            out += text;
            n -= value;
        }
    }
    if (upper) {
        // ASCII lower and upper case are 32 apart, and the table holds lower-case letters only.
        std::transform(out.begin(), out.end(), out.begin(), [](char c) { return static_cast<char>(c - 32); });
    }
    return out;
}

std::string Letters(int n, bool upper) {
    // a..z, then aa..zz, as word processors count on.
    n = std::clamp(n, 1, 26 * 50);
    // For 27 the letter is 'a' + 26 % 26, an a, and the count is 26 / 26 + 1 = 2, which gives aa.
    // The clamp above keeps a label to 50 letters.
    const char letter = static_cast<char>((upper ? 'A' : 'a') + (n - 1) % 26);
    return std::string(static_cast<std::size_t>((n - 1) / 26 + 1), letter);
}

// Writes a counter in the style of its \levelnfc code. Codes 23 and 255 have no number and give an
// empty text; a code without a case prints plain digits, so that such a list still counts.
std::string FormatNumber(int value, int format) {
    switch (format) {
        case 1:
            return Roman(value, true);
        case 2:
            return Roman(value, false);
        case 3:
            return Letters(value, true);
        case 4:
            return Letters(value, false);
        case 22:
            return (value < 10 ? "0" : "") + std::to_string(value);
        case 23:
        case 255:
            return {};
        default:
            return std::to_string(value);
    }
}

// Symbol-font bullets that list tables give as private-use code points, as the shapes they show.
char32_t BulletOf(char32_t c) {
    switch (c) {
        case 0xF0B7:
        case 0xF06C:
            return 0x2022;
        case 0xF0A7:
        case 0xF06E:
            return 0x25AA;
        case 0xF0D8:
            return 0x27A2;
        case 0xF076:
            return 0x2756;
        case 0xF0FC:
            return 0x2713;
        case 0xF0A8:
            return 0x25A1;
        default:
            // Other code points of a symbol font's private range become a plain bullet; ordinary
            // characters pass unchanged.
            return c >= 0xF020 && c <= 0xF0FF ? 0x2022 : c;
    }
}

// Looks only at the first word of a field instruction, in upper case, and ends it at a blank or at
// the backslash of a switch: "page \* MERGEFORMAT" gives PAGE. For a field that gives kNone, the
// result stored in the file is printed as ordinary text.
RtfField FieldOf(const std::string& instruction) {
    std::size_t start = instruction.find_first_not_of(' ');
    if (start == std::string::npos) {
        return RtfField::kNone;
    }
    std::string word;
    for (std::size_t i = start; i < instruction.size() && instruction[i] != ' ' && instruction[i] != '\\';
         ++i) {
        word.push_back(static_cast<char>(instruction[i] >= 'a' && instruction[i] <= 'z' ? instruction[i] - 32
                                                                                        : instruction[i]));
    }
    if (word == "PAGE") {
        return RtfField::kPageNumber;
    }
    if (word == "NUMPAGES" || word == "SECTIONPAGES") {
        return RtfField::kPageCount;
    }
    return RtfField::kNone;
}

// Holds all reading state of one document and serves for one Run, which moves the result out.
// state_ belongs to the innermost group and stack_ to the ones around it. The body sink stays at
// the front of sinks_ for the whole run, so front() and back() need no test for emptiness.
class Parser {
  public:
    explicit Parser(std::string_view bytes) : tokens_(bytes) {
        stack_.reserve(64);
        sinks_.emplace_back();
    }

    RtfDocument Run() {
        for (RtfToken token = tokens_.Next(); token.kind != RtfToken::Kind::kEnd; token = tokens_.Next()) {
            Handle(token);
        }
        // Text at the very end has no token after it that would flush it, and it must be in place
        // before the sinks are closed.
        FlushBytes();
        // A header or footnote whose closing brace is missing still delivers the blocks it has
        // finished.
        while (sinks_.size() > 1) {
            FinishSink();
        }
        Sink& body = sinks_.front();
        if (!body.runs.empty()) {
            // Past the last group: the format is the one the text was written with.
            PushParagraph(body.closingFormat ? *body.closingFormat : state_.para, state_.tableLevel);
        }
        // After the last paragraph, because that one may itself belong to a cell of an open table.
        CloseTables(body, 0);
        document_.blocks = std::move(body.blocks);
        return std::move(document_);
    }

  private:
    // Sends one token on. A token that is not a text byte ends the run of bytes, which is flushed
    // first, while the font and destination the bytes were written under still hold.
    void Handle(const RtfToken& token) {
        const bool byte = token.kind == RtfToken::Kind::kText || token.kind == RtfToken::Kind::kHexByte;
        if (!byte) {
            FlushBytes();
        }
        switch (token.kind) {
            case RtfToken::Kind::kGroupStart:
                unicodeSkip_ = 0;
                afterStar_ = false;
                if (stack_.size() < kMaxDepth) {
                    // The new group goes on with its parent's state; only a copy is put aside for
                    // the closing brace.
                    stack_.push_back(state_);
                } else {
                    ++overflow_;
                }
                // Tells ControlWord that the next word is the first in its group; \* leaves it
                // set.
                groupJustOpened_ = true;
                return;
            case RtfToken::Kind::kGroupEnd:
                unicodeSkip_ = 0;
                afterStar_ = false;
                groupJustOpened_ = false;
                CloseGroup();
                return;
            case RtfToken::Kind::kControlWord:
                // A whole control word counts as one skipped item, just as a single byte does.
                if (SkippingForUnicode()) {
                    return;
                }
                ControlWord(token);
                break;
            case RtfToken::Kind::kControlSymbol:
                if (SkippingForUnicode()) {
                    return;
                }
                ControlSymbol(token.symbol);
                if (token.symbol == '*') {
                    return;  // \* and the word after it are one destination mark
                }
                break;
            case RtfToken::Kind::kHexByte:
            case RtfToken::Kind::kText:
                if (SkippingForUnicode()) {
                    return;
                }
                Byte(token.byte, token.kind == RtfToken::Kind::kHexByte);
                break;
            case RtfToken::Kind::kEnd:
                return;
        }
        // Reached after words, bytes and symbols other than \*: what comes next is no longer at
        // the start of the group.
        groupJustOpened_ = false;
    }

    bool SkippingForUnicode() {
        if (unicodeSkip_ > 0) {
            --unicodeSkip_;
            return true;
        }
        return false;
    }

    // Bytes of text wait until the run of them ends, so that a double-byte character is decoded whole.
    void Byte(std::uint8_t byte, bool escaped) {
        switch (state_.destination) {
            case Destination::kSkip:
                return;
            case Destination::kPicture:
                // Picture data is written as plain hex digits, so a byte from a \' escape is not
                // part of it.
                if (!escaped) {
                    PictureHex(byte);
                }
                return;
            default:
                break;
        }
        const int page = CurrentCodePage();
        // One Decode call works with a single code page, so bytes of two pages must not share the
        // buffer.
        if (!pendingBytes_.empty() && page != pendingPage_) {
            FlushBytes();
        }
        pendingPage_ = page;
        pendingBytes_.push_back(static_cast<char>(byte));
    }

    void FlushBytes() {
        if (pendingBytes_.empty()) {
            return;
        }
        // The buffer is emptied before its characters are handled; the clear is needed because a
        // moved-from string has no guaranteed content.
        const std::string bytes = std::move(pendingBytes_);
        pendingBytes_.clear();
        for (const char32_t c : decoder_.Decode(pendingPage_, bytes)) {
            Character(c);
        }
    }

    // The page of the font the bytes are written in. Inside the font table that is the entry being
    // defined, so that a font's name is decoded by its own character set; in text it is the run's
    // font or, without \f, the default one.
    int CurrentCodePage() const {
        if (state_.destination == Destination::kFontTable) {
            const auto font = fonts_.find(tableFont_);
            if (font != fonts_.end() && font->second.codePage != 0) {
                return font->second.codePage;
            }
            return codePage_;
        }
        const auto font = fonts_.find(state_.chars.font < 0 ? defaultFont_ : state_.chars.font);
        if (font != fonts_.end() && font->second.codePage != 0) {
            return font->second.codePage;
        }
        return codePage_;
    }

    // Ends a group in two halves around the pop: what needs the inner format, such as a last
    // paragraph, is done before it, and what belongs to the surrounding text, such as a finished
    // picture, after it.
    void CloseGroup() {
        // Keeps a font whose name was not ended by a semicolon.
        if (state_.destination == Destination::kFontTable && !fontName_.empty()) {
            FinishFontName();
        }
        // Such a group was not pushed, so a pop here would take the state that belongs to one of
        // its parents.
        if (overflow_ > 0) {
            --overflow_;
            return;
        }
        if (stack_.empty()) {
            return;  // an unbalanced brace
        }
        Sink& sink = sinks_.back();
        // A sink opened with three groups on the stack has depth 3. Groups inside it raise the
        // size above that, so the size is 3 again just when its own brace comes.
        const bool endsSink = sinks_.size() > 1 && stack_.size() == sink.depth;
        if (endsSink && !sink.runs.empty()) {
            PushParagraph(state_.para, state_.tableLevel);  // a last paragraph without \par
        }
        // The outermost group closes with text that no \par has ended. Its format is kept, because
        // the pop goes back to what held before the first brace and Run needs it for the last
        // paragraph.
        if (sinks_.size() == 1 && stack_.size() == 1 && !sink.runs.empty()) {
            sink.closingFormat = state_.para;
        }
        const GroupState inner = std::move(state_);
        state_ = std::move(stack_.back());
        stack_.pop_back();
        if (inner.destination == Destination::kFontTable && state_.destination != Destination::kFontTable) {
            fontName_.clear();
        }
        // Only when \pict's own group ends, not one nested in it. The pop has already happened, so
        // FinishPicture sees the destination and the format of the text around the picture.
        if (inner.destination == Destination::kPicture && state_.destination != Destination::kPicture) {
            FinishPicture();
        }
        // A style entry closed by its brace without a semicolon. The formats come from `inner`,
        // since state_ is already the style sheet's again.
        if (inner.destination == Destination::kStyleSheet && state_.destination == Destination::kStyleSheet &&
            defining_) {
            FinishStyle(inner);
        }
        if (endsSink) {
            FinishSink();
        }
    }

    void ControlSymbol(char symbol) {
        switch (symbol) {
            case '*':
                afterStar_ = true;
                return;
            case '\\':
            case '{':
            case '}':
                Character(static_cast<unsigned char>(symbol));
                return;
            // Both this and the next case forbid a line break: U+00A0 is the no-break space,
            // U+2011 the non-breaking hyphen.
            case '~':
                Character(0x00A0);
                return;
            case '_':
                Character(0x2011);
                return;
            // A backslash before a raw tab character means the same as \tab.
            case '\t':
                Character('\t');
                return;
            default:
                return;  // \- optional hyphen, \| formula and the like print nothing
        }
    }

    // Destination words that open a group of their own kind; true when `w` was one.
    bool DestinationWord(const std::string& w, int p) {
        // The right-hand page's variants share a place with the plain ones; when a file has both,
        // FinishSink keeps the first that has content.
        static const std::pair<const char*, SinkKind> kSinks[] = {
            {"header", SinkKind::kHeader},       {"headerr", SinkKind::kHeader},
            {"headerf", SinkKind::kHeaderFirst}, {"headerl", SinkKind::kHeaderLeft},
            {"footer", SinkKind::kFooter},       {"footerr", SinkKind::kFooter},
            {"footerf", SinkKind::kFooterFirst}, {"footerl", SinkKind::kFooterLeft},
            {"footnote", SinkKind::kFootnote},
        };
        for (const auto& [name, kind] : kSinks) {
            if (w == name) {
                OpenSink(kind);
                return true;
            }
        }
        if (w == "fonttbl") {
            state_.destination = Destination::kFontTable;
        } else if (w == "colortbl") {
            state_.destination = Destination::kColourTable;
            colourSet_ = false;
        } else if (w == "stylesheet") {
            state_.destination = Destination::kStyleSheet;
        } else if (w == "listtable") {
            state_.destination = Destination::kListTable;
        } else if (w == "listoverridetable") {
            state_.destination = Destination::kListOverrideTable;
        } else if (w == "leveltext" && state_.destination == Destination::kListTable) {
            // Only inside the list table; elsewhere \leveltext is not taken here and goes back to
            // the caller.
            state_.destination = Destination::kLevelText;
        } else if (w == "pict") {
            state_.destination = Destination::kPicture;
            // Clears what an earlier picture left, including a single hex digit that still waited
            // for its partner.
            picture_ = RtfPicture{};
            pictureNibble_ = -1;
        } else if (w == "fldinst") {
            state_.destination = Destination::kFieldInstruction;
        } else if (w == "fldrslt") {
            // The instruction group stands before the result, so its text is complete by now. The
            // field mark is part of the group state and ends with the result's group.
            state_.field = FieldOf(fieldInstruction_);
        } else if (w == "listtext" || w == "pntext") {
            state_.listText = true;
        } else if (w == "nesttableprops") {
            state_.nestProps = true;
        } else if (w == "shppict" || w == "object" || w == "result" || w == "field") {
            // These groups only wrap others, so their contents are read as usual. A new field must
            // not see the instruction of the one before.
            if (w == "field") {
                fieldInstruction_.clear();
            }
        } else if (w == "upr") {
            state_.destination = Destination::kSkip;
            state_.upr = true;
        } else {
            (void)p;
            return false;
        }
        return true;
    }

    // Tries the meanings of a word in a fixed order: the end of skipping, destinations, the words
    // of the current table, and general formatting last. The order matters because one word can
    // have several meanings: \li is a level's indent inside the list table and a paragraph's
    // indent in text.
    void ControlWord(const RtfToken& token) {
        const std::string& w = token.word;
        const int p = token.parameter;
        // A switch without a number turns its format on, as \b does; \b0 turns it off.
        const bool on = !token.hasParameter || p != 0;
        // Taken and cleared at once, because \* marks only the word right after it.
        const bool starred = afterStar_;
        afterStar_ = false;

        if (w == "ud" && state_.upr) {
            state_.destination = Destination::kText;  // the Unicode half of \upr
            return;
        }
        // Nothing in a skipped group may change the state, not even a word that would open a
        // destination of its own.
        if (state_.destination == Destination::kSkip) {
            return;
        }
        if (DestinationWord(w, p)) {
            return;
        }
        // A word marked with \* at the start of a group is an optional destination, which a reader
        // that does not know it has to pass over.
        if (IsSkippedDestination(w) || (starred && groupJustOpened_)) {
            state_.destination = Destination::kSkip;
            return;
        }
        switch (state_.destination) {
            case Destination::kColourTable:
                ColourTableWord(w, p);
                return;
            case Destination::kPicture:
                PictureWord(token);
                return;
            case Destination::kListTable:
            case Destination::kLevelText:
                if (ListTableWord(w, p)) {
                    return;
                }
                break;
            case Destination::kListOverrideTable:
                // In an override \listid comes before \ls, so the id is held until the number that
                // paragraphs use is known.
                if (w == "listid") {
                    overrideList_ = p;
                } else if (w == "ls" && overrides_.size() < kMaxTableEntries) {
                    overrides_[p] = overrideList_;
                }
                return;
            case Destination::kFieldInstruction:
                // The character itself is left out of the instruction, and its fallback must then
                // be left out as well.
                if (w == "u" && token.hasParameter) {
                    unicodeSkip_ = state_.skipAfterUnicode;
                }
                return;
            default:
                break;
        }

        if (w == "ansicpg") {
            codePage_ = p > 0 ? p : 1252;
        } else if (w == "mac") {
            codePage_ = 10000;
        } else if (w == "pc") {
            codePage_ = 437;
        } else if (w == "pca") {
            codePage_ = 850;
        } else if (w == "deff") {
            defaultFont_ = p;
        } else if (w == "uc") {
            state_.skipAfterUnicode = std::clamp(p, 0, 16);
        } else if (w == "u" && token.hasParameter) {
            Character(static_cast<char32_t>(p < 0 ? p + 65536 : p));
            unicodeSkip_ = state_.skipAfterUnicode;
        } else if (w == "f") {
            // In the font table \f starts an entry; in text it selects one.
            if (state_.destination == Destination::kFontTable) {
                if (!fontName_.empty()) {
                    FinishFontName();
                }
                tableFont_ = p;
                if (fonts_.size() < kMaxTableEntries) {
                    // Creates the entry, since FontTableWord changes only fonts it finds. Zero
                    // lets the \fcharset that follows set the page, also when the number is
                    // defined a second time.
                    fonts_[p].codePage = 0;
                }
            } else {
                state_.chars.font = p;
            }
        } else if (state_.destination == Destination::kFontTable) {
            FontTableWord(w, p);
        } else if (!ParagraphWord(w, p, on) && !CharacterWord(w, p, on) && !TableWord(w, p)) {
            // The chain above stops at the first method that takes the word; this runs when none
            // did.
            OtherWord(w, p);
        }
    }

    // \cpg names a page outright and replaces what is there, while \fcharset sets one only where
    // there is none, so \cpg wins in whichever order the two come.
    void FontTableWord(const std::string& w, int p) {
        const auto font = fonts_.find(tableFont_);
        if (font == fonts_.end()) {
            return;
        }
        if (w == "fcharset") {
            const int page = CodePageOfCharset(p);
            if (page != 0 && font->second.codePage == 0) {
                font->second.codePage = page;
            }
        } else if (w == "cpg" && p > 0) {
            font->second.codePage = p;
        }
    }

    // Builds one list at a time in building_: \list starts it, \listlevel adds a level for the
    // following words to describe, and \listid stores a copy. Levels given after \listid would
    // therefore not be in the stored list.
    bool ListTableWord(const std::string& w, int p) {
        if (w == "list") {
            building_ = ListDefinition{};
        } else if (w == "listlevel") {
            // Nine levels, the same number that counters_ keeps for a list.
            if (building_.levels.size() < 9) {
                building_.levels.emplace_back();
            }
        } else if (w == "listid") {
            if (lists_.size() < kMaxTableEntries) {
                lists_[p] = building_;
            }
        } else if (building_.levels.empty()) {
            // The branches below write to the last level, so there has to be one.
            return false;
        } else if (w == "levelnfc" || w == "levelnfcn") {
            building_.levels.back().format = p;
        } else if (w == "levelstartat") {
            building_.levels.back().start = p;
        } else if (w == "levelfollow") {
            building_.levels.back().follow = p;
        } else if (w == "li" || w == "lin") {
            building_.levels.back().leftIndent = p;
            building_.levels.back().hasIndent = true;
        } else if (w == "fi") {
            building_.levels.back().firstIndent = p;
            building_.levels.back().hasIndent = true;
        } else if (w == "u" && state_.destination == Destination::kLevelText) {
            // The destination makes Character add this to the level's template instead of the
            // document's text.
            Character(static_cast<char32_t>(p < 0 ? p + 65536 : p));
            unicodeSkip_ = state_.skipAfterUnicode;
        } else {
            return false;
        }
        return true;
    }

    // Changes state_.para, which is copied into a paragraph only when \par, \cell or the like ends
    // it. A word in the middle of a paragraph therefore holds for all of it, and the format goes
    // on into the following paragraphs until \pard.
    bool ParagraphWord(const std::string& w, int p, bool on) {
        RtfParagraph& para = state_.para;
        if (w == "par") {
            EndParagraph();
        } else if (w == "pard") {
            // The table level, the list and the tab and border being described are kept outside
            // the format, so each needs its own reset here.
            para = RtfParagraph{};
            state_.tableLevel = 0;
            state_.list = 0;
            state_.listLevel = 0;
            tabKind_ = RtfTabKind::kLeft;
            tabLeader_ = RtfTabLeader::kNone;
            border_ = BorderTarget::kNone;
        } else if (w == "ql") {
            para.alignment = RtfAlignment::kLeft;
        } else if (w == "qc") {
            para.alignment = RtfAlignment::kCentre;
        } else if (w == "qr") {
            para.alignment = RtfAlignment::kRight;
        } else if (w == "qj" || w == "qd") {
            para.alignment = RtfAlignment::kJustify;
        } else if (w == "li") {
            para.leftIndent = p;
        } else if (w == "ri") {
            para.rightIndent = p;
        } else if (w == "lin") {
            // The leading and trailing indents: the right and left ones in a right-to-left paragraph.
            (para.rightToLeft ? para.rightIndent : para.leftIndent) = p;
        } else if (w == "rin") {
            (para.rightToLeft ? para.leftIndent : para.rightIndent) = p;
        } else if (w == "fi") {
            para.firstIndent = p;
        } else if (w == "sb") {
            para.spaceBefore = std::max(p, 0);
        } else if (w == "sa") {
            para.spaceAfter = std::max(p, 0);
        } else if (w == "sl") {
            // Stored as it comes, since \slmult decides how to read it: 360 is 360 / 240 = 1.5
            // lines with \slmult1, and at least 18 points without.
            para.lineSpacing = p;
        } else if (w == "slmult") {
            para.lineMultiple = on;
        } else if (w == "keep") {
            para.keepTogether = on;
        } else if (w == "keepn") {
            para.keepWithNext = on;
        } else if (w == "pagebb") {
            para.pageBreakBefore = on;
        } else if (FrameWord(para.frame, w, p)) {
        } else if (w == "rtlpar") {
            // Indents already stored are not swapped; a \lin or \rin read from here on follows the
            // new direction.
            para.rightToLeft = true;
        } else if (w == "ltrpar") {
            para.rightToLeft = false;
        } else if (w == "tql") {
            // Kind and leader are named before the position they belong to, so they wait in
            // members until \tx or \tb uses them up.
            tabKind_ = RtfTabKind::kLeft;
        } else if (w == "tqc") {
            tabKind_ = RtfTabKind::kCentre;
        } else if (w == "tqr") {
            tabKind_ = RtfTabKind::kRight;
        } else if (w == "tqdec") {
            tabKind_ = RtfTabKind::kDecimal;
        } else if (w == "tldot") {
            tabLeader_ = RtfTabLeader::kDots;
        } else if (w == "tlhyph") {
            tabLeader_ = RtfTabLeader::kHyphens;
        } else if (w == "tlul") {
            tabLeader_ = RtfTabLeader::kUnderline;
        } else if (w == "tlth") {
            tabLeader_ = RtfTabLeader::kThick;
        } else if (w == "tleq") {
            tabLeader_ = RtfTabLeader::kEquals;
        } else if (w == "tlmdot") {
            tabLeader_ = RtfTabLeader::kMiddleDots;
        } else if (w == "tx" || w == "tb") {
            // Writers need not give the positions in order, so the list is sorted after each
            // addition. From the 65th tab on positions are ignored, but kind and leader are still
            // reset.
            if (para.tabs.size() < 64) {
                para.tabs.push_back(RtfTab{p, tabKind_, tabLeader_});
                std::sort(para.tabs.begin(), para.tabs.end(),
                          [](const RtfTab& a, const RtfTab& b) { return a.position < b.position; });
            }
            tabKind_ = RtfTabKind::kLeft;
            tabLeader_ = RtfTabLeader::kNone;
        } else if (w == "brdrt") {
            border_ = BorderTarget::kParaTop;
        } else if (w == "brdrb") {
            border_ = BorderTarget::kParaBottom;
        } else if (w == "brdrl") {
            border_ = BorderTarget::kParaLeft;
        } else if (w == "brdrr") {
            border_ = BorderTarget::kParaRight;
        } else if (w == "box") {
            border_ = BorderTarget::kParaBox;
        } else if (w == "cbpat") {
            const std::optional<RtfColour> colour = ColourAt(p);
            // An index without a colour, 0 for example, turns the shading off.
            para.hasShading = colour.has_value();
            para.shading = colour.value_or(RtfColour{});
        } else if (w == "intbl") {
            // \intbl alone means level 1, but it must not lower a deeper level that \itap set
            // before it.
            state_.tableLevel = std::max(state_.tableLevel, 1);
        } else if (w == "itap") {
            state_.tableLevel = std::clamp(p, 0, kMaxTableLevel);
        } else if (w == "ls") {
            state_.list = p;
        } else if (w == "ilvl") {
            // Levels 0 to 8, so that the number fits the nine counters of a list.
            state_.listLevel = std::clamp(p, 0, 8);
        } else if (w == "s") {
            if (state_.destination == Destination::kStyleSheet) {
                // From here the formatting words of the entry build up state_, and FinishStyle
                // stores it when the semicolon or the closing brace comes.
                defining_ = true;
                definingStyle_ = p;
            } else {
                const auto style = styles_.find(p);
                if (style != styles_.end()) {
                    // The style replaces the whole paragraph format, yet tabs set before \s win
                    // over the style's own. A number the style sheet does not define changes
                    // nothing.
                    const std::vector<RtfTab> tabs = para.tabs;
                    para = style->second.para;
                    if (!tabs.empty()) {
                        para.tabs = tabs;
                    }
                    state_.chars = style->second.chars;
                }
            }
        } else if (BorderWord(w, p)) {
        } else {
            return false;
        }
        return true;
    }

    // Takes the words that place a frame; each one it accepts also marks the paragraph as
    // positioned. The \posy words do nothing beyond that, because the model keeps no vertical
    // position.
    static bool FrameWord(RtfFrame& frame, const std::string& w, int p) {
        static const std::pair<const char*, RtfFrameSide> kSides[] = {
            {"posxl", RtfFrameSide::kLeft},   {"posxi", RtfFrameSide::kLeft},
            {"posxc", RtfFrameSide::kCentre}, {"posxr", RtfFrameSide::kRight},
            {"posxo", RtfFrameSide::kRight},
        };
        for (const auto& [name, side] : kSides) {
            if (w == name) {
                frame.positioned = true;
                frame.side = side;
                return true;
            }
        }
        if (w == "posx" || w == "posnegx") {
            // 31680 twips are 22 inches; a position further out is pulled back to that.
            frame.x = std::clamp(p, -31680, 31680);
        } else if (w == "absw") {
            frame.width = std::clamp(p, 0, 31680);
        } else if (w == "absh") {
            frame.height = std::clamp(p, -31680, 31680);
        } else if (w == "dxfrtext" || w == "dfrmtxtx") {
            frame.distance = std::clamp(p, 0, 1440);
        } else if (w.rfind("posy", 0) != 0 && w != "posnegy") {
            return false;
        }
        frame.positioned = true;
        return true;
    }

    // Changes the format that CurrentFormat copies into characters still to come; runs already
    // written keep theirs. The closing brace of the group undoes it.
    bool CharacterWord(const std::string& w, int p, bool on) {
        CharFormat& c = state_.chars;
        if (w == "b") {
            c.bold = on;
        } else if (w == "i") {
            c.italic = on;
        } else if (w == "ul") {
            c.underline = on ? RtfUnderline::kSingle : RtfUnderline::kNone;
        } else if (w == "ulnone") {
            c.underline = RtfUnderline::kNone;
        } else if (w == "uldb") {
            c.underline = on ? RtfUnderline::kDouble : RtfUnderline::kNone;
        } else if (w == "uld" || w == "ulthd") {
            c.underline = on ? RtfUnderline::kDotted : RtfUnderline::kNone;
        } else if (w == "uldash" || w == "uldashd" || w == "uldashdd" || w == "ulldash" || w == "ulthdash" ||
                   w == "ulthldash" || w == "ulthdashd" || w == "ulthdashdd") {
            // Dash-dot, long and thick varieties all count as dashed, the one such kind the model
            // has.
            c.underline = on ? RtfUnderline::kDashed : RtfUnderline::kNone;
        } else if (w == "ulwave" || w == "ulhwave" || w == "ululdbwave") {
            c.underline = on ? RtfUnderline::kWave : RtfUnderline::kNone;
        } else if (w == "ulw") {
            c.underline = on ? RtfUnderline::kWords : RtfUnderline::kNone;
        } else if (w == "ulth") {
            c.underline = on ? RtfUnderline::kThick : RtfUnderline::kNone;
        } else if (w == "strike" || w == "striked") {
            c.strike = on;
        } else if (w == "caps") {
            c.caps = on;
        } else if (w == "scaps") {
            c.smallCaps = on;
        } else if (w == "v" || w == "webhidden") {
            c.hidden = on;
        } else if (w == "super") {
            c.vertical = on ? RtfVertical::kSuperscript : RtfVertical::kBaseline;
        } else if (w == "sub") {
            c.vertical = on ? RtfVertical::kSubscript : RtfVertical::kBaseline;
        } else if (w == "nosupersub") {
            c.vertical = RtfVertical::kBaseline;
        } else if (w == "up") {
            c.raise = RaiseOf(p);
        } else if (w == "dn") {
            c.raise = -RaiseOf(p);
        } else if (w == "fs") {
            // Sizes of 0 or less fall back to 12 points, and the upper bound of 3276 half-points
            // is 1638 points.
            c.fontSize = p > 0 ? std::min(p, 3276) : 24;
        } else if (w == "cf") {
            c.colour = p;
        } else if (w == "cb" || w == "chcbpat") {
            c.background = p;
        } else if (w == "highlight") {
            c.highlight = p;
        } else if (w == "charscalex") {
            c.scale = p > 0 ? std::clamp(p, 1, 600) : 100;
        } else if (w == "expndtw") {
            c.spacing = std::clamp(p, -1440, 1440);
        } else if (w == "expnd") {
            // A quarter point is 5 twips, so \expnd4 gives 20 twips, one point. Clamping before
            // the multiplication keeps the product from overflowing.
            c.spacing = std::clamp(p, -1440 / 5, 1440 / 5) * 5;  // quarter points
        } else if (w == "plain") {
            // Field and list label marks are not part of CharFormat, so they outlast a \plain.
            c = CharFormat{};
        } else if (w == "cs" && state_.destination == Destination::kStyleSheet) {
            defining_ = false;  // character styles are not applied
        } else {
            return false;
        }
        return true;
    }

    // \up and \dn without a value move by 3 points.
    static int RaiseOf(int p) { return p > 0 ? std::min(p, 200) : 6; }

    // Gives style, width, colour and distance to the side chosen in border_. With no side chosen
    // the word still counts as taken, but nothing changes.
    bool BorderWord(const std::string& w, int p) {
        static const std::pair<const char*, RtfBorderStyle> kStyles[] = {
            {"brdrs", RtfBorderStyle::kSingle},      {"brdrsh", RtfBorderStyle::kSingle},
            {"brdrhair", RtfBorderStyle::kSingle},   {"brdrth", RtfBorderStyle::kThick},
            {"brdrdb", RtfBorderStyle::kDouble},     {"brdrtriple", RtfBorderStyle::kDouble},
            {"brdrdot", RtfBorderStyle::kDotted},    {"brdrdash", RtfBorderStyle::kDashed},
            {"brdrdashsm", RtfBorderStyle::kDashed}, {"brdrdashd", RtfBorderStyle::kDashed},
            {"brdrdashdd", RtfBorderStyle::kDashed}, {"brdrinset", RtfBorderStyle::kSingle},
            {"brdroutset", RtfBorderStyle::kSingle}, {"brdrengrave", RtfBorderStyle::kSingle},
            {"brdremboss", RtfBorderStyle::kSingle}, {"brdrwavy", RtfBorderStyle::kSingle},
        };
        for (const auto& entry : kStyles) {
            if (w == entry.first) {
                const RtfBorderStyle style = entry.second;  // clang 14 cannot capture a structured binding
                ForEachBorder([&](RtfBorder& b) {
                    b.style = style;
                    // Width 0 means no border, so a style named without a width gets 10 twips,
                    // half a point. A width given before the style is kept.
                    if (b.width == 0) {
                        b.width = 10;
                    }
                });
                return true;
            }
        }
        if (w == "brdrw") {
            // At least 1, because 0 would remove the border.
            const int width = std::clamp(p, 1, 300);
            ForEachBorder([&](RtfBorder& b) { b.width = width; });
        } else if (w == "brdrnone" || w == "brdrnil" || w == "brdrtbl") {
            // The side is forgotten as well, so that a width or style after \brdrnone does not
            // bring the border back.
            ForEachBorder([](RtfBorder& b) { b = RtfBorder{}; });
            border_ = BorderTarget::kNone;
        } else if (w == "brdrcf") {
            const std::optional<RtfColour> colour = ColourAt(p);
            ForEachBorder([&](RtfBorder& b) {
                b.hasColour = colour.has_value();
                b.colour = colour.value_or(RtfColour{});
            });
        } else if (w == "brsp") {
            ForEachBorder([&](RtfBorder& b) { b.space = std::clamp(p, 0, 1440); });
        } else {
            return false;
        }
        return true;
    }

    // Calls `f` for the border that border_ names, or for all four sides after \box. Cell and row
    // borders are those of the definition RowDef returns, so inside \nesttableprops the nested row
    // is changed.
    template <typename F>
    void ForEachBorder(F f) {
        RtfParagraph& para = state_.para;
        RowDefinition& row = RowDef();
        switch (border_) {
            case BorderTarget::kNone:
                return;
            case BorderTarget::kParaTop:
                return f(para.borderTop);
            case BorderTarget::kParaLeft:
                return f(para.borderLeft);
            case BorderTarget::kParaBottom:
                return f(para.borderBottom);
            case BorderTarget::kParaRight:
                return f(para.borderRight);
            case BorderTarget::kParaBox:
                f(para.borderTop);
                f(para.borderLeft);
                f(para.borderBottom);
                return f(para.borderRight);
            case BorderTarget::kCellTop:
                return f(row.cell.borderTop);
            case BorderTarget::kCellLeft:
                return f(row.cell.borderLeft);
            case BorderTarget::kCellBottom:
                return f(row.cell.borderBottom);
            case BorderTarget::kCellRight:
                return f(row.cell.borderRight);
            case BorderTarget::kRowTop:
                return f(row.top);
            case BorderTarget::kRowLeft:
                return f(row.left);
            case BorderTarget::kRowBottom:
                return f(row.bottom);
            case BorderTarget::kRowRight:
                return f(row.right);
            case BorderTarget::kRowInside:
                return f(row.inside);
            case BorderTarget::kRowBetween:
                return f(row.between);
        }
    }

    // A nested row is described while the outer one is still being read, so each has its own
    // definition and neither overwrites the other. The choice is part of the group state and ends
    // with the \nesttableprops group.
    RowDefinition& RowDef() { return state_.nestProps ? nestRowDef_ : rowDef_; }

    // Serves two streams: \trowd to \cellx describe a row, while \cell and \row end its contents.
    // They meet only in MakeRow when the row ends, so the description may stand before or after
    // the cells' text.
    bool TableWord(const std::string& w, int p) {
        RowDefinition& def = RowDef();
        if (w == "trowd") {
            // A definition stays in force until the next \trowd, so a row that brings none of its
            // own repeats the last one.
            def = RowDefinition{};
            border_ = BorderTarget::kNone;
        } else if (w == "cellx") {
            // \cellx ends the description of a cell: the words before it were for this cell, the
            // ones after it are for the next. Past 256 cells the description is dropped, but the
            // reset still happens.
            def.cell.rightEdge = p;
            if (def.row.cells.size() < 256) {
                def.row.cells.push_back(def.cell);
            }
            def.cell = RtfCell{};
            border_ = BorderTarget::kNone;
        } else if (w == "trleft") {
            def.row.left = p;
        } else if (w == "trgaph") {
            def.row.gap = std::clamp(p, 0, 1440);
        } else if (w == "trql") {
            def.row.alignment = RtfAlignment::kLeft;
        } else if (w == "trqc") {
            def.row.alignment = RtfAlignment::kCentre;
        } else if (w == "trqr") {
            def.row.alignment = RtfAlignment::kRight;
        } else if (w == "trhdr") {
            def.row.header = true;
        } else if (w == "trrh") {
            def.row.height = std::clamp(p, -31680, 31680);
        } else if (w == "clbrdrt") {
            border_ = BorderTarget::kCellTop;
        } else if (w == "clbrdrl") {
            border_ = BorderTarget::kCellLeft;
        } else if (w == "clbrdrb") {
            border_ = BorderTarget::kCellBottom;
        } else if (w == "clbrdrr") {
            border_ = BorderTarget::kCellRight;
        } else if (w == "trbrdrt") {
            border_ = BorderTarget::kRowTop;
        } else if (w == "trbrdrl") {
            border_ = BorderTarget::kRowLeft;
        } else if (w == "trbrdrb") {
            border_ = BorderTarget::kRowBottom;
        } else if (w == "trbrdrr") {
            border_ = BorderTarget::kRowRight;
        } else if (w == "trbrdrv") {
            border_ = BorderTarget::kRowInside;
        } else if (w == "trbrdrh") {
            border_ = BorderTarget::kRowBetween;
        } else if (w == "clcbpat") {
            const std::optional<RtfColour> colour = ColourAt(p);
            def.cell.hasShading = colour.has_value();
            def.cell.shading = colour.value_or(RtfColour{});
        } else if (w == "clmgf") {
            def.cell.mergeFirst = true;
        } else if (w == "clmrg") {
            def.cell.merged = true;
        } else if (w == "clvmgf") {
            def.cell.verticalFirst = true;
        } else if (w == "clvmrg") {
            def.cell.verticalMerged = true;
        } else if (w == "clvertalt") {
            def.cell.verticalAlignment = RtfCellAlignment::kTop;
        } else if (w == "clvertalc") {
            def.cell.verticalAlignment = RtfCellAlignment::kCentre;
        } else if (w == "clvertalb") {
            def.cell.verticalAlignment = RtfCellAlignment::kBottom;
        } else if (w == "cell") {
            // Counts as level 1 even when the paragraph had no \intbl; \nestcell below is at least
            // level 2 in the same way.
            EndCell(std::max(state_.tableLevel, 1));
        } else if (w == "nestcell") {
            EndCell(std::max(state_.tableLevel, 2));
        } else if (w == "row") {
            // \row ends a row of the outermost table, whatever level the last paragraph had;
            // EndRow closes tables still open inside it.
            EndRow(1, rowDef_);
        } else if (w == "nestrow") {
            EndRow(std::max(state_.tableLevel, 2), nestRowDef_);
        } else {
            return false;
        }
        return true;
    }

    // Breaks, page setup and characters with a name. \line and \tab stand before the destination
    // test because Character sorts them by destination itself; the words after it count only in
    // text.
    void OtherWord(const std::string& w, int p) {
        if (w == "line") {
            Character(0x2028);
        } else if (w == "tab") {
            Character('\t');
        } else if (state_.destination != Destination::kText) {
            return;
        } else if (w == "page") {
            // The paragraph must end before the flag is set, or PushParagraph would use up the
            // break on the text in front of it. In headers, footnotes and table cells \page only
            // ends the paragraph.
            EndParagraph();
            if (sinks_.back().kind == SinkKind::kBody && state_.tableLevel == 0) {
                pageBreak_ = true;
            }
        } else if (w == "sect") {
            EndParagraph();
            // Whether a page starts here depends on the \sbk words that follow for the new
            // section, so the end is only noted and judged at the next body paragraph.
            sectionEnded_ = true;
            // From 1 on, section words such as \marglsxn are ignored: the model has one page
            // geometry, and the first section gives it.
            sectionCount_++;
        } else if (w == "sectd") {
            // A section starts on a new page unless \sbknone or \sbkcol follows.
            sectionBreaks_ = true;
        } else if (w == "sbknone" || w == "sbkcol") {
            sectionBreaks_ = false;
        } else if (w == "sbkpage" || w == "sbkodd" || w == "sbkeven") {
            sectionBreaks_ = true;
        } else if (w == "chpgn") {
            // The digit only holds the place; its field mark tells the printer to put the page
            // number there. The mark is set for this one character, so the text after it stays
            // ordinary.
            const RtfField saved = state_.field;
            state_.field = RtfField::kPageNumber;
            Character('1');
            state_.field = saved;
        } else if (w == "chftn") {
            // In the text the mark stands before its \footnote group, so it shows the number the
            // next note will get: after two notes it gives 3, and OpenSink then counts to 3.
            // Inside the note its own number is repeated.
            const Sink& sink = sinks_.back();
            const std::string mark =
                sink.kind == SinkKind::kFootnote ? sink.footnoteMark : std::to_string(footnoteCount_ + 1);
            for (const char c : mark) {
                Character(static_cast<unsigned char>(c));
            }
        } else if (w == "margl" || (w == "marglsxn" && sectionCount_ == 0)) {
            // \margl holds for the document and is accepted anywhere in the text, while \marglsxn
            // counts only until the first \sect. The other margins and the paper size work alike.
            document_.marginLeft = p;
        } else if (w == "margr" || (w == "margrsxn" && sectionCount_ == 0)) {
            document_.marginRight = p;
        } else if (w == "margt" || (w == "margtsxn" && sectionCount_ == 0)) {
            document_.marginTop = p;
        } else if (w == "margb" || (w == "margbsxn" && sectionCount_ == 0)) {
            document_.marginBottom = p;
        } else if (w == "paperw" || (w == "pgwsxn" && sectionCount_ == 0)) {
            document_.paperWidth = p;
        } else if (w == "paperh" || (w == "pghsxn" && sectionCount_ == 0)) {
            document_.paperHeight = p;
        } else if (w == "landscape" || (w == "lndscpsxn" && sectionCount_ == 0)) {
            document_.landscape = true;
        } else if (w == "deftab") {
            // 720 twips are half an inch, the default that a value of 0 or less goes back to;
            // 14400 are ten inches.
            document_.defaultTab = p > 0 ? std::min(p, 14400) : 720;
        } else if (w == "titlepg" && sectionCount_ == 0) {
            document_.titlePage = true;
        } else if (w == "facingp") {
            document_.facingPages = true;
        } else if (w == "headery" && sectionCount_ == 0) {
            document_.headerY = std::clamp(p, 0, 31680);
        } else if (w == "footery" && sectionCount_ == 0) {
            document_.footerY = std::clamp(p, 0, 31680);
        } else {
            SpecialCharacter(w);
        }
    }

    // Control words that stand for a single character. A word that is not in the table is unknown
    // to the whole chain and is ignored, as RTF expects of its readers.
    void SpecialCharacter(const std::string& w) {
        static const std::pair<const char*, char32_t> kCharacters[] = {
            {"emdash", 0x2014},  {"endash", 0x2013},    {"bullet", 0x2022},    {"lquote", 0x2018},
            {"rquote", 0x2019},  {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003},
            {"enspace", 0x2002}, {"qmspace", 0x2005},   {"zwj", 0x200D},       {"zwnj", 0x200C},
        };
        for (const auto& [name, c] : kCharacters) {
            if (w == name) {
                Character(c);
                return;
            }
        }
    }

    // Gathers the parts of one entry, which the semicolon in Character then stores. colourSet_
    // tells an entry of \red0\green0\blue0, real black, from an empty one, the automatic colour.
    void ColourTableWord(const std::string& w, int p) {
        const int value = std::clamp(p, 0, 255);
        if (w == "red") {
            colour_.red = value;
        } else if (w == "green") {
            colour_.green = value;
        } else if (w == "blue") {
            colour_.blue = value;
        } else {
            return;
        }
        colourSet_ = true;
    }

    void PictureWord(const RtfToken& token) {
        const std::string& w = token.word;
        const int p = token.parameter;
        if (w == "pngblip") {
            picture_.kind = RtfPictureKind::kPng;
        } else if (w == "jpegblip") {
            picture_.kind = RtfPictureKind::kJpeg;
        } else if (w == "wmetafile") {
            picture_.kind = RtfPictureKind::kWmf;
        } else if (w == "emfblip") {
            picture_.kind = RtfPictureKind::kEmf;
        } else if (w == "dibitmap" || w == "wbitmap") {
            picture_.kind = RtfPictureKind::kBitmap;
        } else if (w == "picw") {
            picture_.width = std::clamp(p, 0, 1 << 20);
        } else if (w == "pich") {
            picture_.height = std::clamp(p, 0, 1 << 20);
        } else if (w == "picwgoal") {
            picture_.goalWidth = std::clamp(p, 0, 1 << 20);
        } else if (w == "pichgoal") {
            picture_.goalHeight = std::clamp(p, 0, 1 << 20);
        } else if (w == "picscalex") {
            // A scale of 0 or less is read as unscaled; the largest is ten times the size.
            picture_.scaleX = p > 0 ? std::min(p, 1000) : 100;
        } else if (w == "picscaley") {
            picture_.scaleY = p > 0 ? std::min(p, 1000) : 100;
        } else if (w == "bin" && pictureBytes_ + token.binary.size() <= kMaxPictureBytes) {
            // Binary data comes whole with its token instead of digit by digit. A block that would
            // exceed the total for all pictures is left out entirely.
            picture_.data.append(token.binary);
            pictureBytes_ += token.binary.size();
        }
    }

    // Two digits make a byte, the high one first: 8 and then 9 give 8 * 16 + 9 = 137. The first
    // waits in pictureNibble_, so a line end between the two does no harm.
    void PictureHex(std::uint8_t byte) {
        const int value = HexDigitValue(byte);
        if (value < 0) {
            return;  // line ends and blanks between the digits
        }
        if (pictureNibble_ < 0) {
            pictureNibble_ = value;
            return;
        }
        // At the limit digits are still paired, but their bytes are no longer stored.
        if (pictureBytes_ < kMaxPictureBytes) {
            picture_.data.push_back(static_cast<char>(pictureNibble_ * 16 + value));
            ++pictureBytes_;
        }
        pictureNibble_ = -1;
    }

    // Moves the picture into the document and puts a run that points to it among the text runs, so
    // that it stands in the line like a character. A picture without data, of unknown kind or
    // outside of text is dropped.
    void FinishPicture() {
        if (picture_.data.empty() || picture_.kind == RtfPictureKind::kUnknown ||
            state_.destination != Destination::kText) {
            picture_ = RtfPicture{};
            return;
        }
        Sink& sink = sinks_.back();
        RtfRun run = CurrentFormat();
        // Read before the push_back below, so it is the index the picture is going to have.
        run.picture = static_cast<int>(document_.pictures.size());
        document_.pictures.push_back(std::move(picture_));
        picture_ = RtfPicture{};
        // A hidden picture stays in the document's list, but no run refers to it.
        if (!state_.chars.hidden) {
            sink.runs.push_back(std::move(run));
        }
    }

    // Decoded text and the characters that control words stand for all arrive here, and the
    // destination decides what becomes of them. In text a character joins the last run when the
    // formats are equal and starts a new run otherwise.
    void Character(char32_t c) {
        switch (state_.destination) {
            case Destination::kSkip:
            case Destination::kPicture:
            case Destination::kListOverrideTable:
                return;
            case Destination::kListTable:
                return;  // names and numbers outside \leveltext
            case Destination::kLevelText:
                if (!building_.levels.empty() && building_.levels.back().text.size() < 64) {
                    building_.levels.back().text.push_back(c);
                }
                return;
            case Destination::kFieldInstruction:
                // The field names FieldOf looks for are plain ASCII, so other characters can be
                // left out.
                if (fieldInstruction_.size() < 256 && c < 0x80) {
                    fieldInstruction_.push_back(static_cast<char>(c));
                }
                return;
            case Destination::kStyleSheet:
                // The semicolon ends the style's name and with it the entry. When the entry's
                // brace follows, CloseGroup finds defining_ false and does not store it again.
                if (c == ';' && defining_) {
                    FinishStyle(state_);
                }
                return;
            case Destination::kFontTable:
                if (c == ';') {
                    FinishFontName();
                } else {
                    AppendUtf8(fontName_, c);
                }
                return;
            case Destination::kColourTable:
                if (c == ';') {
                    // An entry without values is the automatic colour.
                    if (colours_.size() < kMaxTableEntries) {
                        // Text refers to colours by position, so an automatic entry has to take
                        // its place in the table too; leaving it out would shift the ones after
                        // it.
                        colours_.push_back(colourSet_ ? std::optional<RtfColour>(colour_) : std::nullopt);
                    }
                    colour_ = RtfColour{};
                    colourSet_ = false;
                }
                return;
            case Destination::kText:
                break;
        }
        Sink& sink = sinks_.back();
        if (state_.chars.hidden) {
            // Remembered because the character itself leaves no trace in the runs.
            sink.hiddenSeen = true;
            return;
        }
        RtfRun run = CurrentFormat();
        // SameFormat is false when either run is a picture, so text is not added to one.
        if (!sink.runs.empty() && sink.runs.back().SameFormat(run)) {
            AppendUtf8(sink.runs.back().text, c);
        } else {
            AppendUtf8(run.text, c);
            sink.runs.push_back(std::move(run));
        }
    }

    void FinishFontName() {
        const std::size_t first = fontName_.find_first_not_of(' ');
        if (first != std::string::npos && fonts_.size() < kMaxTableEntries) {
            // The length is last - first + 1: in "  Arial " the name runs from 2 to 6, which makes
            // 5. A name of blanks alone leaves the font without one.
            fonts_[tableFont_].name = fontName_.substr(first, fontName_.find_last_not_of(' ') - first + 1);
        }
        fontName_.clear();
    }

    // Stores the formats under the number from \s. The state is passed in because the two callers
    // differ: at a semicolon it is the current one, at a closing brace the one just left.
    void FinishStyle(const GroupState& state) {
        if (styles_.size() < kMaxTableEntries) {
            Style& style = styles_[definingStyle_];
            style.chars = state.chars;
            style.para = state.para;
        }
        defining_ = false;
    }

    // Gives nothing for index 0, for a number outside the table and for an automatic entry;
    // callers then treat the colour as not set.
    std::optional<RtfColour> ColourAt(int index) const {
        if (index > 0 && static_cast<std::size_t>(index) < colours_.size()) {
            return colours_[static_cast<std::size_t>(index)];
        }
        return std::nullopt;
    }

    // Resolves font and colour numbers into a name and values at this moment, so that runs need no
    // tables later. The run's text is left empty for the caller to fill.
    RtfRun CurrentFormat() const {
        const CharFormat& c = state_.chars;
        RtfRun run;
        run.bold = c.bold;
        run.italic = c.italic;
        run.underline = c.underline;
        run.strike = c.strike;
        run.caps = c.caps;
        run.smallCaps = c.smallCaps;
        run.vertical = c.vertical;
        run.raise = c.raise;
        run.fontSize = c.fontSize;
        run.scale = c.scale;
        run.spacing = c.spacing;
        run.field = state_.field;
        run.listText = state_.listText;
        const auto font = fonts_.find(c.font < 0 ? defaultFont_ : c.font);
        if (font != fonts_.end()) {
            run.fontName = font->second.name;
        }
        // Unlike in ColourAt, index 0 is looked up here: if the table's first entry has values,
        // text with \cf0 gets them.
        if (c.colour >= 0 && static_cast<std::size_t>(c.colour) < colours_.size() &&
            colours_[static_cast<std::size_t>(c.colour)]) {
            run.hasColour = true;
            run.colour = *colours_[static_cast<std::size_t>(c.colour)];
        }
        const std::optional<RtfColour> background = ColourAt(c.highlight > 0 ? c.highlight : c.background);
        if (background) {
            run.hasBackground = true;
            run.background = *background;
        }
        return run;
    }

    // Starts to gather a header, footer or footnote apart from the text around it, until the group
    // it stands in closes.
    void OpenSink(SinkKind kind) {
        // Outside a group no brace would end the sink, and a group beyond kMaxDepth has no place
        // on the stack to compare with. Such a part is skipped whole, so that its text does not
        // end up in the body.
        if (sinks_.size() >= kMaxSinks || overflow_ > 0 || stack_.empty() ||
            state_.destination != Destination::kText) {
            state_.destination = Destination::kSkip;
            return;
        }
        Sink sink;
        sink.kind = kind;
        sink.depth = stack_.size();
        if (kind == SinkKind::kFootnote) {
            sink.footnoteMark = std::to_string(++footnoteCount_);
        }
        sinks_.push_back(std::move(sink));
        // A header or footnote starts with the document's defaults, not the text around it.
        const GroupState outer = state_;
        state_ = GroupState{};
        state_.skipAfterUnicode = outer.skipAfterUnicode;
    }

    // Takes the top sink off, closes its tables into its own blocks and hands these to the
    // document. A header or footer that already has content keeps it, so the first one in the file
    // wins; footnotes are added in the order in which they end.
    void FinishSink() {
        Sink sink = std::move(sinks_.back());
        sinks_.pop_back();
        CloseTables(sink, 0);
        auto keep = [&](std::vector<RtfBlock>& target) {
            if (target.empty()) {
                target = std::move(sink.blocks);
            }
        };
        switch (sink.kind) {
            case SinkKind::kBody:
                break;
            case SinkKind::kHeader:
                keep(document_.header);
                break;
            case SinkKind::kHeaderFirst:
                keep(document_.headerFirst);
                break;
            case SinkKind::kHeaderLeft:
                keep(document_.headerLeft);
                break;
            case SinkKind::kFooter:
                keep(document_.footer);
                break;
            case SinkKind::kFooterFirst:
                keep(document_.footerFirst);
                break;
            case SinkKind::kFooterLeft:
                keep(document_.footerLeft);
                break;
            case SinkKind::kFootnote:
                document_.footnotes.push_back(
                    RtfFootnote{std::move(sink.footnoteMark), std::move(sink.blocks)});
                break;
        }
    }

    void EndParagraph() {
        // In the style sheet, the list table and the like there is no paragraph to end.
        if (state_.destination != Destination::kText) {
            return;
        }
        Sink& sink = sinks_.back();
        // All three are needed: visible text keeps the paragraph, and so does a visible mark,
        // which still takes up a line. An empty paragraph without hidden text stays an empty line.
        if (sink.runs.empty() && sink.hiddenSeen && state_.chars.hidden) {
            sink.hiddenSeen = false;  // a hidden paragraph, mark and all
            return;
        }
        PushParagraph(state_.para, state_.tableLevel);
    }

    // The paragraph being read, with `format`, goes into the table cell of `level` (0: not in a table).
    void PushParagraph(const RtfParagraph& format, int level) {
        Sink& sink = sinks_.back();
        RtfBlock block;
        block.paragraph = format;
        block.paragraph.runs = std::move(sink.runs);
        // The format in force where the paragraph ends. The label and field flags describe text,
        // and a mark has none.
        block.paragraph.mark = CurrentFormat();
        block.paragraph.mark.listText = false;
        block.paragraph.mark.field = RtfField::kNone;
        // A moved-from vector has no guaranteed content, and the next paragraph must start without
        // runs.
        sink.runs.clear();
        sink.hiddenSeen = false;
        ApplyList(block.paragraph);
        // A waiting break goes to the first body block after it, be it a paragraph outside tables
        // or the first one of a new table. Within a table that is already open the flags keep
        // waiting.
        if (sink.kind == SinkKind::kBody && (level == 0 || sink.tables.empty())) {
            if (pageBreak_ || (sectionEnded_ && sectionBreaks_)) {
                // A table that starts here takes the break; CloseTables hands it over.
                (level == 0 ? block.paragraph.pageBreakBefore : tableBreak_) = true;
            }
            pageBreak_ = false;
            sectionEnded_ = false;
        }
        Place(sink, std::move(block), level);
    }

    // Numbers a list paragraph from the list table; the writer's own label (\listtext) stays only for
    // lists the table does not define.
    void ApplyList(RtfParagraph& para) {
        if (state_.list <= 0) {
            return;
        }
        // From paragraph to list it takes two steps: overrides_ turns the \ls number into a
        // \listid, and lists_ has the levels for that id. If either is missing, the paragraph
        // stays as the writer made it.
        const auto override = overrides_.find(state_.list);
        if (override == overrides_.end()) {
            return;
        }
        const auto list = lists_.find(override->second);
        if (list == lists_.end() || list->second.levels.empty()) {
            return;
        }
        // A paragraph set deeper than the list goes uses the deepest level there is: \ilvl3 in a
        // list of one level means level 0.
        const int level = std::min<int>(state_.listLevel, static_cast<int>(list->second.levels.size()) - 1);
        // Counters belong to the \ls number, so two overrides of the same list count separately.
        auto& counters = counters_[state_.list];
        // Zero stands for not counted yet. The paragraph's level starts or moves on, outer levels
        // stay and deeper ones are cleared: with starts of 1, a level 0 paragraph turns {2, 3}
        // into {3, 0}, and a level 1 paragraph after it gives {3, 1}.
        for (int l = 0; l < 9; ++l) {
            if (l == level) {
                counters[l] = counters[l] == 0 ? list->second.levels[static_cast<std::size_t>(l)].start
                                               : counters[l] + 1;
            } else if (l > level) {
                counters[l] = 0;
            }
        }
        const ListLevel& def = list->second.levels[static_cast<std::size_t>(level)];
        std::string label;
        if (!def.text.empty()) {
            // The stated length is cut to what is really there. A template \'02\'00. is held as 2,
            // 0 and a full stop: length 2, then the counter of level 0 and the stop, which gives
            // 4. when the counter is 4.
            const std::size_t length = std::min<std::size_t>(def.text[0], def.text.size() - 1);
            for (std::size_t i = 1; i <= length; ++i) {
                const char32_t c = def.text[i];
                // Values below 9 are level numbers, not characters.
                if (c < 9) {
                    const std::size_t l = c;
                    // An outer level that has had no paragraph yet shows its start value, without
                    // its counter being changed.
                    const int value = counters[l] == 0 && l < list->second.levels.size()
                                          ? list->second.levels[l].start
                                          : counters[l];
                    const int format = l < list->second.levels.size() ? list->second.levels[l].format : 0;
                    // FormatNumber gives nothing for 23 and 255, so a placeholder for such a level
                    // is written in plain digits instead.
                    label += FormatNumber(std::max(value, 1), format == 23 || format == 255 ? 0 : format);
                } else {
                    AppendUtf8(label, BulletOf(c));
                }
            }
        }
        // Format 255 means no number at all, so the fixed text of the template goes too.
        if (def.format == 255) {
            label.clear();
        }
        // Only here is it certain that a label of our own takes over; the early returns above
        // leave the writer's in place.
        std::erase_if(para.runs, [](const RtfRun& run) { return run.listText; });
        if (!label.empty() || def.follow != 2) {
            RtfRun run;
            // The label takes its look from the first text run. Pictures are passed over, because
            // a copy of such a run would repeat the picture.
            for (const RtfRun& other : para.runs) {
                if (other.picture < 0) {
                    run = other;
                    break;
                }
            }
            if (para.runs.empty()) {
                run = CurrentFormat();
            }
            run.text = label + (def.follow == 0 ? "\t" : def.follow == 1 ? " " : "");
            // A copied field mark would make the printer put a page number in place of the label,
            // and an underline is meant for the text, not for its number.
            run.field = RtfField::kNone;
            run.underline = RtfUnderline::kNone;
            if (!run.text.empty()) {
                para.runs.insert(para.runs.begin(), std::move(run));
            }
        }
        // A level's indent is on the leading side: the right one in a right-to-left paragraph.
        int& leading = para.rightToLeft ? para.rightIndent : para.leftIndent;
        // The paragraph's own indents win: the level's are used only while both are zero.
        if (def.hasIndent && leading == 0 && para.firstIndent == 0) {
            leading = def.leftIndent;
            para.firstIndent = def.firstIndent;
        }
    }

    // Where a finished block goes: the cell being read of the innermost open table or, without
    // one, the sink's own blocks.
    static std::vector<RtfBlock>& Target(Sink& sink) {
        return sink.tables.empty() ? sink.blocks : sink.tables.back().cell;
    }

    // Brings the number of open tables to `level` before it stores the block, closing deeper ones
    // and opening missing ones. Going from level 0 to 2 opens two tables, and the inner one later
    // lands in a cell of the outer.
    void Place(Sink& sink, RtfBlock&& block, int level) {
        level = std::clamp(level, 0, kMaxTableLevel);
        CloseTables(sink, level);
        while (static_cast<int>(sink.tables.size()) < level) {
            sink.tables.emplace_back();
        }
        Target(sink).push_back(std::move(block));
    }

    // Finishes the tables nested deeper than `level`, each into the cell that holds it.
    void CloseTables(Sink& sink, int level) {
        while (static_cast<int>(sink.tables.size()) > level) {
            // Taken off the list before its block is stored, so that Target already means the cell
            // or the blocks around this table.
            OpenTable open = std::move(sink.tables.back());
            sink.tables.pop_back();
            // Contents that \cell or \row did not end still become a last cell and a last row. A
            // table that received nothing at all leaves no block.
            if (!open.cell.empty()) {
                RtfCell cell;
                cell.blocks = std::move(open.cell);
                open.cells.push_back(std::move(cell));
            }
            if (!open.cells.empty()) {
                open.table.rows.push_back(MakeRow(std::move(open.cells), rowDef_));
            }
            if (!open.table.rows.empty()) {
                RtfBlock block;
                block.isTable = true;
                block.table = std::move(open.table);
                // Only a table that stands directly in the body can start a page; PushParagraph
                // set the flag when the table's first paragraph came.
                if (sink.tables.empty() && sink.kind == SinkKind::kBody) {
                    block.table.pageBreakBefore = tableBreak_;
                    tableBreak_ = false;
                }
                Target(sink).push_back(std::move(block));
            }
        }
    }

    // Ends the paragraph being read and moves the blocks gathered at this level into a new cell of
    // the current row.
    void EndCell(int level) {
        level = std::clamp(level, 1, kMaxTableLevel);
        Sink& sink = sinks_.back();
        if (state_.destination != Destination::kText) {
            return;
        }
        // Tables nested in this cell come before its last paragraph, so they are finished first.
        CloseTables(sink, level);
        // \cell ends the cell's last paragraph, empty or not (after a \par it is an empty line); this
        // also opens the tables up to `level`.
        PushParagraph(state_.para, level);
        // Fetched only after PushParagraph, which may add tables and so move the elements of the
        // vector.
        OpenTable& open = sink.tables.back();
        RtfCell cell;
        cell.blocks = std::move(open.cell);
        open.cell.clear();
        // The contents have been taken out either way, so past 256 cells they are dropped and do
        // not run into the next cell.
        if (open.cells.size() < 256) {
            open.cells.push_back(std::move(cell));
        }
    }

    // Ends the row at `level`: open text becomes a last cell, deeper tables are closed, and the
    // gathered cells become a row shaped by `def`. Without cells no row is added.
    void EndRow(int level, const RowDefinition& def) {
        level = std::clamp(level, 1, kMaxTableLevel);
        Sink& sink = sinks_.back();
        if (state_.destination != Destination::kText) {
            return;
        }
        if (!sink.runs.empty()) {
            EndCell(level);
        }
        CloseTables(sink, level);
        // A row end without a cell before it may find no open table, and back() below needs one.
        while (static_cast<int>(sink.tables.size()) < level) {
            sink.tables.emplace_back();
        }
        OpenTable& open = sink.tables.back();
        // Paragraphs that \par ended but no \cell followed.
        if (!open.cell.empty()) {
            RtfCell cell;
            cell.blocks = std::move(open.cell);
            open.cell.clear();
            open.cells.push_back(std::move(cell));
        }
        if (!open.cells.empty()) {
            open.table.rows.push_back(MakeRow(std::move(open.cells), def));
        }
        open.cells.clear();
    }

    // The cells read, with the widths, borders and shading of the row definition.
    static RtfRow MakeRow(std::vector<RtfCell>&& contents, const RowDefinition& def) {
        // Works on a copy, as the definition may serve for further rows. Cells that are defined
        // but have no contents stay in the row, empty.
        RtfRow row = def.row;
        for (std::size_t i = 0; i < contents.size(); ++i) {
            if (i >= row.cells.size()) {
                // A cell beyond the definition looks like the last defined one and is an inch,
                // 1440 twips, wide. The merge flags are cleared, or its contents would count as
                // part of a neighbour.
                RtfCell extra = row.cells.empty() ? RtfCell{} : row.cells.back();
                // Wide enough in 64 bits: a hostile \cellx can put the last edge at INT_MAX.
                const long long edge = (row.cells.empty() ? row.left : row.cells.back().rightEdge) + 1440LL;
                extra.rightEdge = static_cast<int>(std::clamp<long long>(edge, INT_MIN, INT_MAX));
                extra.mergeFirst = extra.merged = extra.verticalFirst = extra.verticalMerged = false;
                row.cells.push_back(std::move(extra));
            }
            row.cells[i].blocks = std::move(contents[i].blocks);
        }
        // Runs after extra cells were added, because only then is it known which cell is last and
        // gets the row's right border.
        for (std::size_t i = 0; i < row.cells.size(); ++i) {
            RtfCell& cell = row.cells[i];
            auto fill = [](RtfBorder& border, const RtfBorder& fallback) {
                if (border.width == 0) {
                    border = fallback;
                }
            };
            fill(cell.borderTop, def.top);
            fill(cell.borderBottom, def.bottom);
            // The row's left and right borders are for its two ends; sides between cells take the
            // \trbrdrv border.
            fill(cell.borderLeft, i == 0 ? def.left : def.inside);
            fill(cell.borderRight, i + 1 == row.cells.size() ? def.right : def.inside);
        }
        return row;
    }

    RtfTokenizer tokens_;
    RtfDocument document_;
    // The innermost group's state; the words read now change this one.
    GroupState state_;
    std::vector<GroupState> stack_;
    std::vector<Sink> sinks_;
    std::size_t overflow_ = 0;
    int unicodeSkip_ = 0;
    bool afterStar_ = false;
    bool groupJustOpened_ = false;

    CodePageDecoder decoder_;
    // Text bytes not yet decoded, all of them in code page pendingPage_.
    std::string pendingBytes_;
    int pendingPage_ = 1252;
    int codePage_ = 1252;

    // From \deff; stands in where text has no \f of its own.
    int defaultFont_ = 0;
    std::map<int, FontEntry> fonts_;
    // The font table entry that names, \fcharset and \cpg now apply to.
    int tableFont_ = 0;
    std::string fontName_;
    // In file order, as text refers to them by index; an automatic entry has no value.
    std::vector<std::optional<RtfColour>> colours_;
    RtfColour colour_;
    bool colourSet_ = false;

    std::map<int, Style> styles_;
    // True from \s to the end of a style's entry, so that other text in the style sheet stores
    // nothing.
    bool defining_ = false;
    int definingStyle_ = 0;

    std::map<int, ListDefinition> lists_;
    ListDefinition building_;
    std::map<int, int> overrides_;  // \ls to \listid
    int overrideList_ = 0;
    // By \ls number, the last number given at each level. Kept for the whole document, so a list
    // goes on counting after other text.
    std::map<int, std::array<int, 9>> counters_;

    RtfTabKind tabKind_ = RtfTabKind::kLeft;
    RtfTabLeader tabLeader_ = RtfTabLeader::kNone;
    BorderTarget border_ = BorderTarget::kNone;
    RowDefinition rowDef_;
    RowDefinition nestRowDef_;

    RtfPicture picture_;
    int pictureNibble_ = -1;
    // Counts over all pictures, so it is not reset with picture_.
    std::size_t pictureBytes_ = 0;

    std::string fieldInstruction_;
    int footnoteCount_ = 0;
    // Like sectionEnded_ below, waits for the next body block that can take a break.
    bool pageBreak_ = false;
    bool tableBreak_ = false;  // the body's next table starts a page
    bool sectionEnded_ = false;
    bool sectionBreaks_ = true;
    int sectionCount_ = 0;
};

}  // namespace

// Each call has a Parser of its own, so fonts, counters and open groups do not carry over to the
// next document. Unbalanced braces and unknown words do not stop the reading; what was understood
// is returned.
RtfDocument ParseRtf(std::string_view bytes) {
    return Parser(bytes).Run();
}
