// The RTF reader: snippets and the paragraphs, runs and page geometry they read as, the code pages, and
// hostile input that must read without running past the bytes.
#include "rtf/rtf_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "rtf/code_page.h"

namespace {

// The document's text, paragraphs joined with '|', runs separated by '/'.
std::string Outline(const RtfDocument& document) {
    std::string out;
    for (std::size_t p = 0; p < document.paragraphs.size(); ++p) {
        if (p > 0) {
            out += '|';
        }
        const auto& runs = document.paragraphs[p].runs;
        for (std::size_t r = 0; r < runs.size(); ++r) {
            out += (r > 0 ? "/" : "") + runs[r].text;
        }
    }
    return out;
}

TEST(RtfParserTest, TextOfSnippets) {
    const struct {
        const char* label;
        std::string rtf;
        std::string outline;
    } cases[] = {
        {"paragraphs", R"({\rtf1 One\par Two\par})", "One|Two"},
        {"text after the last par", R"({\rtf1 One\par Two})", "One|Two"},
        {"empty paragraph kept", R"({\rtf1 A\par\par B})", "A||B"},
        {"line and tab", R"({\rtf1 a\line b\tab c})", "a\u2028b\tc"},
        {"escaped braces and backslash", R"({\rtf1 \{x\}\\})", "{x}\\"},
        {"line ends in the file are not text", "{\\rtf1 ab\r\ncd}", "abcd"},
        {"delimiting space eaten, second kept", R"({\rtf1\b  x})", " x"},
        {"hex byte in 1252", R"({\rtf1\ansi\ansicpg1252 caf\'e9 \'80})", "caf\u00e9 \u20ac"},
        {"hex byte in 1251", R"({\rtf1\ansi\ansicpg1251 \'c0\'e1})", "\u0410\u0431"},
        {"unknown code page reads as 1252", R"({\rtf1\ansicpg1253 \'e9})", "\u00e9"},
        {"unicode skips one by default", R"({\rtf1 \u8364?x})", "\u20acx"},
        {"negative unicode", R"({\rtf1 \u-4064?})", "\uf020"},
        {"uc2 skips two, a hex byte is one", R"({\rtf1\uc2 \u233\'65\'27z})", "\u00e9z"},
        {"uc0 skips nothing", R"({\rtf1\uc0 \u233 e})", "\u00e9e"},
        {"skip ends at a group end", R"({\rtf1 {\uc3 \u233 a}b})", "\u00e9b"},
        {"uc restored after the group", R"({\rtf1 {\uc0 x}\u233?y})", "x\u00e9y"},
        {"starred destination skipped", R"({\rtf1 a{\*\generator Word;}b})", "ab"},
        {"unknown starred destination skipped", R"({\rtf1 a{\*\somethingnew {x} y}b})", "ab"},
        {"info, stylesheet, header, footer skipped",
         R"({\rtf1{\info{\title T}}{\stylesheet{\s0 Normal;}}{\header H}{\footer F}body})", "body"},
        {"picture skipped, also binary data", "{\\rtf1 a{\\pict\\bin3 }}}}b}", "ab"},
        {"field keeps its result", R"({\rtf1 {\field{\*\fldinst HYPERLINK "x"}{\fldrslt shown}}})", "shown"},
        {"special characters", R"({\rtf1 \emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote\~})",
         "\u2014\u2013\u2022\u2018\u2019\u201c\u201d\u00a0"},
        {"optional hyphen prints nothing", R"({\rtf1 hy\-phen})", "hyphen"},
        {"backslash at a line end is a paragraph", "{\\rtf1 a\\\nb}", "a|b"},
        {"not RTF at all", "plain \xe9", "plain \u00e9"},
        {"unbalanced braces", "}}{\\rtf1 a}}}{b", "ab"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Outline(ParseRtf(c.rtf)), c.outline) << c.label;
    }
}

TEST(RtfParserTest, CharacterFormattingFollowsGroups) {
    const RtfDocument document = ParseRtf(
        R"({\rtf1\deff1{\fonttbl{\f0\froman\fcharset0 Times New Roman;}{\f1\fswiss{\*\panose 020b}Arial;}})"
        R"({\colortbl;\red255\green0\blue0;\red0\green0\blue128;})"
        R"(plain {\b bold {\i both}} {\ul under\ulnone  none} \f0\fs40 big\cf1  red\cf2  navy\cf0  auto)"
        R"(\b\i\plain  reset\b1  b1\b0  b0})");
    ASSERT_EQ(document.paragraphs.size(), 1u);
    const auto& runs = document.paragraphs[0].runs;
    struct Expected {
        std::string text;
        bool bold, italic, underline;
        int size;
        std::string font;
        bool hasColour;
        RtfColour colour;
    };
    const Expected expected[] = {
        {"plain ", false, false, false, 24, "Arial", false, {}},
        {"bold ", true, false, false, 24, "Arial", false, {}},
        {"both", true, true, false, 24, "Arial", false, {}},
        {" ", false, false, false, 24, "Arial", false, {}},
        {"under", false, false, true, 24, "Arial", false, {}},
        {" none ", false, false, false, 24, "Arial", false, {}},
        {"big", false, false, false, 40, "Times New Roman", false, {}},
        {" red", false, false, false, 40, "Times New Roman", true, {255, 0, 0}},
        {" navy", false, false, false, 40, "Times New Roman", true, {0, 0, 128}},
        {" auto", false, false, false, 40, "Times New Roman", false, {}},
        {" reset", false, false, false, 24, "Arial", false, {}},
        {" b1", true, false, false, 24, "Arial", false, {}},
        {" b0", false, false, false, 24, "Arial", false, {}},
    };
    ASSERT_EQ(runs.size(), std::size(expected)) << Outline(document);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Expected& e = expected[i];
        EXPECT_EQ(runs[i].text, e.text) << i;
        EXPECT_EQ(runs[i].bold, e.bold) << e.text;
        EXPECT_EQ(runs[i].italic, e.italic) << e.text;
        EXPECT_EQ(runs[i].underline, e.underline) << e.text;
        EXPECT_EQ(runs[i].fontSize, e.size) << e.text;
        EXPECT_EQ(runs[i].fontName, e.font) << e.text;
        EXPECT_EQ(runs[i].hasColour, e.hasColour) << e.text;
        if (e.hasColour) {
            EXPECT_EQ(runs[i].colour, e.colour) << e.text;
        }
    }
}

