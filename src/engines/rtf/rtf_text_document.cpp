/*
 * Translates RTF blocks into the contents of a QTextDocument through a text cursor. The builder
 * first sets the document's font, wrapping and tab distance, then walks the blocks and sends each
 * to a table, a positioned frame, a bordered box or a plain paragraph; table cells go through the
 * same walk, which is how nested tables arise. The cursor and a `fresh` flag pass through all of
 * these steps and tell the next one where to write and whether an empty block is waiting there.
 * The layout must have its paint device before filling starts, since lengths are converted for
 * that device.
 */
#include "engines/rtf/rtf_text_document.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPaintDevice>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QTextLength>
#include <QTextOption>
#include <QTextTable>
#include <QTextTableCellFormat>
#include <QTextTableFormat>
#include <QUrl>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

#include "engines/rtf/long_words.h"
#include "engines/rtf/rtf_pictures.h"
#include "engines/text/text_document_printer.h"

namespace {

constexpr const char* kDefaultFontName = "Arial";
constexpr int kDefaultFontPoints = 12;
// The most columns a table gets from its cell edges, so at most 64 distinct edges; beyond that the
// table falls back to equal columns.
constexpr int kMaxColumns = 63;

// RTF's left and right are the page's, also in a right-to-left paragraph, where the layout would swap them.
Qt::Alignment AlignmentOf(RtfAlignment alignment) {
    switch (alignment) {
        case RtfAlignment::kCentre:
            return Qt::AlignHCenter;
        case RtfAlignment::kRight:
            return Qt::AlignRight | Qt::AlignAbsolute;
        case RtfAlignment::kJustify:
            return Qt::AlignJustify;
        case RtfAlignment::kLeft:
            break;
    }
    return Qt::AlignLeft | Qt::AlignAbsolute;
}

QColor ColourOf(const RtfColour& colour) {
    return QColor(colour.red, colour.green, colour.blue);
}

QTextFrameFormat::BorderStyle BorderStyleOf(RtfBorderStyle style) {
    switch (style) {
        case RtfBorderStyle::kDouble:
            return QTextFrameFormat::BorderStyle_Double;
        case RtfBorderStyle::kDotted:
            return QTextFrameFormat::BorderStyle_Dotted;
        case RtfBorderStyle::kDashed:
            return QTextFrameFormat::BorderStyle_Dashed;
        case RtfBorderStyle::kSingle:
        // A thick border has no style of its own and is drawn solid; only the width set by the
        // caller tells it from a single one.
        case RtfBorderStyle::kThick:
            break;
    }
    return QTextFrameFormat::BorderStyle_Solid;
}

// Keeps references to what it is given, options included, so it must not outlive the call that
// made it. In its methods `fresh` is true while the cursor stands in an empty block that already
// exists, and the next paragraph takes that block over.
class Builder {
  public:
    Builder(QTextDocument& document, const RtfDocument& rtf, QPaintDevice& device,
            const RtfLayoutOptions& options, std::vector<std::string>& problems)
        : document_(document),
          rtf_(rtf),
          options_(options),
          problems_(problems),
          dpi_(device.logicalDpiX()),
          pictures_(options.pictures) {
        if (pictures_ == nullptr) {
            own_ = std::make_unique<RtfPictures>(rtf, false);
            pictures_ = own_.get();
        }
        QFont font(kDefaultFontName);
        font.setPointSize(kDefaultFontPoints);
        document.setDefaultFont(font);
        // Tab positions count in the layout's own units, not the device's pixels.
        tabUnits_ = LayoutUnitsPerPixel(font, device);
        QTextOption option = document.defaultTextOption();
        // Lines break between words where possible, and inside a word only when it does not fit on
        // a line by itself.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        // Needs `tabUnits_`, so it comes after the unit factor is worked out. A default tab of 720
        // twips at 600 dpi is 300 pixels before that factor.
        option.setTabStopDistance(Px(rtf.defaultTab) * tabUnits_);
        document.setDefaultTextOption(option);
    }

