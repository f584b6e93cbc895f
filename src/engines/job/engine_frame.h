// The frame every engine entry point runs in, written once: the busy flag from start to end, the
// missing-file rule, the clock that stops a document which finishes no page (progress_clock.h), and any
// failure turned into one error line and a result with its reason, so that no engine throws at job
// processing and none leaves the server believing it is still busy.
#pragma once

#include <functional>
#include <string>

#include "engines/job/engine_context.h"
#include "engines/job/job_result.h"

struct EngineFrame {
    // A second error line after a failure: this text with "failed".
    const char* afterFailure = nullptr;
    // A missing file prints nothing and reports nothing (job processing has its own line for a file that
    // disappeared). The PDF and DOC jobs hand the file to other programs instead, whose own words on a
    // missing file are the error line.
    bool missingFileIsSilent = true;
};

// Runs `print` on the file `path` in `frame` and returns its result. An exception becomes the result of
// EngineFailure.
JobResult RunEngine(EngineContext& context, const std::string& path, const std::function<JobResult()>& print,
                    EngineFrame frame = {});

// Call only inside a catch block: the result of the exception being handled. A printer that cannot take
// jobs now (PrinterWaiting) is Waiting and writes nothing: job processing reports waiting printers once.
// Anything else is one error line, its message (or "Unknown error") with `path`, and Failed: not the file's
// fault when the printer failed (PrinterError), the file's fault otherwise.
JobResult EngineFailure(EngineContext& context, const std::string& path);