TEST(RtfParserTest, ParagraphAlignment) {
    const RtfDocument document =
        ParseRtf(R"({\rtf1\qc centre\par right\qr\par\pard left\par\qj justified\par\ql l\par\qr last})");
    const RtfAlignment expected[] = {RtfAlignment::kCentre,  RtfAlignment::kRight, RtfAlignment::kLeft,
                                     RtfAlignment::kJustify, RtfAlignment::kLeft,  RtfAlignment::kRight};
    ASSERT_EQ(document.paragraphs.size(), std::size(expected)) << Outline(document);
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(document.paragraphs[i].alignment, expected[i]) << i;
    }
}

TEST(RtfParserTest, PageGeometryInTwips) {
    const RtfDocument defaults = ParseRtf(R"({\rtf1 x})");
    EXPECT_EQ(defaults.marginLeft, 1800);
    EXPECT_EQ(defaults.marginRight, 1800);
    EXPECT_EQ(defaults.marginTop, 1440);
    EXPECT_EQ(defaults.marginBottom, 1440);
    EXPECT_EQ(defaults.paperWidth, 12240);
    EXPECT_EQ(defaults.paperHeight, 15840);

    const RtfDocument set = ParseRtf(
        R"({\rtf1\paperw11906\paperh16838\margl1134\margr567\margt850\margb283\landscape{\info\margl1 x}y})");
    EXPECT_EQ(set.marginLeft, 1134);
    EXPECT_EQ(set.marginRight, 567);
    EXPECT_EQ(set.marginTop, 850);
    EXPECT_EQ(set.marginBottom, 283);
    EXPECT_EQ(set.paperWidth, 11906);
    EXPECT_EQ(set.paperHeight, 16838);
}

TEST(RtfParserTest, HostileInputReadsWithinTheBytes) {
    const std::string cases[] = {
        "\\",
        "{\\rtf1\\'",
        "{\\rtf1\\'e",
        "{\\rtf1\\'zz ok}",
        "{\\rtf1\\u",
        "{\\rtf1\\u99999999999999999999 x}",
        "{\\rtf1\\bin999999999",
        "{\\rtf1\\fs-5 a\\fs99999999 b}",
        "{\\rtf1\\cf-1 a\\cf99 b}",
        std::string(100000, '{') + "deep" + std::string(100000, '}'),
        "{\\rtf1\\" + std::string(1000, 'x') + "1234567890123 tail}",
        "{\\fonttbl{\\f0 Unclosed",
        "{\\colortbl\\red999;}{\\rtf1\\cf1 a}",
        std::string("{\\rtf1 a\0b}", 11),
    };
    for (const std::string& rtf : cases) {
        const RtfDocument document = ParseRtf(rtf);
        for (const auto& paragraph : document.paragraphs) {
            for (const auto& run : paragraph.runs) {
                EXPECT_FALSE(run.text.empty());
            }
        }
    }
    EXPECT_EQ(Outline(ParseRtf(std::string(100000, '{') + "deep" + std::string(100000, '}'))), "deep");
    EXPECT_EQ(Outline(ParseRtf("{\\rtf1\\'zz ok}")), "zz ok");
    EXPECT_EQ(ParseRtf("{\\colortbl;\\red999\\green-3\\blue7;}{\\cf1 a}").paragraphs[0].runs[0].colour,
              (RtfColour{255, 0, 7}));
}

TEST(CodePageTest, Windows1252AndFallback) {
    EXPECT_EQ(CodePageToUnicode(1252, 'A'), U'A');
    EXPECT_EQ(CodePageToUnicode(1252, 0x80), U'\u20AC');
    EXPECT_EQ(CodePageToUnicode(1252, 0x9F), U'\u0178');
    EXPECT_EQ(CodePageToUnicode(1252, 0xE9), U'\u00E9');
    EXPECT_EQ(CodePageToUnicode(1251, 0xFF), U'\u044F');
    EXPECT_EQ(CodePageToUnicode(1251, 0x41), U'A');
    EXPECT_EQ(CodePageToUnicode(437, 0x80), U'\u20AC');
}

}  // namespace
