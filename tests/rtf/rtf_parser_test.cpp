// The RTF reader: snippets and the paragraphs, runs and page geometry they read as, the code pages, and
// hostile input that must read without running past the bytes.
#include "rtf/rtf_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "rtf/code_page.h"

namespace {

// The text of blocks, paragraphs joined with '|', runs separated by '/'; a table is "[" rows "]", its rows
// joined with '#' and its cells with '!'.
std::string Outline(const std::vector<RtfBlock>& blocks) {
    std::string out;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        // The separator goes before each block but the first, so an empty paragraph still shows:
        // A, nothing, B reads as "A||B".
        if (b > 0) {
            out += '|';
        }
        if (blocks[b].isTable) {
            out += '[';
            const auto& rows = blocks[b].table.rows;
            for (std::size_t r = 0; r < rows.size(); ++r) {
                out += r > 0 ? "#" : "";
                for (std::size_t c = 0; c < rows[r].cells.size(); ++c) {
                    // A cell holds blocks of its own, so the function calls itself here and a
                    // table inside a cell comes out as brackets within brackets.
                    out += (c > 0 ? "!" : "") + Outline(rows[r].cells[c].blocks);
                }
            }
            out += ']';
            continue;
        }
        const auto& runs = blocks[b].paragraph.runs;
        for (std::size_t r = 0; r < runs.size(); ++r) {
            // A run with a picture index of 0 or more shows as a marker in place of its text. The
            // slash makes run boundaries visible, so an expected outline also checks that text of
            // equal formatting was joined into one run.
            out += (r > 0 ? "/" : "") + (runs[r].picture >= 0 ? "<picture>" : runs[r].text);
        }
    }
    return out;
}

std::string Outline(const RtfDocument& document) {
    return Outline(document.blocks);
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
        {"code page 1253", R"({\rtf1\ansicpg1253 \'e9})", "\u03b9"},
        {"unknown code page reads as 1252", R"({\rtf1\ansicpg77777 \'e9})", "\u00e9"},
        {"unicode skips one by default", R"({\rtf1 \u8364?x})", "\u20acx"},
        {"negative unicode", R"({\rtf1 \u-4064?})", "\uf020"},
        {"uc2 skips two, a hex byte is one", R"({\rtf1\uc2 \u233\'65\'27z})", "\u00e9z"},
        {"uc0 skips nothing", R"({\rtf1\uc0 \u233 e})", "\u00e9e"},
        {"skip ends at a group end", R"({\rtf1 {\uc3 \u233 a}b})", "\u00e9b"},
        {"uc restored after the group", R"({\rtf1 {\uc0 x}\u233?y})", "x\u00e9y"},
        {"starred destination skipped", R"({\rtf1 a{\*\generator Word;}b})", "ab"},
        {"unknown starred destination skipped", R"({\rtf1 a{\*\somethingnew {x} y}b})", "ab"},
        {"info, stylesheet, header, footer not in the body",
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
        // The label is printed on failure, since the snippets are hard to tell apart by their
        // outlines.
        EXPECT_EQ(Outline(ParseRtf(c.rtf)), c.outline) << c.label;
    }
}

