// IndexedIniData: a single forward pass over the text. The bracket and "=" searches deliberately do not
// stop at line ends, so a header without "]" or a last line without "=" ends the parse.
#include "core/indexed_ini_data.h"

#include <cstring>
#include <string>

IndexedIniData::~IndexedIniData() {
    Clear();
}

void IndexedIniData::Clear() {
    sections_.Clear(true);
}

void IndexedIniData::Parse(const char* text) {
    Clear();
    if (text == nullptr) {
        return;
    }
    const std::string s(text);
    const size_t end = s.size();
    QLSection* current = nullptr;
    size_t i = 0;
    while (true) {
        while (i < end && s[i] == '\n') {
            ++i;
        }
        if (i >= end) {
            break;
        }
        if (s[i] == '[') {
            size_t close = s.find(']', i + 1);
            if (close == std::string::npos) {
                break;
            }
            QLSection* section = new QLSection(s.substr(i + 1, close - i - 1));
            try {
                sections_.Append(section);
            } catch (...) {
                delete section;
                throw;
            }
            current = section;
            i = close + 2;  // passes over the character after "]", normally the header's LF
            continue;
        }
        if (current == nullptr) {
            ++i;  // text before the first section is ignored
            continue;
        }
        size_t equals = s.find('=', i);
        if (equals == std::string::npos) {
            break;
        }
        size_t lineEnd = s.find('\n', equals + 1);
        if (lineEnd == std::string::npos) {
            lineEnd = end;
        }
        current->AddField(new QLField(s.substr(i, equals - i), s.substr(equals + 1, lineEnd - equals - 1)));
        i = lineEnd + 1;
    }
}

QLSection* IndexedIniData::FindSection(const char* name) {
    IniName wanted(name);
    sections_.Rewind();
    while (QLinkEntry* entry = sections_.Next()) {
        QLSection* section = static_cast<QLSection*>(entry);
        if (section->Key().Matches(wanted)) {
            return section;
        }
    }
    return nullptr;
}

const char* IndexedIniData::Lookup(const char* section, const char* key, int occurrence) {
    QLSection* found = FindSection(section);
    if (found == nullptr) {
        return nullptr;
    }
    QLField* field = found->FindKey(key, occurrence);
    return field != nullptr ? field->Value() : nullptr;
}
