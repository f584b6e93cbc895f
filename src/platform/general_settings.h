// The general settings: the server-wide values under one key of the machine hive (the error file's folder,
// the collection poll interval, the spooler limit, the language, how long the job history keeps a job and
// where the web console listens) that the settings dialog and the settings tool edit besides the settings
// list. The controller applies them; this module only reads and writes them.
#pragma once

#include <string>

struct GeneralSettings {
    static constexpr const char* kMachineKey = "\\SOFTWARE\\TARNWICK\\DavodavOvi";

    std::string errorLogDir;   // "ErrorPath": the folder of the error file
    double pollSecs = 1;       // "PollSecs": seconds between collection passes
    double maxInSpoolers = 0;  // "MaxInSpoolers": spooled jobs above which the server waits; 0: no limit
    std::string language;      // "Language": the language file's name part; empty for English
    int historyDays = 90;      // "HistoryDays": days a job stays in the job history (1 to 36500)
    int webPort = 8631;        // "WebPort": TCP port of the web console; 0 switches it off
    // "WebAddresses": the addresses the web console listens on, separated by commas or spaces
    std::string webAddresses = "127.0.0.1";
};

// Reads the values from the INI file `machineHive` into `values`, in the order ErrorPath, PollSecs,
// MaxInSpoolers, Language, HistoryDays, WebPort, WebAddresses. An absent or mistyped value ends the reading
// there: it and the values after it keep what `values` held. False, with `values` untouched, when the key is
// absent. Throws when the hive cannot be opened at all.
bool ReadGeneralSettings(const std::string& machineHive, GeneralSettings& values);

// Writes all the values (the two numbers as whole numbers); false, with nothing written, when the key can
// be neither opened nor made.
bool WriteGeneralSettings(const std::string& machineHive, const GeneralSettings& values);
