// The installation's error file "kelvane_errors.err" in the folder of the general setting ErrorPath: one
// line per failure, appended, never rotated. Format in doc/error-file.md.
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

    // When the file cannot be opened or written the line goes to standard error instead, so that the
    // failure is still seen and collection and printing go on.
    void WriteErrorLine(const char* message, const char* detail) override;

  private:
    std::string errorPath_;
};
