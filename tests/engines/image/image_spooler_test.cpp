// Image jobs through the private CUPS scheduler of scripts/test-spooler: what the spooler receives (one job
// with the document title, the setting's paper and orientation), the default printer for unknown names, and
// per image type where the printed page shows the image. Jobs go to the holding printer "kv-held", so their
// documents stay in the spool folder to be read back.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <QPageLayout>
#include <QPrinter>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <set>

#include "engines/image/image_geometry.h"
#include "engines/job/engine_table.h"
#include "engines/job/printer.h"
#include "engines/job/printer_setup.h"
#include "settings/file_types.h"
#include "support/pdf_probe.h"
#include "support/recording_errors.h"
#include "support/scratch_queue.h"
#include "support/spooler_fixture.h"
#include "support/test_files.h"

namespace {

using E = SettingsLLEntry;
constexpr const char* kHeld = "kv-held";
constexpr const char* kDefault = "kv-printer";
constexpr int kRenderDpi = 100;

struct SpooledJob {
    int id = 0;
    std::string title;
    std::string user;
};

std::vector<SpooledJob> JobsOn(const char* printer) {
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, printer, 0, CUPS_WHICHJOBS_ALL);
    std::vector<SpooledJob> result;
    result.reserve(count > 0 ? count : 0);
    for (int i = 0; i < count; ++i) {
        result.push_back({jobs[i].id, jobs[i].title, jobs[i].user});
    }
    cupsFreeJobs(count, jobs);
    return result;
}

std::vector<SpooledJob> NewJobs(const char* printer, const std::vector<SpooledJob>& before) {
    std::set<int> known;
    for (const SpooledJob& job : before) {
        known.insert(job.id);
    }
    std::vector<SpooledJob> added;
    for (const SpooledJob& job : JobsOn(printer)) {
        if (known.count(job.id) == 0) {
            added.push_back(job);
        }
    }
    return added;
}

// The image-type fields of a setting, by type name.
struct ImageFields {
    unsigned mode, width, height;
};
ImageFields FieldsOf(const std::string& type) {
    if (type == "BMP")
        return {E::BmpPrintMode, E::BmpImgWidth, E::BmpImgHeight};
    if (type == "JPG")
        return {E::JpgPrintMode, E::JpgImgWidth, E::JpgImgHeight};
    if (type == "PNG")
        return {E::PngPrintMode, E::PngImgWidth, E::PngImgHeight};
    if (type == "GIF")
        return {E::GifPrintMode, E::GifImgWidth, E::GifImgHeight};
    return {E::WmfPrintMode, E::WmfImgWidth, E::WmfImgHeight};
}

class SpoolerTest : public SpoolerFixture {
  protected:
    // Fills the setting for `type` and prints `file` as job processing would.
    JobResult Print(const std::string& type, const std::string& printerName, const std::string& file,
                    const std::string& displayPath, int orientation, int widthMm, int heightMm, int mode,
                    int imageWidth, int imageHeight) {
        const FileType& fileType = *FindFileType(type);
        SettingsLLEntry setting;
        setting.SetField(fileType.printer, printerName.c_str());
        setting.SetField(fileType.orientation, std::to_string(orientation).c_str());
        setting.SetField(fileType.width, std::to_string(widthMm).c_str());
        setting.SetField(fileType.height, std::to_string(heightMm).c_str());
        setting.SetField(fileType.paperSize, "1");
        setting.SetField(fileType.color, "1");
        const ImageFields fields = FieldsOf(type);
        setting.SetField(fields.mode, std::to_string(mode).c_str());
        setting.SetField(fields.width, std::to_string(imageWidth).c_str());
        setting.SetField(fields.height, std::to_string(imageHeight).c_str());
        return PrintQueuedFile(context, fileType, setting, file, displayPath);
    }

    // The one job that appeared on `printerName`, remembered for cancelling.
    SpooledJob OnlyNewJob(const char* printerName, const std::vector<SpooledJob>& before) {
        const std::vector<SpooledJob> added = NewJobs(printerName, before);
        for (const SpooledJob& job : added) {
            submitted.emplace_back(printerName, job.id);
        }
        EXPECT_EQ(added.size(), 1u) << "new jobs on " << printerName;
        return added.empty() ? SpooledJob{} : added.front();
    }
};

