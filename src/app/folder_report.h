// Tells the administrator, on standard error, which collection folders the server cannot use: once when a
// folder becomes unusable, once when it is usable again, never on every pass.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "app/folder_access.h"
#include "settings/settings_ll.h"

class FolderReport {
  public:
    using Writer = std::function<void(const std::string& line)>;

    FolderReport(ServiceAccount account, Writer writer);

    // Checks the collection folder of every setting (and its e-mail source folder when it has one) and
    // writes a line for each whose state changed since the last check. Walks the list with its cursor:
    // call it only while no pass runs.
    void Check(SettingsLL& settings);

  private:
    void Note(const std::string& setting, const char* what, const std::string& folder,
              std::map<std::string, std::string>& seen);

    ServiceAccount account_;
    Writer writer_;
    std::map<std::string, std::string> problems_;  // "setting\tfolder" -> what is wrong; "" when usable
};