// Walks one paragraph through formatting changes and expects a new run at each change. A group's
// formatting ends with its brace, \plain goes back to the font named by \deff1 and to size 24, and
// \cf0 goes back to no colour. Sizes are in half points, so 24 is 12 point and \fs40 is 20 point.
TEST(RtfParserTest, CharacterFormattingFollowsGroups) {
    const RtfDocument document = ParseRtf(
        R"({\rtf1\deff1{\fonttbl{\f0\froman\fcharset0 Times New Roman;}{\f1\fswiss{\*\panose 020b}Arial;}})"
        R"({\colortbl;\red255\green0\blue0;\red0\green0\blue128;})"
        R"(plain {\b bold {\i both}} {\ul under\ulnone  none} \f0\fs40 big\cf1  red\cf2  navy\cf0  auto)"
        R"(\b\i\plain  reset\b1  b1\b0  b0})");
    ASSERT_EQ(document.blocks.size(), 1u);
    const auto& runs = document.blocks[0].paragraph.runs;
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
    // The sizes must agree before the loop, because it indexes expected by the run number. The
    // outline in the message shows where the runs were split differently.
    ASSERT_EQ(runs.size(), std::size(expected)) << Outline(document);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Expected& e = expected[i];
        EXPECT_EQ(runs[i].text, e.text) << i;
        EXPECT_EQ(runs[i].bold, e.bold) << e.text;
        EXPECT_EQ(runs[i].italic, e.italic) << e.text;
        EXPECT_EQ(runs[i].underline != RtfUnderline::kNone, e.underline) << e.text;
        EXPECT_EQ(runs[i].fontSize, e.size) << e.text;
        EXPECT_EQ(runs[i].fontName, e.font) << e.text;
        EXPECT_EQ(runs[i].hasColour, e.hasColour) << e.text;
        // The colour is compared only when the run has one; for the others the table holds just a
        // placeholder.
        if (e.hasColour) {
            EXPECT_EQ(runs[i].colour, e.colour) << e.text;
        }
    }
}

TEST(RtfParserTest, ParagraphAlignment) {
    // Alignment counts as it stands when the paragraph ends: "right" begins with the inherited
    // \qc, yet the \qr after its text still makes it right-aligned. \pard brings back left, and
    // the last paragraph ends with the group, without a \par.
    const RtfDocument document =
        ParseRtf(R"({\rtf1\qc centre\par right\qr\par\pard left\par\qj justified\par\ql l\par\qr last})");
    const RtfAlignment expected[] = {RtfAlignment::kCentre,  RtfAlignment::kRight, RtfAlignment::kLeft,
                                     RtfAlignment::kJustify, RtfAlignment::kLeft,  RtfAlignment::kRight};
    ASSERT_EQ(document.blocks.size(), std::size(expected)) << Outline(document);
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(document.blocks[i].paragraph.alignment, expected[i]) << i;
    }
}

TEST(RtfParserTest, PageGeometryInTwips) {
    // With no page words in the file the defaults apply. A twip is 1/1440 inch, so the paper is
    // 8.5 by 11 inches, with side margins of 1.25 inches and 1 inch at top and bottom.
    const RtfDocument defaults = ParseRtf(R"({\rtf1 x})");
    EXPECT_EQ(defaults.marginLeft, 1800);
    EXPECT_EQ(defaults.marginRight, 1800);
    EXPECT_EQ(defaults.marginTop, 1440);
    EXPECT_EQ(defaults.marginBottom, 1440);
    EXPECT_EQ(defaults.paperWidth, 12240);
    EXPECT_EQ(defaults.paperHeight, 15840);

    // The \margl1 stands inside \info, which is skipped, so the left margin must stay 1134.
    // \landscape does not swap width and height: the values are kept as written.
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
    // Covers input that stops inside an escape, numbers too large for an int, a \bin count beyond
    // the end, colour indexes outside the table, very deep nesting and unclosed groups. The last
    // entry gives its length of 11 because the zero byte would otherwise end the literal.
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
        // Reaching the end of the loop is the main check here. The inner one adds a rule that
        // holds even for broken input: a run in a top-level paragraph never has empty text.
        const RtfDocument document = ParseRtf(rtf);
        for (const auto& block : document.blocks) {
            for (const auto& run : block.paragraph.runs) {
                EXPECT_FALSE(run.text.empty());
            }
        }
    }
    // The nesting must not cost the text: 100000 open groups still give "deep", although there is
    // no \rtf1 at all.
    EXPECT_EQ(Outline(ParseRtf(std::string(100000, '{') + "deep" + std::string(100000, '}'))), "deep");
    // When no hex digits follow \', the escape itself is dropped and the characters after it
    // remain as text.
    EXPECT_EQ(Outline(ParseRtf("{\\rtf1\\'zz ok}")), "zz ok");
    // Colour parts are clamped to 0..255, so 999 becomes 255 and -3 becomes 0, while 7 stays. The
    // lone semicolon after \colortbl fills entry 0, which makes this colour number 1.
    EXPECT_EQ(ParseRtf("{\\colortbl;\\red999\\green-3\\blue7;}{\\cf1 a}").blocks[0].paragraph.runs[0].colour,
              (RtfColour{255, 0, 7}));
}

