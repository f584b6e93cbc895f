// An HTML page through the private CUPS scheduler of scripts/test-spooler: one job titled as every document
// of the server, holding the web engine's PDF on the setting's paper and orientation with its labels. The
// job goes to the disabled printer "kv-held", so its document stays in the spool folder to be read back.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engines/html/html_engine.h"
#include "support/pdf_probe.h"
#include "support/spooler_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kHeld = "kv-held";
constexpr double kPointsPerMm = 72 / 25.4;

// The newest job on `printer`: its id and title; id 0 when there is none.
std::pair<int, std::string> NewestJob(const char* printer) {
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, printer, 0, CUPS_WHICHJOBS_ALL);
    std::pair<int, std::string> newest{0, ""};
    for (int i = 0; i < count; ++i) {
        if (jobs[i].id > newest.first) {
            newest = {jobs[i].id, jobs[i].title};
        }
    }
    cupsFreeJobs(count, jobs);
    return newest;
}

class HtmlSpoolerTest : public SpoolerFixture {};

TEST_F(HtmlSpoolerTest, APageIsOneJobWithItsTitleOnTheSettingsPaper) {
    SetPtr(printer, errors, kHeld, 1, 148, 210, true, true);  // A5, landscape
    ASSERT_TRUE(errors.lines.empty());
    const std::string in = folder.Slashed() + "in";
    fs::create_directories(in);
    const std::string path = in + "/page_kv@lk_HTML";
    std::ofstream(path) << "<html><body><p>Held page</p></body></html>";
    HtmlJobOptions options;
    options.collectionFolder = in;
    options.labels = {"HPage:", "", false};
    const int before = NewestJob(kHeld).first;

    ASSERT_TRUE(PrintHTML(context, path, in + "/page.html", options));
    const auto [id, title] = NewestJob(kHeld);
    ASSERT_GT(id, before);
    submitted.emplace_back(kHeld, id);
    EXPECT_EQ(title, "DavodavOvi: " + in + "/page.html");
    const PdfPageInfo info = ReadPdfInfo(Document(id));
    EXPECT_EQ(info.pages, 1);
    EXPECT_NEAR(info.widthPoints, 210 * kPointsPerMm, 1);
    EXPECT_NEAR(info.heightPoints, 148 * kPointsPerMm, 1);
    const QString text = RunPdfTool("pdftotext", {QString::fromStdString(Document(id)), "-"});
    EXPECT_TRUE(text.contains("Held page")) << text.toStdString();
    EXPECT_TRUE(text.contains("Page: 1")) << text.toStdString();
    EXPECT_TRUE(errors.lines.empty());
}

}  // namespace
