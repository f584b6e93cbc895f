// The one exception type of the structured fax file reader. Its text is one of the messages in
// sff_consts.h, exactly as written there.
#pragma once

#include <stdexcept>

class ESFF : public std::runtime_error {
  public:
    explicit ESFF(const char* message) : std::runtime_error(message) {}
};