// Covers input where the blocks or runs differ from the plain order of the text. In the nested
// table the outer cell holds "out", the inner table and an empty paragraph, hence the "|" before
// the closing bracket. The list label is built from the list table, so the stored "9." gives way
// to "a)" and then "b)", counting on from one paragraph to the next. A footnote leaves only its
// number in the body, as a run of its own because it is superscript.
TEST(RtfParserTest, StructureOfSnippets) {
    // In the rows on code pages, a font's \fcharset decides before \ansicpg, and a font without
    // one falls back to \ansicpg. Byte pairs may span two hex escapes but not a brace: 96 followed
    // by 7b is one character, while with a brace between them the 96 becomes U+FFFD and the 7b
    // reads as a plain "{".
    const struct {
        const char* label;
        std::string rtf;
        std::string outline;
    } cases[] = {
        {"table of two rows",
         R"({\rtf1\trowd\cellx1000\cellx2000\intbl a\cell b\cell\row\trowd\cellx1000\cellx2000)"
         R"(\intbl c\cell d\cell\row\pard after\par})",
         "[a!b#c!d]|after"},
        {"two paragraphs in a cell", R"({\rtf1\trowd\cellx3000\pard\intbl one\par two\cell\row})",
         "[one|two]"},
        {"nested table",
         R"({\rtf1\pard\intbl\itap1 out\par\pard\intbl\itap2 in1\nestcell in2\nestcell)"
         R"({\*\nesttableprops\trowd\cellx500\cellx900\nestrow}{\nonesttables\par}\pard\intbl\itap1 )"
         R"(\cell\trowd\cellx3000\row})",
         "[out|[in1!in2]|]"},
        {"hidden text and hidden paragraph", R"({\rtf1 a{\v secret}b\par{\v gone\par}c\par})", "ab|c"},
        {"header, footer and footnote not in the body",
         R"({\rtf1{\header H\chpgn}{\footerf F}x{\super\chftn}{\footnote\pard{\super\chftn} note}y})",
         "x/1/y"},
        {"listtext replaced by the list table's label",
         R"({\rtf1{\*\listtable{\list{\listlevel\levelnfc4\levelstartat1{\leveltext\'02\'00);}\li720\fi-360})"
         R"(\listid7}}{\*\listoverridetable{\listoverride\listid7\ls1}})"
         R"({\listtext 9.\tab}\pard\ls1 first\par{\listtext 9.\tab}\pard\ls1 second\par})",
         "a)\t/first|b)\t/second"},
        {"listtext kept without a list table", R"({\rtf1{\pntext 1.\tab}\pard first\par})", "1.\t/first"},
        {"upr reads its unicode half", R"({\rtf1 {\upr{ansi}{\*\ud{uni}}}})", "uni"},
        {"picture", "{\\rtf1 a{\\pict\\pngblip\\picw1\\pich1 89504e47}b}", "a/<picture>/b"},
        {"emf inside shppict, nonshppict skipped",
         "{\\rtf1 {\\*\\shppict{\\pict\\emfblip 0100}}{\\nonshppict{\\pict\\wmetafile8 0100}}}", "<picture>"},
        {"page field", R"({\rtf1 {\field{\*\fldinst PAGE}{\fldrslt 7}}})", "7"},
        {"1250 via ansicpg", R"({\rtf1\ansi\ansicpg1250 \'b9\'ea})", "\u0105\u0119"},
        {"fcharset 177 wins over ansicpg",
         R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0 Arial;}{\f1\fcharset177 David;}}\f1 \'f9\'ec\f0  \'e9})",
         "\u05e9\u05dc/ \u00e9"},
        {"double-byte 932, a lead byte cut off by a group", R"({\rtf1\ansi\ansicpg932 \'93\'fa\'96{\'7b}})",
         "\u65e5\ufffd{"},
        {"shift-jis from fcharset128", R"({\rtf1{\fonttbl{\f1\fcharset128 MS Mincho;}}\f1 \'93\'fa\'96\'7b})",
         "\u65e5\u672c"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Outline(ParseRtf(c.rtf)), c.outline) << c.label;
    }
}

