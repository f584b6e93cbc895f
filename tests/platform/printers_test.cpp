#include "platform/printers.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
