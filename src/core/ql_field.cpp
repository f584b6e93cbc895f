// QLField: plain holder; the name rules live in IniName.
#include "core/ql_field.h"

QLField::QLField(const char* name, const char* value) : name_(name), value_(value != nullptr ? value : "") {}

QLField::QLField(const std::string& name, const std::string& value) : name_(name.c_str()), value_(value) {}