TEST(RtfParserTest, ParagraphAndCharacterProperties) {
    const RtfDocument document = ParseRtf(
        R"({\rtf1{\colortbl;\red255\green255\blue255;\red0\green0\blue128;\red255\green255\blue0;})"
        R"(\pard\li1440\ri720\fi-360\sb120\sa240\sl360\slmult1\keep\tqr\tldot\tx9000\tqdec\tx5000 one\par)"
        R"(\pard\pagebb\rtlpar\brdrb\brdrs\brdrw15\cbpat3 two\par)"
        R"(\pard {\super s}{\sub b}{\strike x}{\uldb d}{\ulw w}{\uld o}{\caps c}{\scaps k}{\up4 u})"
        R"({\cf1\highlight2 white on navy}{\chcbpat3 shaded}{\charscalex80 n}{\expndtw20 e}\page three\sect)"
        R"( four\sect\sectd\sbknone five\par})");
    // The six blocks are "one", "two", the paragraph of many runs, "three", "four" and "five";
    // \page and \sect end a paragraph just as \par does.
    ASSERT_EQ(document.blocks.size(), 6u) << Outline(document);
    const RtfParagraph& one = document.blocks[0].paragraph;
    EXPECT_EQ(one.leftIndent, 1440);
    EXPECT_EQ(one.rightIndent, 720);
    EXPECT_EQ(one.firstIndent, -360);
    EXPECT_EQ(one.spaceBefore, 120);
    EXPECT_EQ(one.spaceAfter, 240);
    // With \slmult1 the number counts in 240ths of a line, so 360 means one and a half lines.
    EXPECT_EQ(one.lineSpacing, 360);
    EXPECT_TRUE(one.lineMultiple);
    EXPECT_TRUE(one.keepTogether);
    ASSERT_EQ(one.tabs.size(), 2u);
    // Tabs come out sorted by position, although 9000 is written first. The kind and leader belong
    // to the next \tx only: the dots given for 9000 must not carry over to 5000.
    EXPECT_EQ(one.tabs[0].position, 5000);
    EXPECT_EQ(one.tabs[0].kind, RtfTabKind::kDecimal);
    EXPECT_EQ(one.tabs[0].leader, RtfTabLeader::kNone);
    EXPECT_EQ(one.tabs[1].position, 9000);
    EXPECT_EQ(one.tabs[1].kind, RtfTabKind::kRight);
    EXPECT_EQ(one.tabs[1].leader, RtfTabLeader::kDots);

    const RtfParagraph& two = document.blocks[1].paragraph;
    EXPECT_TRUE(two.pageBreakBefore);
    EXPECT_TRUE(two.rightToLeft);
    // \brdrb chooses the side that the following style and width words apply to, so the top border
    // keeps width 0.
    EXPECT_EQ(two.borderBottom.width, 15);
    EXPECT_EQ(two.borderTop.width, 0);
    EXPECT_TRUE(two.hasShading);
    // Colour numbers start at the empty entry 0, so \cbpat3 picks the third colour written out,
    // yellow.
    EXPECT_EQ(two.shading, (RtfColour{255, 255, 0}));
    EXPECT_EQ(one.leftIndent, 1440) << "\\pard resets";
    EXPECT_EQ(two.leftIndent, 0);

    const auto& runs = document.blocks[2].paragraph.runs;
    // Each of the 13 braced groups has formatting of its own and so makes its own run; the indexes
    // below follow their order in the snippet. A group added in the middle shifts the ones after
    // it.
    ASSERT_GE(runs.size(), 13u) << Outline(document);
    EXPECT_EQ(runs[0].vertical, RtfVertical::kSuperscript);
    EXPECT_EQ(runs[1].vertical, RtfVertical::kSubscript);
    EXPECT_TRUE(runs[2].strike);
    EXPECT_EQ(runs[3].underline, RtfUnderline::kDouble);
    EXPECT_EQ(runs[4].underline, RtfUnderline::kWords);
    EXPECT_EQ(runs[5].underline, RtfUnderline::kDotted);
    EXPECT_TRUE(runs[6].caps);
    EXPECT_TRUE(runs[7].smallCaps);
    EXPECT_EQ(runs[8].raise, 4);
    EXPECT_EQ(runs[9].text, "white on navy");
    EXPECT_EQ(runs[9].colour, (RtfColour{255, 255, 255}));
    ASSERT_TRUE(runs[9].hasBackground);
    EXPECT_EQ(runs[9].background, (RtfColour{0, 0, 128}));
    // \chcbpat fills the same background field as \highlight does in the run before.
    EXPECT_EQ(runs[10].background, (RtfColour{255, 255, 0}));
    EXPECT_EQ(runs[11].scale, 80);
    EXPECT_EQ(runs[12].spacing, 20);
    // \page ends the paragraph and starts the next on a new page; so does a section, unless \sbknone.
    EXPECT_TRUE(document.blocks[3].paragraph.pageBreakBefore) << Outline(document);
    EXPECT_EQ(document.blocks[3].paragraph.runs[0].text, "three");
    EXPECT_TRUE(document.blocks[4].paragraph.pageBreakBefore);
    // The \sbknone comes after the \sect that ends "four", so it describes the section that "five"
    // opens and takes away that page break alone.
    EXPECT_FALSE(document.blocks[5].paragraph.pageBreakBefore);
}