    void Fill(const std::vector<RtfBlock>& blocks) {
        // Filled as one edit: the layout, which has its device already, lays the document out once at the
        // end instead of after every insertion (each of which laid out a whole table again, nested tables
        // over and over). Nothing is ever undone.
        document_.setUndoRedoEnabled(false);
        // The edit block is opened and closed through a cursor of its own, because the writing
        // cursor is replaced after each frame and table.
        QTextCursor edit(&document_);
        edit.beginEditBlock();
        QTextCursor cursor(&document_);
        bool fresh = true;
        Blocks(cursor, blocks, fresh);
        // Footnotes follow the body at its end, in the order of the list, below a short line three
        // tenths of the width. Headers and footers are filled with this option off, so the notes
        // are not repeated there.
        if (options_.withFootnotes && !rtf_.footnotes.empty()) {
            QTextBlockFormat rule;
            rule.setTopMargin(Units(240));
            rule.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                             QTextLength(QTextLength::PercentageLength, 30));
            NewBlock(cursor, rule, fresh);
            for (const RtfFootnote& note : rtf_.footnotes) {
                Blocks(cursor, note.blocks, fresh);
            }
        }
        edit.endEditBlock();
    }

  private:
    // Device pixels: 1440 twips are an inch, so 720 twips at 600 dpi are 300.
    qreal Px(int twips) const { return twips * dpi_ / 1440.0; }
    // The layout scales most lengths from its default resolution to the device's (spacing, line heights,
    // table widths, padding and borders, picture sizes) but not a block's left and right margins or
    // first-line indent: those are given in device pixels, the rest in the layout's own units.
    qreal Units(int twips) const { return twips * dpi_ / 1440.0 * tabUnits_; }

    // A new document, frame or cell already contains one empty block. Formatting that block
    // instead of inserting another avoids a blank paragraph at the top of each.
    void NewBlock(QTextCursor& cursor, const QTextBlockFormat& format, bool& fresh) {
        if (fresh) {
            cursor.setBlockFormat(format);
            fresh = false;
        } else {
            cursor.insertBlock(format);
        }
    }

    // A paragraph with borders left and right is drawn in a box; consecutive ones share it.
    static bool Boxed(const RtfBlock& block) {
        // Tables are ruled out first. Top and bottom borders play no part in the decision,
        // although the box is then drawn on all four sides.
        return !block.isTable && block.paragraph.borderLeft.width > 0 &&
               block.paragraph.borderRight.width > 0;
    }

