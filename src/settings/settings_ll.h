// The list of all settings, in the order the administrator arranged them. It owns its entries and
// serialises itself as the settings data file (see doc/settings-file.md).
#pragma once

#include "core/qlink_list.h"
#include "settings/settings_ll_entry.h"

class SettingsLL : public QLinkList {
  public:
    SettingsLL();
    ~SettingsLL() override;

    // The first setting whose Name equals `name` (case-sensitive), or none. Moves the list cursor.
    SettingsLLEntry* FindByName(const char* name);

  protected:
    // Appends a new entry before reading it, so a failing read leaves the partly read setting in the list.
    void ReadEntry() override;
};