TEST_F(SpoolerTest, AnImageIsOneJobTitledWithTheDisplayPathOnTheSettingsPaper) {
    const std::string file = folder.File("pic_kv@lk_PNG");
    SaveImage(TwoColourImage(200, 100, 96), file, "png");
    const auto before = JobsOn(kHeld);

    const JobResult result = Print("PNG", kHeld, file, "/in/pic.png", 1, 150, 200, kFullPage, 100, 100);

    EXPECT_TRUE(errors.lines.empty()) << errors.lines.front();
    const SpooledJob job = OnlyNewJob(kHeld, before);
    EXPECT_EQ(job.title, "DavodavOvi: /in/pic.png");
    EXPECT_EQ(job.id, printer.LastJobId());
    // The result names the job as the scheduler knows it.
    EXPECT_TRUE(result.IsPrinted());
    EXPECT_EQ(result.cupsJob, job.id);
    EXPECT_EQ(result.printer, kHeld);
    EXPECT_EQ(result.pages, 1);
    const PdfPageInfo info = ReadPdfInfo(Document(job.id));
    EXPECT_EQ(info.pages, 1);
    // Paper 150 mm wide and 200 mm long, turned to landscape: the long side across.
    EXPECT_NEAR(info.widthPoints, 200 / 25.4 * 72, 0.5);
    EXPECT_NEAR(info.heightPoints, 150 / 25.4 * 72, 0.5);
    EXPECT_EQ(info.rotation, 0);
    // The job's settings were put back afterwards; the printer stays selected.
    EXPECT_EQ(printer.PrinterName(), kHeld);
    EXPECT_EQ(printer.Device().pageLayout().orientation(), QPageLayout::Portrait);
}

TEST_F(SpoolerTest, AJobIsSubmittedInTheNameOfTheJobUserAndLaterJobsInTheProcesssOwn) {
    const std::string file = folder.File("pic_kv@lk_PNG");
    SaveImage(TwoColourImage(20, 10, 96), file, "png");
    const std::string own = cupsUser();
    const auto before = JobsOn(kHeld);

    context.jobUser = "kv-owner";
    Print("PNG", kHeld, file, "/in/pic.png", 0, 150, 200, kFullPage, 0, 0);
    const SpooledJob owners = OnlyNewJob(kHeld, before);
    const auto between = JobsOn(kHeld);
    context.jobUser.clear();
    Print("PNG", kHeld, file, "/in/pic.png", 0, 150, 200, kFullPage, 0, 0);

    EXPECT_TRUE(errors.lines.empty()) << errors.lines.front();
    EXPECT_EQ(owners.user, "kv-owner");
    EXPECT_EQ(OnlyNewJob(kHeld, between).user, own);
    EXPECT_EQ(cupsUser(), own);
}

TEST_F(SpoolerTest, APrinterThatIsNotInstalledPrintsOnTheDefaultWithoutAnErrorLine) {
    const std::string file = folder.File("pic_kv@lk_BMP");
    SaveImage(TwoColourImage(40, 20, 96), file, "bmp");
    for (const char* name : {"no-such-printer", "KV-HELD"}) {
        const auto beforeDefault = JobsOn(kDefault);
        const auto beforeHeld = JobsOn(kHeld);

        const JobResult result =
            Print("BMP", name, file, std::string("/in/") + name + ".bmp", 0, 210, 297, kOriginalSize, 0, 0);

        EXPECT_TRUE(errors.lines.empty()) << name;
        const SpooledJob job = OnlyNewJob(kDefault, beforeDefault);
        EXPECT_EQ(job.title, std::string("DavodavOvi: /in/") + name + ".bmp");
        // The result names the printer the job went to, not the one the setting asked for.
        EXPECT_EQ(result.printer, kDefault) << name;
        EXPECT_EQ(result.cupsJob, job.id) << name;
        EXPECT_TRUE(NewJobs(kHeld, beforeHeld).empty()) << name;
    }
}