    void Blocks(QTextCursor& cursor, const std::vector<RtfBlock>& blocks, bool& fresh) {
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const RtfBlock& block = blocks[i];
            if (block.isTable) {
                Table(cursor, block.table, fresh);
            } else if (block.paragraph.frame.positioned) {
                std::size_t end = i;
                // Neighbouring paragraphs with equal frame settings belong to one frame. With
                // blocks 2 to 4 alike `end` becomes 5 and `i` is set to 4, so that the loop's own
                // increment goes on at block 5.
                while (end < blocks.size() && !blocks[end].isTable &&
                       blocks[end].paragraph.frame == block.paragraph.frame) {
                    ++end;
                }
                PositionedFrame(cursor, blocks, i, end, fresh);
                i = end - 1;
            } else if (Boxed(block)) {
                std::size_t end = i;
                while (end < blocks.size() && Boxed(blocks[end])) {
                    ++end;
                }
                Box(cursor, blocks, i, end, fresh);
                i = end - 1;
            } else {
                Paragraph(cursor, block.paragraph, fresh);
            }
        }
    }

    void Box(QTextCursor& cursor, const std::vector<RtfBlock>& blocks, std::size_t begin, std::size_t end,
             bool& fresh) {
        // The left border of the first paragraph sets the line for the whole box and all its
        // sides; the borders of later paragraphs are not consulted.
        const RtfBorder& border = blocks[begin].paragraph.borderLeft;
        QTextFrameFormat format;
        // A very thin border is widened to half a unit so that it does not vanish.
        format.setBorder(std::max(0.5, Units(border.width)));
        format.setBorderStyle(BorderStyleOf(border.style));
        format.setBorderBrush(QBrush(border.hasColour ? ColourOf(border.colour) : QColor(Qt::black)));
        // The text keeps at least 40 twips, or 2 points, from the line, even when the document
        // asks for less.
        format.setPadding(Units(std::max(border.space, 40)));
        format.setMargin(0);
        QTextFrame* frame = cursor.insertFrame(format);
        bool inner = true;
        for (std::size_t k = begin; k < end; ++k) {
            Paragraph(cursor, blocks[k].paragraph, inner);
        }
        // Inserting the frame moved the cursor inside it. Going to the frame's last position and
        // one block on leaves it again; the block behind the frame is empty, hence `fresh`.
        // Without this step the following text would land in the box.
        cursor = frame->lastCursorPosition();
        cursor.movePosition(QTextCursor::NextBlock);
        fresh = true;
    }

    // Paragraphs of a positioned frame float at its side of the text area, as wide and high as the frame
    // asks, and the text around makes room for them; a centred frame stands on a line of its own.
    void PositionedFrame(QTextCursor& cursor, const std::vector<RtfBlock>& blocks, std::size_t begin,
                         std::size_t end, bool& fresh) {
        const RtfFrame& frame = blocks[begin].paragraph.frame;
        // The text width comes from the document's own paper and margins, not from the margins
        // used for printing. It serves only to choose a side and to centre.
        const int textWidth = rtf_.paperWidth - rtf_.marginLeft - rtf_.marginRight;
        RtfFrameSide side = frame.side;
        if (side == RtfFrameSide::kNone) {
            // Without a stated side the frame's middle decides. With a text width of 9000, a frame
            // at 6000 that is 2000 wide has its middle at 7000, past 4500, and goes right; at 1000
            // it goes left.
            side = frame.x + frame.width / 2 > textWidth / 2 ? RtfFrameSide::kRight : RtfFrameSide::kLeft;
        }
        QTextFrameFormat format;
        format.setBorder(0);
        format.setPadding(0);
        format.setMargin(0);
        if (frame.width > 0) {
            format.setWidth(QTextLength(QTextLength::FixedLength, Units(frame.width)));
        } else {
            // A frame of unknown width takes the full line when centred; a floating one gets 40
            // per cent, leaving room for text beside it.
            format.setWidth(
                QTextLength(QTextLength::PercentageLength, side == RtfFrameSide::kCentre ? 100 : 40));
        }
        // The sign of the height is dropped, so both signs give the same fixed height; 0 leaves
        // the height to the contents.
        if (frame.height != 0) {
            // The layout scales a frame's fixed width to the device, but takes its height as it is.
            format.setHeight(QTextLength(QTextLength::FixedLength, Px(std::abs(frame.height))));
        }
        const qreal distance = Units(frame.distance);
        // The distance is set on the side facing the text and below the frame, while the outer
        // side stays flush with the text area.
        if (side == RtfFrameSide::kLeft) {
            format.setPosition(QTextFrameFormat::FloatLeft);
            format.setRightMargin(distance);
        } else if (side == RtfFrameSide::kRight) {
            format.setPosition(QTextFrameFormat::FloatRight);
            format.setLeftMargin(distance);
        } else if (frame.width > 0) {
            // Half of the remaining width goes to the left: a frame of 3000 in a text width of
            // 9000 starts at 3000. A frame wider than the text starts at 0.
            format.setLeftMargin(std::max<qreal>(0, Units((textWidth - frame.width) / 2)));
        }
        format.setBottomMargin(distance);
        QTextFrame* inserted = cursor.insertFrame(format);
        bool inner = true;
        for (std::size_t k = begin; k < end; ++k) {
            Paragraph(cursor, blocks[k].paragraph, inner);
        }
        // Leaves the frame for the empty block behind it, as `Box` does, so that following text
        // flows around the frame and not into it.
        cursor = inserted->lastCursorPosition();
        cursor.movePosition(QTextCursor::NextBlock);
        fresh = true;
    }

    // Turns paragraph settings into a block format without touching the document. The caller
    // applies it through `NewBlock`.
    QTextBlockFormat BlockFormat(const RtfParagraph& p) const {
        QTextBlockFormat format;
        format.setAlignment(AlignmentOf(p.alignment));
        format.setLeftMargin(Px(p.leftIndent));
        format.setRightMargin(Px(p.rightIndent));
        format.setTextIndent(Px(p.firstIndent));
        format.setTopMargin(Units(p.spaceBefore));
        format.setBottomMargin(Units(p.spaceAfter));
        // A spacing of 0 keeps the font's natural line height. A positive multiple counts 240 as
        // single, so 360 gives 150 per cent; any other positive value is a minimum, and a negative
        // one an exact height by its absolute value.
        if (p.lineSpacing != 0) {
            if (p.lineMultiple && p.lineSpacing > 0) {
                format.setLineHeight(p.lineSpacing * 100.0 / 240, QTextBlockFormat::ProportionalHeight);
            } else if (p.lineSpacing > 0) {
                format.setLineHeight(Units(p.lineSpacing), QTextBlockFormat::MinimumHeight);
            } else {
                format.setLineHeight(Units(-p.lineSpacing), QTextBlockFormat::FixedHeight);
            }
        }
        if (p.keepTogether) {
            format.setNonBreakableLines(true);
        }
        if (p.pageBreakBefore) {
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        }
        if (p.rightToLeft) {
            format.setLayoutDirection(Qt::RightToLeft);
        }
        // RTF measures tab stops from the text area's leading edge (the right one in a right-to-left
        // paragraph), the layout from where the first line starts; stops before that start are never
        // reached.
        const int lead = p.rightToLeft ? p.rightIndent : p.leftIndent;
        const int origin = lead + p.firstIndent;
        QList<QTextOption::Tab> tabs;
        bool hangingStop = false;
        for (const RtfTab& tab : p.tabs) {
            if (tab.position <= origin) {
                continue;
            }
            QTextOption::TabType type = QTextOption::LeftTab;
            QChar delimiter;
            switch (tab.kind) {
                case RtfTabKind::kCentre:
                    type = QTextOption::CenterTab;
                    break;
                case RtfTabKind::kRight:
                    type = QTextOption::RightTab;
                    break;
                case RtfTabKind::kDecimal:
                    // Decimal stops align on a full stop, whatever the locale of the system.
                    type = QTextOption::DelimiterTab;
                    delimiter = QLatin1Char('.');
                    break;
                case RtfTabKind::kLeft:
                    break;
            }
            tabs.append(QTextOption::Tab(Px(tab.position - origin) * tabUnits_, type, delimiter));
            // Notes whether the document has a stop of its own between the start of the first line
            // and the indent; if so, none is added below.
            hangingStop = hangingStop || (tab.position > origin && tab.position <= lead);
        }
        // A hanging first line tabs to the paragraph's indent before any later stop, as word processors do.
        if (p.firstIndent < 0 && !hangingStop) {
            tabs.append(QTextOption::Tab(Px(-p.firstIndent) * tabUnits_, QTextOption::LeftTab));
            // The added stop was appended last but may lie before the others, so the list is put
            // back in order of position.
            std::sort(tabs.begin(), tabs.end(), [](const QTextOption::Tab& a, const QTextOption::Tab& b) {
                return a.position < b.position;
            });
        }
        if (!tabs.isEmpty()) {
            format.setTabPositions(tabs);
        }
        if (p.hasShading) {
            format.setBackground(ColourOf(p.shading));
        }
        // A bottom border becomes a line across the full width below the paragraph, without the
        // border's own width or colour. Paragraphs bordered on both sides are left out because a
        // box already closes them below.
        if (p.borderBottom.width > 0 && !(p.borderLeft.width > 0 && p.borderRight.width > 0)) {
            format.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                               QTextLength(QTextLength::PercentageLength, 100));
        }
        return format;
    }

    // Each run gets a complete format, so nothing carries over from the run before it.
    QTextCharFormat CharFormat(const RtfRun& run) const {
        QTextCharFormat format;
        format.setFontFamilies(
            {QString::fromStdString(run.fontName.empty() ? kDefaultFontName : run.fontName)});
        // Font sizes are in half points: 24 gives 12 points.
        format.setFontPointSize(run.fontSize / 2.0);
        format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(run.italic);
        switch (run.underline) {
            case RtfUnderline::kNone:
                break;
            case RtfUnderline::kDotted:
                format.setUnderlineStyle(QTextCharFormat::DotLine);
                break;
            case RtfUnderline::kDashed:
                format.setUnderlineStyle(QTextCharFormat::DashUnderline);
                break;
            case RtfUnderline::kWave:
                format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
                break;
            default:
                // Qt draws no double or word-only underline; a single line keeps the emphasis visible.
                format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
                break;
        }
        format.setFontStrikeOut(run.strike);
        if (run.caps) {
            format.setFontCapitalization(QFont::AllUppercase);
        } else if (run.smallCaps) {
            format.setFontCapitalization(QFont::SmallCaps);
        }
        // Superscript and subscript take precedence over a free shift. The shift is a percentage
        // of the font size: a raise of 6 at size 24 gives 25, and a negative one lowers the text.
        // A size of 0 counts as 1 to avoid dividing by zero.
        if (run.vertical == RtfVertical::kSuperscript) {
            format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        } else if (run.vertical == RtfVertical::kSubscript) {
            format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        } else if (run.raise != 0) {
            format.setBaselineOffset(run.raise * 100.0 / std::max(run.fontSize, 1));
        }
        // Black is set explicitly, so text without a colour does not depend on a palette.
        format.setForeground(run.hasColour ? ColourOf(run.colour) : QColor(Qt::black));
        if (run.hasBackground) {
            format.setBackground(ColourOf(run.background));
        }
        if (run.scale != 100) {
            format.setFontStretch(run.scale);
        }
        if (run.spacing != 0) {
            // Spacing is an absolute amount added between letters, not a percentage: 20 twips at
            // 600 dpi are about 8.3 pixels.
            format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
            format.setFontLetterSpacing(Px(run.spacing));
        }
        return format;
    }

    QString TextOf(const RtfRun& run) const {
        // Page fields are filled in only when the options carry a number, as they do for headers
        // and footers. The body is laid out with 0 for both, so its fields print the text stored
        // in the file.
        if (run.field == RtfField::kPageNumber && options_.pageNumber > 0) {
            return QString::number(options_.pageNumber);
        }
        if (run.field == RtfField::kPageCount && options_.pageCount > 0) {
            return QString::number(options_.pageCount);
        }
        return WithBreaksInLongWords(
            QString::fromUtf8(run.text.data(), static_cast<qsizetype>(run.text.size())));
    }

    void Paragraph(QTextCursor& cursor, const RtfParagraph& paragraph, bool& fresh) {
        NewBlock(cursor, BlockFormat(paragraph), fresh);
        const RtfRun* first = paragraph.runs.empty() ? nullptr : &paragraph.runs.front();
        // The block's character format gives an empty paragraph its line height. With no run to
        // take it from, the format of the paragraph mark is used, so blank lines keep the size the
        // document gave them.
        cursor.setBlockCharFormat(CharFormat(first != nullptr ? *first : paragraph.mark));
        for (const RtfRun& run : paragraph.runs) {
            // A negative picture index marks a text run. A run with a picture inserts only the
            // picture.
            if (run.picture >= 0) {
                Picture(cursor, static_cast<std::size_t>(run.picture));
            } else {
                cursor.insertText(TextOf(run), CharFormat(run));
            }
        }
    }

    void Picture(QTextCursor& cursor, std::size_t index) {
        // A run that points past the document's pictures is left out without a message.
        if (index >= rtf_.pictures.size()) {
            return;
        }
        const RtfPictures::Drawn& drawn = pictures_->At(index);
        // Reported each time the picture is placed, so one undrawable picture used twice in these
        // blocks adds two messages.
        if (drawn.problem != nullptr) {
            problems_.push_back(drawn.problem);
        }
        // The name depends only on the index, so repeated uses of a picture in this document share
        // one resource.
        const QString name = QStringLiteral("rtfpicture:%1").arg(index);
        document_.addResource(QTextDocument::ImageResource, QUrl(name), drawn.pixmap);
        QTextImageFormat format;
        format.setName(name);
        format.setWidth(Units(static_cast<int>(drawn.widthTwips)));
        format.setHeight(Units(static_cast<int>(drawn.heightTwips)));
        cursor.insertImage(format);
    }

    void SetBorders(QTextTableCellFormat& format, const RtfCell& cell) const {
        // Applies one border through the three setters of its side, given as member pointers, so
        // that all four sides follow the same rules. A double border gets three times its width,
        // for two lines and the gap between them: 15 becomes 45 twips.
        auto apply = [&](const RtfBorder& border, auto setWidth, auto setStyle, auto setBrush) {
            if (border.width <= 0) {
                (format.*setWidth)(0);
                return;
            }
            (format.*setWidth)(std::max(
                0.5, Units(border.style == RtfBorderStyle::kDouble ? border.width * 3 : border.width)));
            (format.*setStyle)(BorderStyleOf(border.style));
            (format.*setBrush)(QBrush(border.hasColour ? ColourOf(border.colour) : QColor(Qt::black)));
        };
        apply(cell.borderTop, &QTextTableCellFormat::setTopBorder, &QTextTableCellFormat::setTopBorderStyle,
              &QTextTableCellFormat::setTopBorderBrush);
        apply(cell.borderBottom, &QTextTableCellFormat::setBottomBorder,
              &QTextTableCellFormat::setBottomBorderStyle, &QTextTableCellFormat::setBottomBorderBrush);
        apply(cell.borderLeft, &QTextTableCellFormat::setLeftBorder,
              &QTextTableCellFormat::setLeftBorderStyle, &QTextTableCellFormat::setLeftBorderBrush);
        apply(cell.borderRight, &QTextTableCellFormat::setRightBorder,
              &QTextTableCellFormat::setRightBorderStyle, &QTextTableCellFormat::setRightBorderBrush);
    }

    // Needs at least one row. It works in passes: collect the cell edges into a grid, insert the
    // table, work out every cell's place, then merge, format and fill the cells from the top left.
    void Table(QTextCursor& cursor, const RtfTable& table, bool& fresh) {
        // The column grid is every distinct cell edge of every row, so that rows of different cells share
        // one table; a cell spans the columns between its edges.
        struct Placed {
            int column = 0;
            int span = 1;
        };
        std::vector<int> edges;
        std::vector<std::vector<std::pair<int, int>>> spans(table.rows.size());
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            const RtfRow& row = table.rows[r];
            int left = row.left;
            for (const RtfCell& cell : row.cells) {
                // A cell starts where the one before ended and is at least 20 twips wide, so edges
                // in a row keep rising even when the file's do not: after an edge at 1000, one at
                // 990 becomes 1020.
                const int right = std::max(cell.rightEdge, left + 20);
                spans[r].emplace_back(left, right);
                edges.push_back(left);
                edges.push_back(right);
                left = right;
            }
        }
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        // Edges closer than this are one: writers round cell widths differently row by row.
        std::vector<int> grid;
        for (const int edge : edges) {
            // Compared with the last edge kept, not with the last one seen: of 1000, 1020 and 1040
            // the second is dropped and the third kept, being 40 away from 1000.
            if (grid.empty() || edge - grid.back() > 30) {
                grid.push_back(edge);
            }
        }
        // Fewer than two edges make no column. From here on an empty grid means that cells are
        // placed by their order in the row.
        if (grid.size() < 2 || grid.size() > kMaxColumns + 1) {
            grid.clear();  // fall back to equal columns
        }
        // Finds the nearest kept edge, so an edge dropped above still leads to its neighbour: 1020
        // resolves to the column line at 1000.
        auto columnOf = [&](int edge) {
            const auto at = std::min_element(grid.begin(), grid.end(), [&](int a, int b) {
                return std::abs(a - edge) < std::abs(b - edge);
            });
            return static_cast<int>(at - grid.begin());
        };
        std::size_t widest = 1;
        for (const RtfRow& row : table.rows) {
            widest = std::max(widest, row.cells.size());
        }
        // Without a grid the row with the most cells sets the number of columns, within 1 and the
        // limit.
        const int columns = grid.empty() ? static_cast<int>(std::min<std::size_t>(widest, kMaxColumns))
                                         : static_cast<int>(grid.size()) - 1;
        const int rows = static_cast<int>(table.rows.size());

        QTextTableFormat format;
        // The table itself draws no lines; they come from the cells. Collapsing lets neighbouring
        // cells share one line instead of drawing two side by side.
        format.setBorder(0);
        format.setBorderCollapse(true);
        format.setCellSpacing(0);
        format.setCellPadding(0);
        format.setMargin(0);
        // Alignment is stored per row in RTF but applies to the whole table here, so the first row
        // decides.
        const RtfRow& first = table.rows.front();
        if (!grid.empty()) {
            QList<QTextLength> widths;
            for (int c = 0; c < columns; ++c) {
                widths.append(QTextLength(QTextLength::FixedLength, Units(grid[c + 1] - grid[c])));
            }
            format.setColumnWidthConstraints(widths);
            // Rows may start left of the text area; such a negative position is raised to 0.
            format.setLeftMargin(std::max(0.0, Units(grid.front())));
        }
        if (first.alignment == RtfAlignment::kCentre) {
            format.setAlignment(Qt::AlignHCenter);
        } else if (first.alignment == RtfAlignment::kRight) {
            format.setAlignment(Qt::AlignRight);
        }
        if (table.pageBreakBefore) {
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        }
        // Only an unbroken run of header rows at the top can repeat on later pages. A table made
        // up of header rows alone gets none, as it would have no body to repeat them over.
        int headers = 0;
        while (headers < rows && table.rows[static_cast<std::size_t>(headers)].header) {
            ++headers;
        }
        if (headers > 0 && headers < rows) {
            format.setHeaderRowCount(headers);
        }
        QTextTable* qtable = cursor.insertTable(rows, columns, format);

        // Where each cell went: its first column and span.
        std::vector<std::vector<Placed>> placed(table.rows.size());
        // Places for all rows are worked out before any cell is filled, because a vertical merge
        // has to look at the rows below.
        for (int r = 0; r < rows; ++r) {
            const RtfRow& row = table.rows[static_cast<std::size_t>(r)];
            for (std::size_t i = 0; i < row.cells.size(); ++i) {
                Placed p;
                if (grid.empty()) {
                    p.column = static_cast<int>(std::min<std::size_t>(i, columns - 1));
                } else {
                    // On a grid of 0, 1000, 2000 and 3000 a cell from 1000 to 3000 gets column 1
                    // and span 3 - 1 = 2. The limits keep a cell inside the table and give it at
                    // least one column, even if both its edges resolved to the same line.
                    p.column = std::min(columnOf(spans[r][i].first), columns - 1);
                    p.span = std::max(1, std::min(columnOf(spans[r][i].second), columns) - p.column);
                }
                placed[r].push_back(p);
            }
        }
        // Marks the grid squares already covered by a cell, across merged rows and columns.
        std::vector<std::vector<bool>> taken(static_cast<std::size_t>(rows),
                                             std::vector<bool>(columns, false));
        for (int r = 0; r < rows; ++r) {
            const RtfRow& row = table.rows[static_cast<std::size_t>(r)];
            for (std::size_t i = 0; i < row.cells.size(); ++i) {
                const RtfCell& cell = row.cells[i];
                Placed p = placed[r][i];
                // Continuation cells of a merge are covered by the cell that began it, and a
                // square in use cannot be filled twice; none of these is formatted or filled.
                if (cell.merged || cell.verticalMerged || taken[r][p.column]) {
                    continue;
                }
                // Horizontally merged cells that follow join this one.
                std::size_t next = i + 1;
                while (next < row.cells.size() && row.cells[next].merged && cell.mergeFirst) {
                    // The span reaches to the end of the last joined cell: starting at column 1, a
                    // merged cell at column 2 with span 2 makes it 2 + 2 - 1 = 3.
                    p.span = placed[r][next].column + placed[r][next].span - p.column;
                    ++next;
                }
                int rowSpan = 1;
                if (cell.verticalFirst) {
                    // Goes down row by row while a cell starting in the same column is marked as
                    // continuing, and stops at the first row without one.
                    for (int below = r + 1; below < rows; ++below) {
                        const auto& cells = table.rows[static_cast<std::size_t>(below)].cells;
                        bool continues = false;
                        for (std::size_t k = 0; k < cells.size(); ++k) {
                            if (placed[below][k].column == p.column && cells[k].verticalMerged) {
                                continues = true;
                            }
                        }
                        if (!continues) {
                            break;
                        }
                        ++rowSpan;
                    }
                }
                // Keeps the square lookups below within the row.
                p.span = std::clamp(p.span, 1, columns - p.column);
                bool free = true;
                for (int rr = r; rr < r + rowSpan; ++rr) {
                    for (int cc = p.column; cc < p.column + p.span; ++cc) {
                        free = free && !taken[rr][cc];
                    }
                }
                // If the merge would overlap a cell placed earlier, it is given up and the cell
                // takes just its own square, which was found free above.
                if (!free) {
                    p.span = 1;
                    rowSpan = 1;
                }
                for (int rr = r; rr < r + rowSpan; ++rr) {
                    for (int cc = p.column; cc < p.column + p.span; ++cc) {
                        taken[rr][cc] = true;
                    }
                }
                // Merging comes before the cell is fetched, so that `qcell` stands for the whole
                // merged area.
                if (rowSpan > 1 || p.span > 1) {
                    qtable->mergeCells(r, p.column, rowSpan, p.span);
                }
                QTextTableCell qcell = qtable->cellAt(r, p.column);
                QTextTableCellFormat cellFormat = qcell.format().toTableCellFormat();
                SetBorders(cellFormat, cell);
                const qreal gap = Units(row.gap);
                // Cell padding was set to 0 for the table, so the row's gap is the only space
                // between the text and the side borders.
                cellFormat.setLeftPadding(gap);
                cellFormat.setRightPadding(gap);
                if (cell.hasShading) {
                    cellFormat.setBackground(ColourOf(cell.shading));
                }
                if (cell.verticalAlignment == RtfCellAlignment::kCentre) {
                    cellFormat.setVerticalAlignment(QTextCharFormat::AlignMiddle);
                } else if (cell.verticalAlignment == RtfCellAlignment::kBottom) {
                    cellFormat.setVerticalAlignment(QTextCharFormat::AlignBottom);
                }
                QTextCursor inCell = qcell.firstCursorPosition();
                // A new cell starts with one empty block, which its first paragraph takes over.
                // The cell has its own cursor, so tables nested in it do not move the outer one.
                bool cellFresh = true;
                Blocks(inCell, cell.blocks, cellFresh);
                // The cell's format is the character format of its first block's mark, which filling the
                // cell sets: it goes on last.
                qcell.setFormat(cellFormat);
            }
        }
        // Steps out of the last cell to the empty block behind the table, where the next paragraph
        // starts.
        cursor = qtable->lastCursorPosition();
        cursor.movePosition(QTextCursor::NextBlock);
        fresh = true;
    }

    QTextDocument& document_;
    const RtfDocument& rtf_;
    const RtfLayoutOptions& options_;
    std::vector<std::string>& problems_;
    // The horizontal resolution, used for vertical lengths as well.
    int dpi_;
    // Layout units per device pixel. Despite the name it enters every length that goes through
    // `Units`, not just tab positions.
    qreal tabUnits_ = 1;
    RtfPictures* pictures_;
    // Set only when the caller passed no pictures; `pictures_` then points to this set.
    std::unique_ptr<RtfPictures> own_;
};

}  // namespace

// The builder lives only for this call. The document keeps its own copies of the pixmaps as
// resources, so it can still be drawn after a picture set made here is gone.
void FillRtfDocument(QTextDocument& document, const RtfDocument& rtf, const std::vector<RtfBlock>& blocks,
                     QPaintDevice& device, const RtfLayoutOptions& options,
                     std::vector<std::string>& problems) {
    Builder(document, rtf, device, options, problems).Fill(blocks);
}
