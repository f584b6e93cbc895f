// The error a Registry read or write throws, like the exception of the Windows registry wrapper the
// callers were designed for: they catch it to end a sequence of reads at the first bad value.
#pragma once

#include <stdexcept>
#include <string>

class RegistryError : public std::runtime_error {
  public:
    explicit RegistryError(const std::string& message) : std::runtime_error(message) {}
};
