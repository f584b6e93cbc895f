// The failure of a printer step (device settings, starting, ending or delivering a document). Its message is
// what the error file shows for it. PrinterWaiting is the printer that cannot take a job now (its scheduler
// gone, its queue stopped or not accepting jobs): the job waits instead of failing.
#pragma once

#include <stdexcept>
#include <string>

#include "engines/job/job_result.h"

class PrinterError : public std::runtime_error {
  public:
    explicit PrinterError(const std::string& message) : std::runtime_error(message) {}
};

class PrinterWaiting : public PrinterError {
  public:
    PrinterWaiting(WaitReason reason, const std::string& message) : PrinterError(message), reason_(reason) {}
    WaitReason Reason() const { return reason_; }

  private:
    WaitReason reason_;
};
