// IniName: folding is limited to ASCII letters so that 8-bit text in any code page compares exactly.
#include "core/ini_name.h"

#include "core/crc32.h"

namespace {

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

IniName::IniName(const char* name) : upper_(name != nullptr ? name : "") {
    for (char& c : upper_) {
        c = Upper(c);
    }
    hash_ = Crc32(upper_.data(), upper_.size());
}

bool IniName::Matches(const IniName& other) const {
    if (hash_ != other.hash_ || upper_.size() != other.upper_.size()) {
        return false;
    }
    for (size_t i = 0; i < upper_.size(); ++i) {
        if (Upper(upper_[i]) != Upper(other.upper_[i])) {
            return false;
        }
    }
    return true;
}