TEST(RtfParserTest, TableGeometryAndPages) {
    // Cell words gather up until a \cellx, which closes the definition of one cell and gives its
    // right edge. The second row starts with its own \trowd, so nothing from the first row's
    // definition may remain in it.
    const RtfDocument document = ParseRtf(
        R"({\rtf1\titlepg\headery500\footery600{\colortbl;\red200\green0\blue0;}{\headerf First}{\footer Foot \chpgn})"
        R"(\trowd\trgaph108\trleft-108\trhdr\trqc\clbrdrt\brdrs\brdrw10\clbrdrb\brdrdb\brdrw20\clcbpat1\clmgf\cellx2000)"
        R"(\clmrg\cellx4000\clvmgf\clvertalc\cellx6000\intbl a\cell\cell c\cell\row)"
        R"(\trowd\cellx2000\cellx4000\clvmrg\cellx6000\intbl d\cell e\cell\cell\row})");
    // Nothing follows the last \row, so no empty paragraph may appear after the table.
    ASSERT_EQ(document.blocks.size(), 1u);
    ASSERT_TRUE(document.blocks[0].isTable);
    const RtfTable& table = document.blocks[0].table;
    ASSERT_EQ(table.rows.size(), 2u);
    const RtfRow& first = table.rows[0];
    EXPECT_EQ(first.left, -108);
    EXPECT_EQ(first.gap, 108);
    EXPECT_TRUE(first.header);
    EXPECT_EQ(first.alignment, RtfAlignment::kCentre);
    ASSERT_EQ(first.cells.size(), 3u);
    // Right edges are kept as written, not as widths: this cell runs from -108 to 2000.
    EXPECT_EQ(first.cells[0].rightEdge, 2000);
    EXPECT_EQ(first.cells[1].rightEdge, 4000);
    EXPECT_EQ(first.cells[0].borderTop.width, 10);
    EXPECT_EQ(first.cells[0].borderBottom.style, RtfBorderStyle::kDouble);
    EXPECT_EQ(first.cells[0].borderBottom.width, 20);
    // A side that the snippet does not mention keeps width 0.
    EXPECT_EQ(first.cells[0].borderLeft.width, 0);
    EXPECT_TRUE(first.cells[0].hasShading);
    EXPECT_EQ(first.cells[0].shading, (RtfColour{200, 0, 0}));
    // Merged cells stay in the row and are only flagged: the first cell of a span carries one flag
    // and the cells it takes in carry another. That keeps cell numbers equal in both rows, so cell
    // 2 here can be matched with cell 2 below it.
    EXPECT_TRUE(first.cells[0].mergeFirst);
    EXPECT_TRUE(first.cells[1].merged);
    EXPECT_TRUE(first.cells[2].verticalFirst);
    EXPECT_EQ(first.cells[2].verticalAlignment, RtfCellAlignment::kCentre);
    EXPECT_FALSE(table.rows[1].header);
    EXPECT_TRUE(table.rows[1].cells[2].verticalMerged);
    // The empty places are the merged cells: the second in the first row and the third in the
    // second row.
    EXPECT_EQ(Outline(document), "[a!!c#d!e!]");
    EXPECT_TRUE(document.titlePage);
    EXPECT_EQ(document.headerY, 500);
    EXPECT_EQ(document.footerY, 600);
    EXPECT_EQ(Outline(document.headerFirst), "First");
    ASSERT_EQ(document.footer.size(), 1u);
    // The page number is a field and makes its own run, so "Foot " and the number are two runs
    // even though their formatting is the same.
    ASSERT_EQ(document.footer[0].paragraph.runs.size(), 2u);
    EXPECT_EQ(document.footer[0].paragraph.runs[1].field, RtfField::kPageNumber);
}

