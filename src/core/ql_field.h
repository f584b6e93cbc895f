// QLField: one key and its value in a section of parsed INI text. The key is kept in upper case with its
// hash; the value as written.
#pragma once

#include <string>

#include "core/ini_name.h"
#include "core/qlink_entry.h"

class QLField : public QLinkEntry {
  public:
    QLField(const char* name, const char* value);
    QLField(const std::string& name, const std::string& value);

    const char* Name() const { return name_.Text().c_str(); }
    const char* Value() const { return value_.c_str(); }
    const IniName& Key() const { return name_; }

  private:
    IniName name_;
    std::string value_;
};
