// The installation's error file "kelvane_errors.err" in the folder of the general setting ErrorPath: one
// line per failure, appended; logrotate may rotate it. Every line is also copied to standard error with a
// time stamp, which is where a service manager collects it (the journal under systemd). Format in
// doc/error-file.md.
#pragma once

#include <string>

#include "core/error_reporter.h"

class ErrorFile : public ErrorReporter {
  public:
    static constexpr const char* kFileName = "kelvane_errors.err";

    explicit ErrorFile(std::string errorPath = {});

    void SetErrorPath(const std::string& errorPath) { errorPath_ = errorPath; }
    // ErrorPath, a "/" unless it ends with one, and the file name. An empty ErrorPath means the root folder.
    std::string Path() const;

    // Appends the line to the file and copies it to standard error. When the file cannot be opened or
    // written, standard error also says so, so that the failure is still seen; collection and printing go
    // on either way.
    void WriteErrorLine(const char* message, const char* detail) override;

    // Error lines written (or tried) since the start, for the metrics.
    long long LinesWritten() const { return linesWritten_; }

    // One line on standard error: local date and time, "kelvane: " and the text, in one write.
    static void ToStandardError(const std::string& text);

  private:
    std::string errorPath_;
    long long linesWritten_ = 0;
};
