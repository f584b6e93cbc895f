/*
 * Keeps one process-wide stop flag, which the sleep polls between short slices so that a wait ends
 * early.
 */
#include "platform/stop_request.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Lock-free, so that a signal handler may store into it.
std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

void RequestStop() noexcept {
    stopRequested.store(true);
}

bool StopRequested() noexcept {
    return stopRequested.load();
}

void ClearStopRequest() noexcept {
    stopRequested.store(false);
}

bool SleepUnlessStopped(int milliseconds) {
    constexpr int kSlice = 50;
    for (int slept = 0; slept < milliseconds; slept += kSlice) {
        if (StopRequested()) {
            return false;
        }
        // 120 ms is slept as 50, 50 and 20, with the flag checked before each.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(kSlice, milliseconds - slept)));
    }
    // Catches a stop during the last slice, or when the time is zero.
    return !StopRequested();
}
