// The general settings: the server-wide values under one key of the machine hive (the error file's folder,
// the collection poll interval, the spooler limit and the language) that the settings dialog edits besides
// the settings list. The controller applies them; this module only reads and writes them.
#pragma once

#include <string>

struct GeneralSettings {
    static constexpr const char* kMachineKey = "\\SOFTWARE\\TARNWICK\\DavodavOvi";

    std::string errorLogDir;   // "ErrorPath": the folder of the error file
    double pollSecs = 1;       // "PollSecs": seconds between collection passes
    double maxInSpoolers = 0;  // "MaxInSpoolers": spooled jobs above which the server waits; 0: no limit
    std::string language;      // "Language": the language file's name part; empty for English
};

// Reads the values from the INI file `machineHive` into `values`, in the order ErrorPath, PollSecs,
// MaxInSpoolers, Language. An absent or mistyped value ends the reading there: it and the values after it
// keep what `values` held. False, with `values` untouched, when the key is absent. Throws when the hive
// cannot be opened at all.
bool ReadGeneralSettings(const std::string& machineHive, GeneralSettings& values);

// Writes all four values (the two numbers as whole numbers); false, with nothing written, when the key can
// be neither opened nor made.
bool WriteGeneralSettings(const std::string& machineHive, const GeneralSettings& values);
