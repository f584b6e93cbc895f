/*
 * Copies the general settings between a GeneralSettings and one registry key, opened anew for each
 * call. Both directions must use the same value names and types. The order of the reads matters
 * too: a new value read before existing ones would, where a hive lacks it, keep those after it
 * from being read.
 */
#include "platform/general_settings.h"

#include "platform/registry.h"

bool ReadGeneralSettings(const std::string& machineHive, GeneralSettings& values) {
    Registry registry(machineHive);
    if (!registry.OpenKey(GeneralSettings::kMachineKey, false)) {
        return false;
    }
    try {
        values.errorLogDir = registry.ReadString("ErrorPath");
        values.pollSecs = registry.ReadInteger("PollSecs");
        values.maxInSpoolers = registry.ReadInteger("MaxInSpoolers");
        values.language = registry.ReadString("Language");
        values.historyDays = registry.ReadInteger("HistoryDays");
        values.webPort = registry.ReadInteger("WebPort");
        values.webAddresses = registry.ReadString("WebAddresses");
    } catch (...) {
        // the reading ends at the first absent or mistyped value
    }
    return true;
}

bool WriteGeneralSettings(const std::string& machineHive, const GeneralSettings& values) {
    Registry registry(machineHive);
    if (!registry.OpenKey(GeneralSettings::kMachineKey, true)) {
        return false;
    }
    registry.WriteString("ErrorPath", values.errorLogDir);
    // The cast drops the fraction, so 2.7 seconds are stored as 2; the spooler limit is treated
    // likewise.
    registry.WriteInteger("PollSecs", static_cast<int>(static_cast<long long>(values.pollSecs)));
    registry.WriteInteger("MaxInSpoolers", static_cast<int>(values.maxInSpoolers));
    registry.WriteString("Language", values.language);
    registry.WriteInteger("HistoryDays", values.historyDays);
    registry.WriteInteger("WebPort", values.webPort);
    registry.WriteString("WebAddresses", values.webAddresses);
    return true;
}
