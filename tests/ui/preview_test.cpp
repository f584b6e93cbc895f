// The preview windows: zoom modes on a known image, fitted to the window at first and the zoom kept between
// previews, the first page of a TIFF file, RTF and text laid out as pages (text in the font the setting
// prints it in), and unreadable files reported without touching the queue.
#include <tiffio.h>

#include <QTreeView>

#include "ui/image_preview.h"
#include "ui/main_window.h"
#include "ui/radio_group.h"
#include "ui/text_preview.h"
#include "ui_fixture.h"

namespace {

// The factor is the pixels drawn per picture pixel. The picture is 200x100, so a 400x400 view
// gives 400/200 = 2 across and 400/100 = 4 down. ToPage takes the smaller ratio, FullPage the
// larger, FitWidth and FitHeight one side each, and Original stays at 1. In a 100x100 view the
// ratios are 0.5 and 1. A view with no size yet must give 1, not a factor of zero.
TEST(ZoomFactorTest, FiveModes) {
    struct Case {
        ZoomMode mode;
        QSize view;
        double factor;
    } cases[] = {
        {ZoomMode::ToPage, {400, 400}, 2.0},    {ZoomMode::FitWidth, {400, 400}, 2.0},
        {ZoomMode::FitHeight, {400, 400}, 4.0}, {ZoomMode::FullPage, {400, 400}, 4.0},
        {ZoomMode::Original, {400, 400}, 1.0},  {ZoomMode::ToPage, {100, 100}, 0.5},
        {ZoomMode::FitWidth, {100, 100}, 0.5},  {ZoomMode::FitHeight, {100, 100}, 1.0},
        {ZoomMode::FullPage, {100, 100}, 1.0},  {ZoomMode::Original, {100, 100}, 1.0},
        {ZoomMode::ToPage, {0, 0}, 1.0},
    };
    for (const Case& c : cases) {
        // The picture is the same throughout, so mode and view width are enough to tell which row
        // failed.
        EXPECT_DOUBLE_EQ(ZoomFactor(c.mode, QSize(200, 100), c.view), c.factor)
            << static_cast<int>(c.mode) << " " << c.view.width();
    }
}

// Each preview runs inside the runner set by Open(), which copies what it sees into the members
// before closing the dialog. A test therefore queues a file, calls pzlCurrentDblClick() and then
// reads the members.
class PreviewTest : public UiFixture {
  protected:
    // Call this before Queue(), which looks up the list in window_.
    MainWindow& Open() {
        Start();
        window_ = std::make_unique<MainWindow>(*controller_);
        window_->SetPrompts(Answering());
        window_->SetPreviewRunner([this](QDialog& preview) {
            shown_.push_back(preview.objectName());
            if (auto* image = qobject_cast<ImagePreview*>(&preview)) {
                // The order matters: size, show, then process events, so that the layout has given
                // the view its final size before anything is measured.
                image->resize(500, 400);
                image->show();
                QApplication::processEvents();
                shownSize_ = image->View().Image().size();
                drawn_ = image->View().DrawnSize();
                // This is the room without scroll bars, so a bar that comes and goes with the zoom
                // does not upset the comparison.
                viewport_ = image->View().maximumViewportSize();
                mode_ = image->View().Mode();
                // Set only after the measurements, so the members describe the preview as it
                // opened, and this choice is what the following preview finds.
                image->Zoom().SetItemIndex(nextZoom_);
            } else if (auto* text = qobject_cast<TextPreview*>(&preview)) {
                pages_ = text->PageCount();
                font_ = text->Document().defaultFont();
                text_ = text->Document().toPlainText();
            }
            preview.reject();
        });
        return *window_;
    }
    // The window works on the fixture's controller, so it has to be gone before the base class
    // tears down.
    void TearDown() override {
        window_.reset();
        UiFixture::TearDown();
    }
    // Queues a file under its locked name and selects its row.
    std::string Queue(const std::string& type, const std::string& file, const std::string& status = "Ok") {
        QueueRow row;
        row.type = type;
        row.file = file;
        row.path = program_ + "/in";
        row.settings = "Office";
        row.status = status;
        controller_->Queue().Append(row);
        QTreeView* view = window_->findChild<QTreeView*>("pzlCurrent");
        // The row was appended last, so its index is the count less one; the list shows the queue
        // in the same order.
        int index = controller_->Queue().Count() - 1;
        // The double-click handler gets no row as an argument. Clearing the old selection leaves
        // this row as the one it finds.
        view->selectionModel()->select(view->model()->index(index, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // For type PNG and file photo the name ends in "photo_kv@lk_PNG". The file itself is not
        // created; writing it, or leaving it out, is up to the test.
        return row.path + "/" + file + "_kv@lk_" + type;
    }

    std::unique_ptr<MainWindow> window_;
    // Grows by one name per preview run, so an empty list proves that no preview opened.
    std::vector<QString> shown_;
    QSize shownSize_;
    QSize drawn_;
    QSize viewport_;
    ZoomMode mode_ = ZoomMode::Original;
    int nextZoom_ = static_cast<int>(ZoomMode::Original);
    int pages_ = 0;
    QString text_;
    QFont font_;
};

// The pages differ in size, 120x60 and 30x30, so the size of the shown image tells which page was
// read.
void WriteTwoPageTiff(const std::string& path) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    for (auto [width, height] : {std::pair{120, 60}, std::pair{30, 30}}) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
        // One sample of 8 bits makes a pixel one byte, so a row is as long as the page is wide.
        // The same grey row serves for the whole page.
        std::vector<unsigned char> row(width, 128);
        for (int y = 0; y < height; ++y) {
            TIFFWriteScanline(tiff, row.data(), y, 0);
        }
        // Ends the page. The next one starts with fresh tags, which is why they are all set inside
        // the loop.
        TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
}

TEST_F(PreviewTest, ImagePreviewZoomsAndKeepsTheZoomForTheNextPreview) {
    MainWindow& window = Open();
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The format is named because the locked file name has no extension to take it from.
    ASSERT_TRUE(picture.save(QString::fromStdString(Queue("PNG", "photo")), "PNG"));

    nextZoom_ = static_cast<int>(ZoomMode::FitHeight);
    window.pzlCurrentDblClick();
    ASSERT_EQ(shown_, std::vector<QString>{"frmImgPreview"});
    EXPECT_EQ(shownSize_, QSize(200, 100));
    // Opens fitted to the window: the picture fills the view's width or its height.
    EXPECT_EQ(mode_, ZoomMode::ToPage);
    // Which side touches depends on the shape of the window, so either will do.
    EXPECT_TRUE(drawn_.width() == viewport_.width() || drawn_.height() == viewport_.height())
        << drawn_.width() << "x" << drawn_.height() << " in " << viewport_.width() << "x"
        << viewport_.height();

    // Each mode at once, on the view as it is now.
    ImageView& view = window.ImagePreviewWindow().View();
    view.SetImage(picture);
    // The radio items are numbered like the ZoomMode values, so one index serves for both.
    for (int mode = 0; mode < 5; ++mode) {
        window.ImagePreviewWindow().Zoom().SetItemIndex(mode);
        EXPECT_DOUBLE_EQ(view.Scale(),
                         ZoomFactor(static_cast<ZoomMode>(mode), {200, 100}, view.maximumViewportSize()))
            << mode;
    }
    // The loop ended on another mode; this is the zoom the TIFF preview must inherit.
    window.ImagePreviewWindow().Zoom().SetItemIndex(static_cast<int>(ZoomMode::FitHeight));

    WriteTwoPageTiff(Queue("TIFF", "fax"));
    window.pzlCurrentDblClick();
    EXPECT_EQ(shownSize_, QSize(120, 60));  // the first page only
    EXPECT_EQ(mode_, ZoomMode::FitHeight);  // kept from the last preview
    EXPECT_EQ(drawn_.height(), viewport_.height());
}

TEST_F(PreviewTest, TextPreviewLaysOutRtfAndPlainTextAsPagesInTheFontThatPrints) {
    WriteSettings({"Office"});
    MainWindow& window = Open();
    SettingsLLEntry& office = *controller_->SettingsList().FindByName("Office");
    office.SetField(SettingsLLEntry::TxtFontName, "Liberation Mono");
    office.SetField(SettingsLLEntry::TxtFontSize, "9");
    office.SetField(SettingsLLEntry::TxtFontBold, "1");
    // The stream is a temporary: it closes at the end of the statement, so the text is on disk
    // before the preview reads it.
    std::ofstream(Queue("RTF", "letter"))
        << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Dear \\b reader\\b0,\\par "
           "second line\\par}";
    window.pzlCurrentDblClick();
    EXPECT_EQ(shown_, std::vector<QString>{"frmRTFPreview"});
    // The closing \par adds no empty line.
    EXPECT_EQ(text_, "Dear reader,\nsecond line");
    EXPECT_EQ(pages_, 1);

    {
        // The block closes the stream before the double-click. The Paused status shows that a
        // paused file can be previewed too.
        std::ofstream text(Queue("TXT", "notes", "Paused"));
        for (int line = 0; line < 200; ++line) {
            text << "line " << line << "\r\n";
        }
    }
    window.pzlCurrentDblClick();
    // Each "\r\n" must arrive as one line break, without an empty line between.
    EXPECT_TRUE(text_.startsWith("line 0\nline 1\n"));
    EXPECT_GT(pages_, 2);  // 200 lines of 9 point do not fit 9 inches of page twice
    EXPECT_EQ(font_.family(), "Liberation Mono");
    EXPECT_EQ(font_.pointSize(), 9);
    EXPECT_TRUE(font_.bold());
}

TEST_F(PreviewTest, UnreadableOrUnpreviewableFilesLeaveTheQueueAlone) {
    MainWindow& window = Open();
    std::string broken = Queue("PNG", "broken");
    std::ofstream(broken) << "not a picture";
    window.pzlCurrentDblClick();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(messages_[0].text.contains(QString::fromStdString(broken)));

    Queue("JPG", "vanished");  // no file at all
    window.pzlCurrentDblClick();
    EXPECT_EQ(messages_.size(), 2u);

    std::ofstream(Queue("PDF", "manual")) << "%PDF-1.4";
    window.pzlCurrentDblClick();  // no preview for PDF
    // Checked after all three files: neither the broken, the missing nor the PDF file reached the
    // runner.
    EXPECT_TRUE(shown_.empty());
    // The count is still that of the two image files, so a PDF is passed over without a message.
    EXPECT_EQ(messages_.size(), 2u);
    EXPECT_EQ(controller_->Queue().Count(), 3);
    EXPECT_TRUE(std::filesystem::exists(broken));
}

}  // namespace
