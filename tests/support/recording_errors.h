// An ErrorReporter that keeps the lines it is given, as "message (detail)", and whether the engine was
// busy when each one came.
#pragma once

#include <string>
#include <vector>

#include "core/error_reporter.h"

class RecordingErrors : public ErrorReporter {
  public:
    explicit RecordingErrors(const bool* busy = nullptr) : busy_(busy) {}

    void WriteErrorLine(const char* message, const char* detail) override {
        lines.push_back(std::string(message) + " (" + detail + ")");
        busyWhenWritten.push_back(busy_ != nullptr && *busy_);
    }

    std::vector<std::string> lines;
    std::vector<bool> busyWhenWritten;

  private:
    const bool* busy_;
};