TEST(RtfParserTest, PicturesKeepTheirBytesAndSize) {
    // The first picture is written as hex digits with a line break among them, the second as three
    // raw bytes, the last of which is a closing brace.
    const RtfDocument document = ParseRtf(
        "{\\rtf1{\\pict\\jpegblip\\picw40\\pich20\\picwgoal600\\pichgoal300\\picscalex50\\picscaley200 "
        "ffd8\nffe0}{\\pict\\wmetafile8\\picw2540\\pich1270\\bin3 \x01\x02\x7d}}");
    ASSERT_EQ(document.pictures.size(), 2u);
    const RtfPicture& jpeg = document.pictures[0];
    EXPECT_EQ(jpeg.kind, RtfPictureKind::kJpeg);
    // Eight digits make four bytes, and the line break adds none. The length is spelled out
    // because this is binary data.
    EXPECT_EQ(jpeg.data, std::string("\xff\xd8\xff\xe0", 4));
    EXPECT_EQ(jpeg.width, 40);
    // The goal size is kept apart from the scale: 600 stays 600 although \picscalex50 asks for
    // half of it.
    EXPECT_EQ(jpeg.goalWidth, 600);
    EXPECT_EQ(jpeg.goalHeight, 300);
    EXPECT_EQ(jpeg.scaleX, 50);
    EXPECT_EQ(jpeg.scaleY, 200);
    EXPECT_EQ(document.pictures[1].kind, RtfPictureKind::kWmf);
    // The byte 7d is a brace and must be taken as data by the \bin count; ending the picture there
    // would lose it.
    EXPECT_EQ(document.pictures[1].data, std::string("\x01\x02\x7d", 3));
}

TEST(CodePageTest, ThroughIconvWithReplacementForUndefinedBytes) {
    // One decoder serves all the rows, so changing the code page must work from call to call, and
    // the lead byte cut off in one row must not leak into the next.
    CodePageDecoder decoder;
    const struct {
        int codePage;
        std::string bytes;
        std::u32string expected;
    } cases[] = {
        {1252, "A\x80\x9f\xe9", U"A\u20ac\u0178\u00e9"},
        {1251, "\xff", U"\u044f"},
        {1250, "\xb9\xea", U"\u0105\u0119"},
        {1255, "\xf9\xec", U"\u05e9\u05dc"},
        {437, "\x80", U"\u00c7"},
        {932, "\x93\xfa\x96\x7b", U"\u65e5\u672c"},
        {936, "\xd6\xd0", U"\u4e2d"},
        {10000, "\x8e", U"\u00e9"},
        {932, "a\x81", U"a\ufffd"},  // a lead byte cut off at the end
        {1253, "\xaa", U"\ufffd"},   // undefined in Windows-1253
        {99999, "\xe9", U"\u00e9"},  // no such code page: Windows-1252
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decoder.Decode(c.codePage, c.bytes), c.expected) << c.codePage << " " << c.bytes;
    }
    EXPECT_EQ(CodePageOfCharset(238), 1250);
    EXPECT_EQ(CodePageOfCharset(128), 932);
    // Charset 0 gives 0 instead of a code page number.
    EXPECT_EQ(CodePageOfCharset(0), 0);
}

}  // namespace
