// How the settings tool reads a FIELD=VALUE word: the field found whatever its letter case, with a "did you
// mean" for a misspelt name; yes/no, true/false and 1/0 for yes/no fields, written as the 1 or 0 the
// settings file keeps; and a refusal that names the allowed range.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "settings/setting_fields.h"

// The closest of `names` to `word` (letter case ignored) when it is near enough to be a likely typo,
// else empty.
std::string ClosestName(std::string_view word, std::span<const std::string_view> names);

// The closest setting field name to a word that names none, else empty.
std::string ClosestFieldName(std::string_view word);

// The value as the settings file keeps it: for a yes/no field, "yes", "true", "on" and "1" become "1" and
// "no", "false", "off" and "0" become "0" (any letter case); other values stay as they are.
std::string NormalisedValue(const FieldInfo& field, std::string_view value);

// Empty when `value` (already normalised) suits the field, else what is wrong with it, with the range or
// the words allowed.
std::string ValueProblem(const FieldInfo& field, std::string_view value);
