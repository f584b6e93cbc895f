#include "rtf/rtf_parser.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "rtf/code_page.h"
#include "rtf/rtf_tokenizer.h"

namespace {

enum class Destination { kText, kSkip, kFontTable, kColourTable };

// Everything a group saves on '{' and restores on '}'.
struct GroupState {
    Destination destination = Destination::kText;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int fontSize = 24;
    int font = -1;  // -1: the default font
    int colour = 0;
    int skipAfterUnicode = 1;  // \ucN
    RtfAlignment alignment = RtfAlignment::kLeft;
};

// Groups nested deeper than this are not pushed one by one; they only count, and take their parent's
// state back when they close.
constexpr std::size_t kMaxDepth = 4096;

// Destinations the model has no room for; their groups are passed over whole.
bool IsSkippedDestination(const std::string& word) {
    static const char* const kWords[] = {
        "stylesheet",   "info",      "pict",           "header",     "headerl",
        "headerr",      "headerf",   "footer",         "footerl",    "footerr",
        "footerf",      "fldinst",   "object",         "listtable",  "listoverridetable",
        "revtbl",       "rsidtbl",   "generator",      "themedata",  "colorschememapping",
        "latentstyles", "datastore", "xmlnstbl",       "footnote",   "annotation",
        "bkmkstart",    "bkmkend",   "shppict",        "nonshppict", "filetbl",
        "pgdsctbl",     "mmathPr",   "fonttbl_panose",
    };
    return std::any_of(std::begin(kWords), std::end(kWords), [&](const char* w) { return word == w; });
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c >= 0xD800 && c <= 0xDFFF) {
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

class Parser {
  public:
    explicit Parser(std::string_view bytes) : tokens_(bytes) { stack_.reserve(64); }

    RtfDocument Run() {
        for (RtfToken token = tokens_.Next(); token.kind != RtfToken::Kind::kEnd; token = tokens_.Next()) {
            Handle(token);
        }
        if (!paragraph_.runs.empty()) {
            // Past the last group: the alignment is the one the text was written with.
            document_.paragraphs.push_back(std::move(paragraph_));
        }
        return std::move(document_);
    }

  private:
    void Handle(const RtfToken& token) {
        switch (token.kind) {
            case RtfToken::Kind::kGroupStart:
                unicodeSkip_ = 0;
                afterStar_ = false;
                if (stack_.size() < kMaxDepth) {
                    stack_.push_back(state_);
                } else {
                    ++overflow_;
                }
                groupJustOpened_ = true;
                return;
            case RtfToken::Kind::kGroupEnd:
                unicodeSkip_ = 0;
                afterStar_ = false;
                groupJustOpened_ = false;
                CloseGroup();
                return;
            case RtfToken::Kind::kControlWord:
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
                if (SkippingForUnicode()) {
                    return;
                }
                Character(CodePageToUnicode(codePage_, token.byte));
                break;
            case RtfToken::Kind::kText:
                if (SkippingForUnicode()) {
                    return;
                }
                Character(CodePageToUnicode(codePage_, token.byte));
                break;
            case RtfToken::Kind::kEnd:
                return;
        }
        groupJustOpened_ = false;
    }

    bool SkippingForUnicode() {
        if (unicodeSkip_ > 0) {
            --unicodeSkip_;
            return true;
        }
        return false;
    }

    void CloseGroup() {
        if (state_.destination == Destination::kFontTable && !fontName_.empty()) {
            FinishFontName();
        }
        if (overflow_ > 0) {
            --overflow_;
            return;
        }
        if (stack_.empty()) {
            return;  // an unbalanced brace
        }
        const Destination inner = state_.destination;
        state_ = stack_.back();
        stack_.pop_back();
        if (inner == Destination::kFontTable && state_.destination != Destination::kFontTable) {
            fontName_.clear();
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
            case '~':
                Character(0x00A0);
                return;
            case '_':
                Character(0x2011);
                return;
            case '\t':
                Character('\t');
                return;
            default:
                return;  // \- optional hyphen, \| formula and the like print nothing
        }
    }

    void ControlWord(const RtfToken& token) {
        const std::string& w = token.word;
        const int p = token.parameter;
        const bool on = !token.hasParameter || p != 0;
        const bool starred = afterStar_;
        afterStar_ = false;

        // A destination keyword opening a group.
        if (w == "fonttbl") {
            state_.destination = Destination::kFontTable;
            return;
        }
        if (w == "colortbl") {
            state_.destination = Destination::kColourTable;
            colourSet_ = false;
            return;
        }
        if (IsSkippedDestination(w) || (starred && groupJustOpened_)) {
            state_.destination = Destination::kSkip;
            return;
        }
        if (state_.destination == Destination::kSkip) {
            return;
        }
        if (state_.destination == Destination::kColourTable) {
            ColourTableWord(w, p);
            return;
        }

        if (w == "ansicpg") {
            codePage_ = p;
        } else if (w == "deff") {
            defaultFont_ = p;
        } else if (w == "uc") {
            state_.skipAfterUnicode = std::clamp(p, 0, 16);
        } else if (w == "u" && token.hasParameter) {
            Character(static_cast<char32_t>(p < 0 ? p + 65536 : p));
            unicodeSkip_ = state_.skipAfterUnicode;
        } else if (w == "f") {
            if (state_.destination == Destination::kFontTable) {
                if (!fontName_.empty()) {
                    FinishFontName();
                }
                tableFont_ = p;
            } else {
                state_.font = p;
            }
        } else if (state_.destination == Destination::kFontTable) {
            return;  // font family, charset and pitch are not kept
        } else if (w == "par" || w == "row" || w == "page" || w == "sect") {
            EndParagraph();
        } else if (w == "line") {
            Character(0x2028);
        } else if (w == "tab" || w == "cell") {
            Character('\t');
        } else if (w == "b") {
            state_.bold = on;
        } else if (w == "i") {
            state_.italic = on;
        } else if (w == "ul") {
            state_.underline = on;
        } else if (w == "ulnone") {
            state_.underline = false;
        } else if (w == "fs") {
            state_.fontSize = token.hasParameter && p > 0 ? std::min(p, 3276) : 24;
        } else if (w == "cf") {
            state_.colour = p;
        } else if (w == "plain") {
            state_.bold = state_.italic = state_.underline = false;
            state_.fontSize = 24;
            state_.font = -1;
            state_.colour = 0;
        } else if (w == "pard") {
            state_.alignment = RtfAlignment::kLeft;
        } else if (w == "ql") {
            state_.alignment = RtfAlignment::kLeft;
        } else if (w == "qc") {
            state_.alignment = RtfAlignment::kCentre;
        } else if (w == "qr") {
            state_.alignment = RtfAlignment::kRight;
        } else if (w == "qj") {
            state_.alignment = RtfAlignment::kJustify;
        } else if (w == "margl") {
            document_.marginLeft = p;
        } else if (w == "margr") {
            document_.marginRight = p;
        } else if (w == "margt") {
            document_.marginTop = p;
        } else if (w == "margb") {
            document_.marginBottom = p;
        } else if (w == "paperw") {
            document_.paperWidth = p;
        } else if (w == "paperh") {
            document_.paperHeight = p;
        } else {
            SpecialCharacter(w);
        }
    }

    void SpecialCharacter(const std::string& w) {
        static const std::pair<const char*, char32_t> kCharacters[] = {
            {"emdash", 0x2014},  {"endash", 0x2013},    {"bullet", 0x2022},    {"lquote", 0x2018},
            {"rquote", 0x2019},  {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003},
            {"enspace", 0x2002}, {"qmspace", 0x2005},
        };
        for (const auto& [name, c] : kCharacters) {
            if (w == name) {
                Character(c);
                return;
            }
        }
    }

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

    void Character(char32_t c) {
        switch (state_.destination) {
            case Destination::kSkip:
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
                    colours_.push_back(colourSet_ ? std::optional<RtfColour>(colour_) : std::nullopt);
                    colour_ = RtfColour{};
                    colourSet_ = false;
                }
                return;
            case Destination::kText:
                break;
        }
        paragraph_.alignment = state_.alignment;
        RtfRun run = CurrentFormat();
        if (!paragraph_.runs.empty() && paragraph_.runs.back().SameFormat(run)) {
            AppendUtf8(paragraph_.runs.back().text, c);
        } else {
            AppendUtf8(run.text, c);
            paragraph_.runs.push_back(std::move(run));
        }
    }

    void FinishFontName() {
        const std::size_t first = fontName_.find_first_not_of(' ');
        if (first != std::string::npos && fontNames_.size() < 4096) {
            fontNames_[tableFont_] = fontName_.substr(first, fontName_.find_last_not_of(' ') - first + 1);
        }
        fontName_.clear();
    }

    RtfRun CurrentFormat() const {
        RtfRun run;
        run.bold = state_.bold;
        run.italic = state_.italic;
        run.underline = state_.underline;
        run.fontSize = state_.fontSize;
        const auto font = fontNames_.find(state_.font < 0 ? defaultFont_ : state_.font);
        if (font != fontNames_.end()) {
            run.fontName = font->second;
        }
        if (state_.colour >= 0 && static_cast<std::size_t>(state_.colour) < colours_.size() &&
            colours_[static_cast<std::size_t>(state_.colour)]) {
            run.hasColour = true;
            run.colour = *colours_[static_cast<std::size_t>(state_.colour)];
        }
        return run;
    }

    void EndParagraph() {
        if (state_.destination != Destination::kText) {
            return;
        }
        paragraph_.alignment = state_.alignment;
        document_.paragraphs.push_back(std::move(paragraph_));
        paragraph_ = RtfParagraph{};
    }

    RtfTokenizer tokens_;
    RtfDocument document_;
    RtfParagraph paragraph_;
    GroupState state_;
    std::vector<GroupState> stack_;
    std::size_t overflow_ = 0;
    int unicodeSkip_ = 0;
    bool afterStar_ = false;
    bool groupJustOpened_ = false;
    int codePage_ = 1252;
    int defaultFont_ = 0;
    std::map<int, std::string> fontNames_;
    int tableFont_ = 0;
    std::string fontName_;
    std::vector<std::optional<RtfColour>> colours_;
    RtfColour colour_;
    bool colourSet_ = false;
};

}  // namespace

RtfDocument ParseRtf(std::string_view bytes) {
    return Parser(bytes).Run();
}
