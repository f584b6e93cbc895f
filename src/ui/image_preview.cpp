/*
 * Shows one picture at a scale worked out from the zoom mode and the view's size. A new image, a
 * new mode and a resize all end in ImageView::Relayout, which sizes the canvas; the canvas keeps
 * no picture of its own and asks the view for image and size when it paints. ImagePreview puts the
 * zoom buttons beside the view, and on closing saves the window's placement and lets the picture
 * go.
 */
#include "ui/image_preview.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ui/radio_group.h"
#include "ui/window_state.h"

namespace {

constexpr const char* kPlacementKey = "\\Kelvane\\TfrmImgPreview";

// Paints the image scaled into its own size.
class ImageCanvas : public QWidget {
  public:
    explicit ImageCanvas(ImageView* view) : QWidget(view), view_(view) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        const QImage& image = view_->Image();
        if (image.isNull()) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QSize drawn = view_->DrawnSize();
        // Centres the picture in the canvas: 600 pixels drawn in a canvas of 800 start at 100.
        QRect target(QPoint((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn);
        painter.drawImage(target, image);
    }

  private:
    ImageView* view_;
};

}  // namespace

double ZoomFactor(ZoomMode mode, QSize image, QSize view) {
    // An empty image would make the divisions below divide by zero.
    if (image.isEmpty() || view.isEmpty()) {
        return 1.0;
    }
    // For a 1728 x 2200 image in an 864 x 550 view, across is 0.5 and down is 0.25. To page takes
    // 0.25 and shows everything; full page takes 0.5 and draws 1100 pixels of height, which have
    // to be scrolled.
    double across = static_cast<double>(view.width()) / image.width();
    double down = static_cast<double>(view.height()) / image.height();
    switch (mode) {
        case ZoomMode::ToPage:
            return std::min(across, down);
        case ZoomMode::FitWidth:
            return across;
        case ZoomMode::FitHeight:
            return down;
        case ZoomMode::FullPage:
            return std::max(across, down);
        case ZoomMode::Original:
            break;
    }
    return 1.0;
}

ImageView::ImageView(QWidget* parent) : QScrollArea(parent) {
    setObjectName("ImageScrollBox");
    setWidget(new ImageCanvas(this));
    // Relayout alone sets the canvas size; a resizable widget would be stretched by the scroll
    // area instead.
    setWidgetResizable(false);
    setAlignment(Qt::AlignCenter);
    setBackgroundRole(QPalette::Dark);
}

void ImageView::SetImage(const QImage& image) {
    image_ = image;
    Relayout();
}

void ImageView::SetZoomMode(ZoomMode mode) {
    mode_ = mode;
    Relayout();
}

double ImageView::Scale() const {
    // This is the viewport's size as if no scroll bars were shown. Using the current viewport
    // would let the bars change the scale, and the scale in turn show or hide the bars.
    return ZoomFactor(mode_, image_.size(), maximumViewportSize());
}

QSize ImageView::DrawnSize() const {
    double scale = Scale();
    // A very thin image can round to 0, as a height of 1 at scale 0.25 does; it is kept at one
    // pixel.
    return QSize(std::max(1, static_cast<int>(std::lround(image_.width() * scale))),
                 std::max(1, static_cast<int>(std::lround(image_.height() * scale))));
}

void ImageView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    Relayout();
}

void ImageView::Relayout() {
    QSize drawn = image_.isNull() ? QSize(1, 1) : DrawnSize();
    // The canvas covers the view at least, so the picture sits in the middle of it.
    widget()->resize(drawn.expandedTo(viewport()->size()));
    // A new image of the same size does not change the canvas size, so the repaint has to be asked
    // for.
    widget()->update();
}

ImagePreview::ImagePreview(const std::string& userHive, QWidget* parent)
    : QDialog(parent), userHive_(userHive), view_(new ImageView(this)) {
    setObjectName("frmImgPreview");
    setWindowTitle("Image Preview");
    setWindowFlag(Qt::Tool);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(view_, 1);
    auto* panel = new QWidget(this);
    panel->setObjectName("Panel1");
    panel->setMinimumWidth(96);
    auto* column = new QVBoxLayout(panel);
    // The buttons must stay in the order of ZoomMode, because the chosen position is cast straight
    // to it.
    grpZoom_ = new RadioGroup("Zoom", {"ToPage", "FitWidth", "FitHeight", "FullPage", "Original"},
                              {"To page", "Fit width", "Fit height", "Full page", "Original"}, 1, panel);
    grpZoom_->setObjectName("grpZoom");
    // Opens with the whole picture in view; the user's choice then stays while the program runs.
    grpZoom_->SetItemIndex(static_cast<int>(ZoomMode::ToPage));
    // The group's signal is connected further down, so the view is told the first mode directly.
    view_->SetZoomMode(ZoomMode::ToPage);
    column->addWidget(grpZoom_);
    column->addStretch(1);
    row->addWidget(panel);
    connect(grpZoom_, &RadioGroup::itemIndexChanged, this,
            [this](int position) { view_->SetZoomMode(static_cast<ZoomMode>(position)); });

    resize(800, 640);  // until the user's own placement is known
    QByteArray placement = WindowState(userHive_, kPlacementKey).ReadPlacement();
    if (!placement.isEmpty()) {
        restoreGeometry(placement);
    }
}

void ImagePreview::SetImage(const QImage& image) {
    view_->SetImage(image);
}

void ImagePreview::done(int result) {
    // Saved while the window is still open, before QDialog::done hides it.
    WindowState(userHive_, kPlacementKey).WritePlacement(saveGeometry());
    // The picture is released when the window closes; the zoom choice stays.
    view_->SetImage(QImage());
    QDialog::done(result);
}
