// QLSection: one [section] of parsed INI text with its keys in text order; duplicates are kept and the
// first match wins.
#pragma once

#include <string>

#include "core/ini_name.h"
#include "core/ql_field.h"
#include "core/qlink_list.h"

class QLSection : public QLinkEntry {
  public:
    explicit QLSection(const std::string& name);
    ~QLSection() override;  // destroys the fields

    const char* Name() const { return name_.Text().c_str(); }
    const IniName& Key() const { return name_; }

    // Takes ownership of the field.
    void AddField(QLField* field);
    // The (occurrence + 1)-th field whose key matches, compared without regard to case; nullptr if none.
    QLField* FindKey(const char* key, int occurrence);
    int FieldCount() const { return fields_.Count(); }

  private:
    QLinkList fields_{false};
    IniName name_;
};
