/*
 * Shows RTF or plain text as white sheets in a scroll area. SetContent fills the document and then
 * has PagesView lay it out, which sets the page size and the height of the scrolled widget.
 * Painting treats the document as one continuous strip and shifts it for each sheet so that the
 * right part falls within the margins.
 */
#include "ui/text_preview.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "engines/text/plain_text.h"
#include "rtf/rtf_parser.h"
#include "ui/rich_text_document.h"
#include "ui/window_state.h"

namespace {

constexpr const char* kPlacementKey = "\\Kelvane\\TfrmRTFPreview";
constexpr int kGap = 12;  // pixels around and between the pages

// At 96 dpi a page of 12240 x 15840 twips is 816 x 1056 pixels. The division truncates: a side
// margin of 1880 twips gives 125.
int Pixels(int twips, int dpi) {
    return twips * dpi / 1440;
}

// Draws the document's pages one below the other as white sheets.
class PagesView : public QWidget {
  public:
    PagesView(QTextDocument& document, QWidget* parent) : QWidget(parent), document_(document) {}

    QSize PageSize() const {
        return QSize(Pixels(TextPreview::kPageWidthTwips, logicalDpiX()),
                     Pixels(TextPreview::kPageHeightTwips, logicalDpiY()));
    }
    QMargins PageMargins() const {
        int side = Pixels(TextPreview::kSideMarginTwips, logicalDpiX());
        int topBottom = Pixels(TextPreview::kTopBottomMarginTwips, logicalDpiY());
        return QMargins(side, topBottom, side, topBottom);
    }
    void Relayout() {
        QSize page = PageSize();
        QRect text = QRect(QPoint(), page).marginsRemoved(PageMargins());
        // The document gets only the area inside the margins, 566 x 864 pixels at 96 dpi, so its
        // page breaks fall where a sheet's text ends.
        document_.setPageSize(text.size());
        int pages = std::max(1, document_.pageCount());
        // Three pages at 96 dpi give 840 x 3216 pixels: 3 * (1056 + 12) + 12 in height.
        resize(page.width() + 2 * kGap, pages * (page.height() + kGap) + kGap);
        // resize repaints nothing when the size stays the same, yet the content may be new.
        update();
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(event->rect(), palette().color(QPalette::Dark));
        QSize page = PageSize();
        QMargins margins = PageMargins();
        QSizeF text = document_.pageSize();
        for (int i = 0; i < std::max(1, document_.pageCount()); ++i) {
            QRect sheet(kGap, kGap + i * (page.height() + kGap), page.width(), page.height());
            if (!sheet.intersects(event->rect())) {
                continue;
            }
            painter.fillRect(sheet, Qt::white);
            painter.setPen(Qt::black);
            painter.drawRect(sheet.adjusted(0, 0, -1, -1));
            painter.save();
            painter.translate(sheet.left() + margins.left(), sheet.top() + margins.top() - i * text.height());
            QRectF clip(0, i * text.height(), text.width(), text.height());
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = clip;
            // The sheets are white under a dark theme too, so the text can't take the theme's
            // colour.
            context.palette.setColor(QPalette::Text, Qt::black);
            // Set after the translation, so the clip is in document coordinates; it keeps
            // neighbouring pages out of the margins.
            painter.setClipRect(clip);
            document_.documentLayout()->draw(&painter, context);
            painter.restore();
        }
    }

  private:
    QTextDocument& document_;
};

}  // namespace

TextPreview::TextPreview(const std::string& userHive, QWidget* parent)
    : QDialog(parent), userHive_(userHive), scroll_(new QScrollArea(this)) {
    setObjectName("frmRTFPreview");
    setWindowTitle("RTF/TXT Preview");
    setWindowFlag(Qt::Tool);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    scroll_->setObjectName("WPRichText");
    scroll_->setAlignment(Qt::AlignHCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    scroll_->setWidget(new PagesView(document_, scroll_));
    column->addWidget(scroll_);
    // Qt's default document margin would otherwise add to the sheet's margins.
    document_.setDocumentMargin(0);
    resize(720, 640);  // a page's width and more, until the user's own placement is known
    QByteArray placement = WindowState(userHive_, kPlacementKey).ReadPlacement();
    if (!placement.isEmpty()) {
        restoreGeometry(placement);
    }
}

void TextPreview::SetContent(const std::string& bytes, const QFont& plainTextFont) {
    auto* pages = static_cast<PagesView*>(scroll_->widget());
    if (LooksLikeRtf(bytes)) {
        FillRichTextDocument(document_, ParseRtf(bytes), *pages);
    } else {
        FillPlainTextDocument(document_, PlainTextToUtf8(bytes), *pages, plainTextFont);
    }
    // Comes last, since the number of sheets depends on the new content.
    pages->Relayout();
}

int TextPreview::PageCount() const {
    return document_.pageCount();
}

void TextPreview::done(int result) {
    WindowState(userHive_, kPlacementKey).WritePlacement(saveGeometry());
    QDialog::done(result);
}
