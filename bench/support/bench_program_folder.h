// A scratch program folder for the benchmarks that run the controller: the settings data file with the
// given settings, and general settings that keep the error file in the folder and collect every second.
#pragma once

#include <string>

#include "platform/registry.h"
#include "queue/controller.h"
#include "settings/settings_file.h"
#include "settings/settings_ll.h"

// `program` ends in "/".
inline void SaveBenchProgramFolder(SettingsLL& list, const std::string& program) {
    SaveSettingsFile(list, SettingsFilePath(program));
    Registry registry(program + "machine.ini");
    registry.OpenKey(Controller::kMachineKey, true);
    registry.WriteString("ErrorPath", program);
    registry.WriteInteger("PollSecs", 1);
}
