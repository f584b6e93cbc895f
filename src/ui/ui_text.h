// The one road from the windows to the language file: every caption, item and message the windows
// translate is looked up here, so that a test can list the keys the windows ask for and check that a
// shipped language file holds each of them.
#pragma once

#include <QString>
#include <functional>
#include <string>

class LocaleInfo;

// The translation of section/key, or `defaultText` when the language file lacks it.
QString Translated(LocaleInfo& locale, const char* section, const char* key, const char* defaultText);

// Dates and times in the windows follow the chosen language: `language`, an English language name as the
// general setting Language holds it (the L of kelvane_L.ini), becomes Qt's default locale; an empty or
// unknown name keeps the system's.
void UseLanguageForDates(const std::string& language);

// Called for every lookup with whether the loaded language file held the key; an empty function (the
// default) switches the observation off.
using LookupObserver = std::function<void(const char* section, const char* key, bool found)>;
void SetLookupObserver(LookupObserver observer);
