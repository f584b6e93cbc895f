// The start-up set-up against the private CUPS scheduler of scripts/test-spooler. The printer object is
// made once per process: the test needs a process of its own, as ctest runs it.
#include <gtest/gtest.h>

#include <QtGlobal>

#include "engines/job/engine_warm_up.h"
#include "engines/job/printer.h"
#include "support/scratch_queue.h"

namespace {

TEST(EngineWarmUpSpoolerTest, APrinterThatTakesJobsIsSetUpBeforeItsFirstJob) {
    if (qEnvironmentVariableIsEmpty("KELVANE_TEST_SPOOLER")) {
        GTEST_SKIP() << "needs the test spooler (scripts/test-spooler)";
    }
    const ScratchQueue queue("kv-warm-ready");
    WarmUpEngines(queue.Name());
    // Made without a job, the printer object would be the default printer's.
    EXPECT_EQ(Printer::Instance().PrinterName(), queue.Name());
}

}  // namespace
