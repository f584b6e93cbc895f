// The JSON pieces that the server's answers and the settings tool share: ISO 8601 times, a job history
// record, the error file's last lines and the names of the queue states.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <string>
#include <vector>

#include "queue/job_history.h"

// Queue states, in the order a waiting job meets them: paused by a person, printing stopped, its setting
// gone, the scheduler unreachable, its printer stopped or rejecting jobs; else ready.
inline constexpr const char* kQueueStates[] = {
    "ready", "paused", "printing-stopped", "no-setting", "unreachable", "printer-stopped", "rejecting"};

// A time in milliseconds since the epoch as ISO 8601 local time with its offset
// ("2026-12-14T07:30:05+01:00"); null for 0.
QJsonValue IsoTime(long long milliseconds);

QJsonObject HistoryJson(const JobRecord& record);

// The error file's last lines (at most `limit`, read from its last 256 kB), newest first.
std::vector<std::string> LastErrorLines(const std::string& errorFile, int limit);

// A --since or since= value as milliseconds since the epoch: a local date ("2026-12-01"), date and time
// ("2026-12-01T08:30", "2026-12-01 08:30:00"), or a span back from now ("7d", "12h", "30m"). False when
// it is none of these.
bool ParseSince(const std::string& text, long long nowMs, long long& sinceMs);
