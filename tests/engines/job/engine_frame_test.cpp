/*
 * Sends small print functions through RunEngine and checks what their return value or exception
 * turns into: an outcome, a file-at-fault flag, a wait reason and the recorded error lines. A
 * std::runtime_error blames the file, a PrinterError does not, and a PrinterWaiting gives a
 * waiting result that writes no line at all.
 */
#include "engines/job/engine_frame.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "engines/job/printer_error.h"
#include "support/recording_errors.h"
#include "support/temp_dir.h"

// What an engine's failure becomes: the result job processing decides by, and the error lines.
TEST(EngineFrameTest, EachFailureBecomesAResultWithItsReason) {
    struct Case {
        const char* label;
        std::function<JobResult()> print;
        JobOutcome outcome;
        bool fileAtFault;
        WaitReason reason;
        // Compared as a whole, so number and order count: first the exception's text with the path
        // in brackets, then the afterFailure name with "(failed)".
        std::vector<std::string> lines;
    };
    TempDir folder;
    const std::string path = folder.Write("job_kv@lk_TXT", "text");
    const Case cases[] = {
        {"printed", [] { return JobResult::Printed(); }, JobOutcome::Printed, false, WaitReason::None, {}},
        {"damaged file",
         []() -> JobResult { throw std::runtime_error("Bad header"); },
         JobOutcome::Failed,
         true,
         WaitReason::None,
         {"Bad header (" + path + ")", "PrintX (failed)"}},
        {"printer failed",
         []() -> JobResult { throw PrinterError("Unable to start the document"); },
         JobOutcome::Failed,
         false,
         WaitReason::None,
         {"Unable to start the document (" + path + ")", "PrintX (failed)"}},
        {"queue rejecting",
         []() -> JobResult { throw PrinterWaiting(WaitReason::PrinterRejecting, "not accepting jobs"); },
         JobOutcome::Waiting,
         false,
         WaitReason::PrinterRejecting,
         {}},
        {"scheduler gone",
         []() -> JobResult { throw PrinterWaiting(WaitReason::SchedulerDown, "No such file or directory"); },
         JobOutcome::Waiting,
         false,
         WaitReason::SchedulerDown,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Declared inside the loop, so that lines recorded for one case cannot be counted in the
        // next.
        bool busy = false;
        RecordingErrors errors;
        EngineContext context{errors, {}, busy};
        const JobResult result = RunEngine(context, path, c.print, {.afterFailure = "PrintX"});
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.fileAtFault, c.fileAtFault);
        EXPECT_EQ(result.waitReason, c.reason);
        EXPECT_EQ(errors.lines, c.lines);
        // Ties the message to the outcome: a printed result must have none, while failed and
        // waiting ones must carry one, even where no error line is written.
        EXPECT_EQ(result.IsPrinted(), result.message.empty());
        EXPECT_FALSE(busy);
    }
}
