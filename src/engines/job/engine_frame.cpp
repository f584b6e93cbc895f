#include "engines/job/engine_frame.h"

#include <exception>
#include <filesystem>

#include "core/busy_flag.h"
#include "engines/job/progress_clock.h"

bool RunEngine(EngineContext& context, const std::string& path, const std::function<bool()>& print,
               EngineFrame frame) {
    BusyFlag busy(context.EngineBusy);
    StartProgressClock();
    std::error_code ignored;
    if (frame.missingFileIsSilent && !std::filesystem::exists(path, ignored)) {
        return false;
    }
    try {
        return print();
    } catch (const std::exception& e) {
        context.errors.WriteErrorLine(e.what(), path.c_str());
    } catch (...) {
        context.errors.WriteErrorLine("Unknown error", path.c_str());
    }
    if (frame.afterFailure != nullptr) {
        context.errors.WriteErrorLine(frame.afterFailure, "failed");
    }
    return false;
}
