// A setting's fields read as the engines' options take them: whole numbers clamped to int, yes/no switches,
// texts, and decimal millimetres written with either decimal separator. Shared by the engine table and the
// engines that register themselves in it.
#pragma once

#include <string>

#include "settings/settings_ll_entry.h"

int IntField(SettingsLLEntry& setting, unsigned id);
bool BoolField(SettingsLLEntry& setting, unsigned id);
std::string TextField(SettingsLLEntry& setting, unsigned id);
// A margin field read as a decimal number of millimetres, whatever the locale's decimal separator.
double MillimetreField(SettingsLLEntry& setting, unsigned id);
