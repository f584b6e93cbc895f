// The server's stop request: set from a signal handler (SIGTERM, SIGINT), read by every loop that could
// keep the server busy (job processing, move retries, the collection pass), so that the server ends within
// seconds whatever it is doing. Async-signal-safe to set.
#pragma once

// Asks every loop to stop at its next check. Safe to call from a signal handler.
void RequestStop() noexcept;
bool StopRequested() noexcept;
// Forgets a request (tests run several servers' worth of loops in one process).
void ClearStopRequest() noexcept;

// Sleeps `milliseconds` in short slices; returns false at once when a stop is requested.
bool SleepUnlessStopped(int milliseconds);
