// Where failures of unattended work go: one line per failure in the installation's error file. Engines and
// the settings store receive this interface so that they need not know where the file lies.
#pragma once

class ErrorReporter {
  public:
    virtual ~ErrorReporter() = default;
    // Appends: message, a blank, the detail in round brackets, CR LF.
    virtual void WriteErrorLine(const char* message, const char* detail) = 0;
};