// A job starts drawing on its setting's last ready answer while the scheduler is asked again; an answer that
// chooses otherwise must stop the document before it reaches CUPS and run the job on the answer. The
// printer is one of the test's own, held back or removed after a first job made it the last answer.
TEST_F(SpoolerTest, AJobStartedOnTheLastAnswerFollowsTheNewAnswerWhenThePrinterChanged) {
    struct Case {
        const char* change;  // the administrator's command on the printer between the two jobs
        JobOutcome outcome;
        WaitReason reason;
        const char* printedOn;  // the printer of a printed result
    };
    const Case cases[] = {
        {"cupsdisable", JobOutcome::Waiting, WaitReason::PrinterStopped, ""},
        {"cupsreject", JobOutcome::Waiting, WaitReason::PrinterRejecting, ""},
        {"lpadmin -x", JobOutcome::Printed, WaitReason::None, kDefault},
    };
    const std::string file = folder.File("pic_kv@lk_PNG");
    SaveImage(TwoColourImage(20, 10, 96), file, "png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        const ScratchQueue queue("kv-ahead");
        const char* name = queue.Name().c_str();
        const auto first = JobsOn(name);
        ASSERT_EQ(Print("PNG", name, file, "/in/pic.png", 0, 150, 200, kFullPage, 0, 0).printer, name);
        OnlyNewJob(name, first);
        ASSERT_TRUE(LastReadyAnswer(name).has_value());
        RunCupsAdmin(std::string(c.change) + " " + name);
        const auto beforeQueue = JobsOn(name);
        const auto beforeDefault = JobsOn(kDefault);

        const JobResult result = Print("PNG", name, file, "/in/pic.png", 0, 150, 200, kFullPage, 0, 0);

        EXPECT_TRUE(errors.lines.empty()) << errors.lines.front();
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.waitReason, c.reason);
        EXPECT_EQ(result.printer, c.printedOn);
        // The new answer is the setting's last.
        const std::optional<PrinterChoice> last = LastReadyAnswer(name);
        if (c.outcome == JobOutcome::Printed) {
            EXPECT_EQ(result.cupsJob, OnlyNewJob(c.printedOn, beforeDefault).id);
            EXPECT_EQ(last ? last->printer : "", c.printedOn);
        } else {
            EXPECT_TRUE(NewJobs(name, beforeQueue).empty());
            EXPECT_TRUE(NewJobs(kDefault, beforeDefault).empty());
            EXPECT_FALSE(last.has_value());
        }
    }
}

TEST_F(SpoolerTest, AnImageLargerThanThePrintableAreaIsCutAtItsEdge) {
    const std::string file = folder.File("wide_kv@lk_PNG");
    SaveImage(TwoColourImage(200, 20, 96), file, "png");
    SetPtr(printer, errors, kHeld, 0, 150, 200, true, true);
    const QRectF printable = printer.Device().pageLayout().paintRect(QPageLayout::Millimeter);
    ReSetPtr(printer, errors);
    ASSERT_GT(150 - printable.right(), 2) << "the printer needs a right margin for this test";
    const auto before = JobsOn(kHeld);

    // 400 mm wide: its left half alone is wider than the paper.
    Print("PNG", kHeld, file, "/in/wide.png", 0, 150, 200, kSpecificWidth, 400, 0);

    ASSERT_TRUE(errors.lines.empty()) << errors.lines.front();
    const QImage page = RenderFirstPage(Document(OnlyNewJob(kHeld, before).id), kRenderDpi);
    const double middle = printable.top() + 10;
    EXPECT_TRUE(Near(ColourAtMillimetres(page, kRenderDpi, printable.right() - 1, middle), kLeftColour, 8));
    EXPECT_TRUE(
        Near(ColourAtMillimetres(page, kRenderDpi, (printable.right() + 150) / 2, middle), Qt::white, 5));
}

// One image per type, printed on 150 x 200 mm portrait paper; where the mode puts it is given in
// millimetres from the corner of the printable area, which may depend on that area's size.
struct PlacementCase {
    const char* label;
    const char* type;
    std::function<void(const std::string&)> write;
    int mode;
    int imageWidth;
    int imageHeight;
    std::function<QSizeF(QSizeF printable)> expectedMm;
    int tolerance;  // per colour channel; JPEG shifts colours a little
};

