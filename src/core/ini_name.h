// IniName: the name rules shared by sections and keys of the INI reader: names are kept in upper case
// (letters a to z only, as in the C locale), hashed with CRC-32 and compared without regard to case.
#pragma once

#include <cstdint>
#include <string>

class IniName {
  public:
    explicit IniName(const char* name);  // nullptr is the empty name

    const std::string& Text() const { return upper_; }
    uint32_t Hash() const { return hash_; }
    // Hash first, then a case-insensitive comparison of the names.
    bool Matches(const IniName& other) const;

  private:
    std::string upper_;
    uint32_t hash_;
};
