/*
 * Runs a print function with the busy flag held and the progress clock started, and turns whatever
 * it throws into a JobResult. RunEngine catches, and EngineFailure rethrows the same exception to
 * sort it by type.
 */
#include "engines/job/engine_frame.h"

#include <exception>
#include <filesystem>

#include "core/busy_flag.h"
#include "engines/job/printer_error.h"
#include "engines/job/progress_clock.h"

JobResult RunEngine(EngineContext& context, const std::string& path, const std::function<JobResult()>& print,
                    EngineFrame frame) {
    BusyFlag busy(context.EngineBusy);
    StartProgressClock();
    // With an error code, exists() reports a failed check as false instead of throwing outside the
    // try block; such a file counts as missing.
    std::error_code ignored;
    if (frame.missingFileIsSilent && !std::filesystem::exists(path, ignored)) {
        return JobResult::Failed("The file is missing", true);
    }
    JobResult result;
    try {
        return print();
    } catch (...) {
        result = EngineFailure(context, path);
    }
    // Reached only after an exception: a Failed result that `print` returns itself adds no second
    // line, nor does Waiting.
    if (result.outcome == JobOutcome::Failed && frame.afterFailure != nullptr) {
        context.errors.WriteErrorLine(frame.afterFailure, "failed");
    }
    return result;
}

JobResult EngineFailure(EngineContext& context, const std::string& path) {
    try {
        // Handlers are tried in order, so the particular types must stay ahead of std::exception.
        throw;
    } catch (const PrinterWaiting& e) {
        return JobResult::Waiting(e.Reason(), e.what());
    } catch (const PrinterError& e) {
        context.errors.WriteErrorLine(e.what(), path.c_str());
        return JobResult::Failed(e.what(), false);
    } catch (const std::exception& e) {
        context.errors.WriteErrorLine(e.what(), path.c_str());
        return JobResult::Failed(e.what(), true);
    } catch (...) {
        context.errors.WriteErrorLine("Unknown error", path.c_str());
        return JobResult::Failed("Unknown error", true);
    }
}
