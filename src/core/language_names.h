// Language names: maps a POSIX locale name such as "de_DE.UTF-8" to the English name of its language
// ("German"), which is the L in the language file names.
#pragma once

#include <string>

// "C", "POSIX", an empty name and languages not in the table give "English".
std::string EnglishLanguageName(const char* localeName);
