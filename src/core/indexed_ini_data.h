// IndexedIniData: one parsed INI-style text (sections of key=value lines) for case-insensitive lookups.
// Read-only once parsed; it neither reads files nor writes INI text. Nothing is trimmed and there is no
// comment syntax: what is between the brackets, before and after "=" is taken as it stands.
#pragma once

#include "core/ql_section.h"
#include "core/qlink_list.h"

class IndexedIniData {
  public:
    IndexedIniData() = default;
    ~IndexedIniData();
    IndexedIniData(const IndexedIniData&) = delete;
    IndexedIniData& operator=(const IndexedIniData&) = delete;

    // Replaces the sections by those of the text (LF line ends expected). Accepts any text: what cannot
    // be read ends the parse early.
    void Parse(const char* text);
    // The first section whose name matches without regard to case, or nullptr.
    QLSection* FindSection(const char* name);
    // The value of the key in the section, or nullptr when either is absent. Valid until the next Parse.
    const char* Lookup(const char* section, const char* key, int occurrence = 0);
    void Clear();
    int SectionCount() const { return sections_.Count(); }

  private:
    QLinkList sections_{false};
};
