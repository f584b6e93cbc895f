// One queued file: the six parts a queue row shows (type, base name, collection folder, setting name,
// status, date/time text), plus the file's time stamp so that sorting by date needs no text parsing.
#pragma once

#include <ctime>
#include <string>

inline constexpr const char* kStatusOk = "Ok";
inline constexpr const char* kStatusPaused = "Paused";

struct QueueRow {
    enum Column { Type = 0, File = 1, Path = 2, Settings = 3, Status = 4, DateTime = 5 };
    static constexpr int kColumnCount = 6;

    std::string type;
    std::string file;
    std::string path;
    std::string settings;
    std::string status = kStatusOk;
    std::string dateTime;  // empty: made from `modified` when asked for (formatting is costly)
    std::time_t modified = 0;
    // The file's name before it was locked (not shown); empty for rows made from text.
    std::string originalName;
    // Given by the queue on Append; identifies the row while the rows around it come and go.
    unsigned long long id = 0;
    // When the row was queued, in milliseconds since the epoch; set by the queue on Append.
    long long queuedAt = 0;

    std::string Part(int column) const;
    // The row as one text of six TAB-separated parts.
    std::string ToText() const;
    // Splits a row text; missing parts are empty. The time stamp is not part of the text and stays 0.
    static QueueRow FromText(const std::string& text);
    // The file's last-write time in local time: the locale's short date and long time, without the time when
    // it is exactly midnight.
    static std::string DateTimeText(std::time_t modified);
};
