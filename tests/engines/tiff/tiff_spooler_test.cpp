// TIFF and SFF jobs through the private CUPS scheduler of scripts/test-spooler, dispatched from a setting as
// job processing dispatches them: one spooled document per file, titled with the path as passed, holding
// the selected pages. Jobs go to the holding printer "kv-held" and are read back from the spool folder.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "engines/job/engine_table.h"
#include "engines/job/printer.h"
#include "pdf_images.h"
#include "settings/file_types.h"
#include "support/pdf_probe.h"
#include "support/recording_errors.h"
#include "support/spooler_fixture.h"
#include "support/test_files.h"
#include "tiff_fixtures.h"

namespace {

using E = SettingsLLEntry;
constexpr const char* kHeld = "kv-held";

struct Job {
    int id = 0;
    std::string title;
};

std::vector<Job> JobsOnHeld() {
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, kHeld, 0, CUPS_WHICHJOBS_ALL);
    std::vector<Job> result;
    result.reserve(count > 0 ? count : 0);
    for (int i = 0; i < count; ++i) {
        result.push_back({jobs[i].id, jobs[i].title});
    }
    cupsFreeJobs(count, jobs);
    return result;
}

class TiffSpoolerTest : public SpoolerFixture {
  protected:
    TiffSpoolerTest() {
        setting.SetField(E::TifPrinter, kHeld);
        setting.SetField(E::TifOrientation, "0");
        setting.SetField(E::TifWidth, "210");
        setting.SetField(E::TifHeight, "297");
        setting.SetField(E::TifPaperSize, "1");
        setting.SetField(E::TifColor, "0");
    }

    // Prints `file` as job processing would and gives the one job that appeared.
    Job PrintAndFindJob(const std::string& file, const std::string& displayPath) {
        const std::vector<Job> before = JobsOnHeld();
        PrintQueuedFile(context, *FindFileType("TIFF"), setting, file, displayPath);
        std::vector<Job> added;
        for (const Job& job : JobsOnHeld()) {
            bool known = false;
            for (const Job& old : before) {
                known = known || old.id == job.id;
            }
            if (!known) {
                added.push_back(job);
                submitted.emplace_back(kHeld, job.id);
            }
        }
        EXPECT_EQ(added.size(), 1u);
        return added.empty() ? Job{} : added.front();
    }

    SettingsLLEntry setting;
};

TEST_F(TiffSpoolerTest, AMultiPageFaxIsOneDocumentOfTheSelectedPages) {
    const std::string file = folder.File("fax_kv@lk_TIFF");
    std::vector<FixturePage> pages;
    for (int n = 1; n <= 5; ++n) {
        pages.push_back({TextPage(1728, 2200, static_cast<uint32_t>(n))});
    }
    WriteTiff(file, pages);
    setting.SetField(E::LimitPages, "1");
    setting.SetField(E::TifLimitPages, "4");
    setting.SetField(E::TifSkipPages, "odd");

    const Job job = PrintAndFindJob(file, "/in/fax.tif");

    ASSERT_TRUE(errors.lines.empty()) << errors.lines.front();
    EXPECT_EQ(job.title, file);
    const std::string document = Document(job.id);
    EXPECT_EQ(ReadPdfInfo(document).pages, 2);
    for (const ListedImage& image : ImagesOf(document)) {
        EXPECT_EQ(image.bitsPerComponent, 1);
        EXPECT_LT(image.kilobytes, 200);
    }
}

TEST_F(TiffSpoolerTest, AnSffFileIsOneDocumentOfAllItsPages) {
    const std::string file = folder.File("call_kv@lk_TIFF");
    WriteSff(file, {true, false, true}, 500);
    setting.SetField(E::IsSFF, "1");
    setting.SetField(E::TifInReverse, "1");

    const Job job = PrintAndFindJob(file, "/in/call.sff");

    ASSERT_TRUE(errors.lines.empty()) << errors.lines.front();
    EXPECT_EQ(job.title, file);
    const std::vector<ListedImage> images = ImagesOf(Document(job.id));
    ASSERT_EQ(images.size(), 3u);
    // Reversed: the fine page 3 first, then the standard page 2 with its lines doubled.
    EXPECT_EQ(images[0].height, 500);
    EXPECT_EQ(images[1].height, 1000);
    EXPECT_EQ(images[2].height, 500);
}

}  // namespace
