// The failure of a printer step (device settings, starting, ending or delivering a document). Its message is
// what the error file shows for it.
#pragma once

#include <stdexcept>
#include <string>

class PrinterError : public std::runtime_error {
  public:
    explicit PrinterError(const std::string& message) : std::runtime_error(message) {}
};
