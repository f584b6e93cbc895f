#include "platform/printers.h"

#include <cups/cups.h>

#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

// Printers that scripts/test-spooler creates: kv-printer (the default) and kv-second print to /dev/null,
// kv-held holds every job, so that its jobs stay queued.
class SpoolCountTest : public ::testing::Test {
  protected:
    // Keeps the user's own lpoptions out of the results and out of reach of SetDefaultPrinter; libcups
    // reads HOME at its first call, which comes after this.
    static void SetUpTestSuite() {
        home_ = new QTemporaryDir;
        setenv("HOME", home_->path().toUtf8().constData(), 1);
    }
    static void TearDownTestSuite() {
        delete home_;
        home_ = nullptr;
    }

    void SetUp() override {
        if (std::getenv("KELVANE_TEST_SPOOLER") == nullptr) {
            GTEST_SKIP()
                << "no test spooler: run through scripts/test, or eval \"$(scripts/test-spooler start DIR)\"";
        }
        // The scheduler's own default is under test, not a destination chosen through the environment.
        unsetenv("LPDEST");
        unsetenv("PRINTER");
    }

    void TearDown() override {
        for (const int job : submitted_) {
            cupsCancelJob2(CUPS_HTTP_DEFAULT, "kv-held", job, 1);
        }
    }

    // Queues one small text job on a printer and remembers it for cancelling.
    void Submit(const char* printer) {
        ASSERT_TRUE(dir_.isValid());
        const std::string path = dir_.path().toStdString() + "/job.txt";
        std::ofstream(path) << "spool count test\n";
        const int job = cupsPrintFile(printer, path.c_str(), "spool count test", 0, nullptr);
        ASSERT_GT(job, 0) << cupsLastErrorString();
        submitted_.push_back(job);
    }

    static inline QTemporaryDir* home_ = nullptr;
    QTemporaryDir dir_;
    std::vector<int> submitted_;
};

TEST_F(SpoolCountTest, AnEmptyQueueCountsZero) {
    int jobCount = 42;
    ASSERT_TRUE(CountSpoolJobs("kv-second", jobCount));
    EXPECT_EQ(jobCount, 0);
}

TEST_F(SpoolCountTest, QueuedJobsOfAHeldPrinterAreCounted) {
    int before = -1;
    ASSERT_TRUE(CountSpoolJobs("kv-held", before));
    for (int i = 0; i < 3; ++i) {
        Submit("kv-held");
    }
    int jobCount = -1;
    ASSERT_TRUE(CountSpoolJobs("kv-held", jobCount));
    EXPECT_EQ(jobCount, before + 3);

    // Cancelled jobs are no longer active.
    for (const int job : submitted_) {
        ASSERT_EQ(cupsCancelJob2(CUPS_HTTP_DEFAULT, "kv-held", job, 1), IPP_STATUS_OK)
            << cupsLastErrorString();
    }
    submitted_.clear();
    ASSERT_TRUE(CountSpoolJobs("kv-held", jobCount));
    EXPECT_EQ(jobCount, before);
}

TEST_F(SpoolCountTest, AnUnknownPrinterFailsAndKeepsTheCount) {
    int jobCount = 7;
    EXPECT_FALSE(CountSpoolJobs("kv-no-such-printer", jobCount));
    EXPECT_EQ(jobCount, 7);
}

TEST_F(SpoolCountTest, PrintersAreTheCupsDestinationsThenTheBuiltinOne) {
    EXPECT_THAT(InstalledPrinters(), ElementsAre("kv-held", "kv-printer", "kv-second", kBuiltinPdfPrinter));
    EXPECT_EQ(DefaultPrinterName(), "kv-printer");
}

TEST_F(SpoolCountTest, TheUsersDefaultCanBeMovedAndGivenBack) {
    ASSERT_EQ(DefaultPrinterName(), "kv-printer");
    ASSERT_TRUE(SetDefaultPrinter("kv-second"));
    EXPECT_EQ(DefaultPrinterName(), "kv-second");
    EXPECT_FALSE(SetDefaultPrinter("kv-no-such-printer"));
    EXPECT_FALSE(SetDefaultPrinter(kBuiltinPdfPrinter));
    EXPECT_EQ(DefaultPrinterName(), "kv-second");
    ASSERT_TRUE(SetDefaultPrinter("kv-printer"));
    EXPECT_EQ(DefaultPrinterName(), "kv-printer");
}

}  // namespace
