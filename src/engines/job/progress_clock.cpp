/*
 * Measures the time since the last noted progress and throws once it exceeds the limit. Nothing is
 * interrupted from outside: a document stops only where its own loop calls CheckProgress.
 */
#include "engines/job/progress_clock.h"

#include <string>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// One job runs at a time, on the thread that runs job processing.
int limitSeconds = 0;
Clock::time_point lastProgress;
std::function<Clock::time_point()> timeSource;

Clock::time_point Now() {
    return timeSource ? timeSource() : Clock::now();
}

}  // namespace

NoProgressError::NoProgressError(int limit)
    : PrinterError("The document was stopped: no page was finished within " + std::to_string(limit) +
                   " seconds, the limit for one page") {}

void StartProgressClock(int limit) {
    limitSeconds = limit;
    lastProgress = Now();
}

void NoteProgress() {
    lastProgress = Now();
}

void CheckProgress() {
    // The comparison is strict: with a limit of 60, exactly 60 seconds still passes.
    if (limitSeconds > 0 && Now() - lastProgress > std::chrono::seconds(limitSeconds)) {
        throw NoProgressError(limitSeconds);
    }
}

void SetProgressTimeSource(std::function<Clock::time_point()> source) {
    // Set before StartProgressClock, since times from different sources cannot be compared.
    timeSource = std::move(source);
}
