// The image preview window "Image Preview": a queued picture in a view with five zoom modes chosen on the
// right. One window is kept for the program's life, so the zoom chosen in one preview holds for the next.
#pragma once

#include <QDialog>
#include <QImage>
#include <QScrollArea>

class RadioGroup;

enum class ZoomMode { ToPage = 0, FitWidth = 1, FitHeight = 2, FullPage = 3, Original = 4 };

// The scale at which an image of `image` pixels is drawn in a view of `view` pixels: the whole image
// (to page), its width or its height filling the view, the view filled completely (full page, the image
// may overflow one way), or one image pixel per screen pixel (original).
double ZoomFactor(ZoomMode mode, QSize image, QSize view);

// A scrollable view that draws one image centred at the zoom mode's scale.
class ImageView : public QScrollArea {
    Q_OBJECT
  public:
    explicit ImageView(QWidget* parent = nullptr);

    void SetImage(const QImage& image);
    const QImage& Image() const { return image_; }
    void SetZoomMode(ZoomMode mode);
    ZoomMode Mode() const { return mode_; }
    // The scale in use for the current image and view size.
    double Scale() const;
    // The size the image is drawn at.
    QSize DrawnSize() const;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Relayout();

    QImage image_;
    ZoomMode mode_ = ZoomMode::Original;
};

class ImagePreview : public QDialog {
    Q_OBJECT
  public:
    // userHive: where the window's placement is kept.
    explicit ImagePreview(const std::string& userHive, QWidget* parent = nullptr);

    void SetImage(const QImage& image);
    ImageView& View() { return *view_; }
    RadioGroup& Zoom() { return *grpZoom_; }

    void done(int result) override;

  private:
    std::string userHive_;
    ImageView* view_;
    RadioGroup* grpZoom_;
};