const PlacementCase kPlacementCases[] = {
    {"BmpOriginalSize", "BMP",
     [](const std::string& f) { SaveImage(TwoColourImage(240, 120, 120), f, "bmp"); }, kOriginalSize, 0, 0,
     [](QSizeF) { return QSizeF(50.8, 25.4); }, 8},
    {"JpgSpecificWidth", "JPG",
     [](const std::string& f) { SaveImage(TwoColourImage(400, 200, 100), f, "jpeg"); }, kSpecificWidth, 100,
     0, [](QSizeF) { return QSizeF(100, 50); }, 40},
    {"JpgScaledByPercent", "JPG",
     [](const std::string& f) { SaveImage(TwoColourImage(400, 200, 200), f, "jpeg"); }, kScaleByPercent, 50,
     50, [](QSizeF) { return QSizeF(25.4, 12.7); }, 40},
    {"PngFullPage", "PNG", [](const std::string& f) { SaveImage(TwoColourImage(200, 100, 96), f, "png"); },
     kFullPage, 0, 0, [](QSizeF page) { return QSizeF(page.width(), page.width() / 2); }, 8},
    {"PngSpecificHeight", "PNG",
     [](const std::string& f) { SaveImage(TwoColourImage(100, 300, 96), f, "png"); }, kSpecificHeight, 0, 90,
     [](QSizeF) { return QSizeF(30, 90); }, 8},
    {"GifStretchToPage", "GIF", [](const std::string& f) { SaveImage(TwoColourImage(90, 30, 96), f, "gif"); },
     kStretchToPage, 0, 0, [](QSizeF page) { return page; }, 8},
    {"WmfSpecificWidthAndHeight", "WMF", [](const std::string& f) { WriteTwoColourWmf(f, 2.0, 0.5); },
     kSpecificWidthAndHeight, 80, 40, [](QSizeF) { return QSizeF(80, 40); }, 8},
};

void PrintTo(const PlacementCase& c, std::ostream* out) {
    *out << c.label;
}

class PlacementTest : public SpoolerTest, public testing::WithParamInterface<PlacementCase> {};

TEST_P(PlacementTest, ThePageShowsTheImageWhereTheModePutsIt) {
    const PlacementCase& c = GetParam();
    const std::string file = folder.File(std::string("image_kv@lk_") + c.type);
    c.write(file);
    // The printable area of this paper on this printer, as the device reports it.
    SetPtr(printer, errors, kHeld, 0, 150, 200, true, true);
    const QRectF printable = printer.Device().pageLayout().paintRect(QPageLayout::Millimeter);
    ReSetPtr(printer, errors);
    const auto before = JobsOn(kHeld);

    Print(c.type, kHeld, file, std::string("/in/image.") + c.type, 0, 150, 200, c.mode, c.imageWidth,
          c.imageHeight);

    ASSERT_TRUE(errors.lines.empty()) << errors.lines.front();
    const SpooledJob job = OnlyNewJob(kHeld, before);
    const QImage page = RenderFirstPage(Document(job.id), kRenderDpi);
    ASSERT_FALSE(page.isNull());
    const QSizeF size = c.expectedMm(printable.size());
    const double left = printable.left();
    const double top = printable.top();
    const auto at = [&](double x, double y) {
        return ColourAtMillimetres(page, kRenderDpi, left + x, top + y);
    };
    EXPECT_TRUE(Near(at(size.width() * 0.25, size.height() / 2), kLeftColour, c.tolerance))
        << at(size.width() * 0.25, size.height() / 2).name().toStdString();
    EXPECT_TRUE(Near(at(size.width() * 0.75, size.height() / 2), kRightColour, c.tolerance))
        << at(size.width() * 0.75, size.height() / 2).name().toStdString();
    // Just past the right and bottom edges the page is white, where the page goes on.
    if (size.width() + 3 < printable.width()) {
        EXPECT_TRUE(Near(at(size.width() + 3, size.height() / 2), Qt::white, 5));
    }
    if (size.height() + 3 < printable.height()) {
        EXPECT_TRUE(Near(at(size.width() / 2, size.height() + 3), Qt::white, 5));
    }
}

INSTANTIATE_TEST_SUITE_P(ImageTypes, PlacementTest, testing::ValuesIn(kPlacementCases),
                         [](const testing::TestParamInfo<PlacementCase>& info) { return info.param.label; });

}  // namespace
