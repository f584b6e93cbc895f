#include "platform/printers.h"

#include <gtest/gtest.h>

#include <QtGlobal>
#include <string>

#include "support/scratch_queue.h"

namespace {

// The built-in printer needs no scheduler; the CUPS side is tested against a real one under
// tests/integration.
TEST(BuiltinPrinterTest, BuiltinPdfPrinterCountsNothingAndIsAlwaysListedLast) {
    int jobCount = 5;
    EXPECT_TRUE(CountSpoolJobs(kBuiltinPdfPrinter, jobCount));
    EXPECT_EQ(jobCount, 0);

    jobCount = 5;
    EXPECT_FALSE(CountSpoolJobs("", jobCount));
    EXPECT_EQ(jobCount, 5);

    const std::vector<std::string> printers = InstalledPrinters();
    ASSERT_FALSE(printers.empty());
    EXPECT_EQ(printers.back(), kBuiltinPdfPrinter);
    EXPECT_EQ(std::count(printers.begin(), printers.end(), kBuiltinPdfPrinter), 1);
}

// Against the test spooler (scripts/test-spooler): a job's printer is the queue of exactly its name,
// anything else prints on the default destination; and the queue says whether it takes jobs now.
TEST(CupsDestinationTest, AQueueCountsByItsExactNameAndSaysWhetherItTakesJobs) {
    if (qEnvironmentVariableIsEmpty("KELVANE_TEST_SPOOLER")) {
        GTEST_SKIP() << "needs the test spooler (scripts/test-spooler)";
    }
    const std::string byDefault = DefaultPrinterName();
    ASSERT_NE(byDefault, "kv-held");
    const struct {
        const char* name;
        std::string destination;
    } cases[] = {
        {"kv-held", "kv-held"},       {"KV-HELD", byDefault},  // another letter case
        {"kv-held/copy", byDefault},                           // an instance
        {"no-such-queue", byDefault}, {"", byDefault},        {kBuiltinPdfPrinter, byDefault},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CupsDestination found = FindCupsDestination(c.name);
        EXPECT_EQ(found.name, c.destination);
        EXPECT_EQ(found.readiness, PrinterReadiness::Ready);
    }

    // A queue of the test's own, so that no other test sees it stopped or rejecting.
    const ScratchQueue queue("kv-destination");
    const std::string& name = queue.Name();
    RunCupsAdmin("cupsdisable " + name);
    EXPECT_EQ(FindCupsDestination(name).readiness, PrinterReadiness::Stopped);
    RunCupsAdmin("cupsenable " + name);
    RunCupsAdmin("cupsreject " + name);
    EXPECT_EQ(FindCupsDestination(name).readiness, PrinterReadiness::Rejecting);
    EXPECT_EQ(FindCupsDestination(name).name, name);
}

}  // namespace
