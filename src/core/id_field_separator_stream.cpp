// IDFieldSeparatorStream: no escaping and no length prefix, so a text holding the separator or an id whose
// low byte is 0 or 1 cannot make the round trip; the setting ids (2 to 150) and texts stay clear of both.
#include "core/id_field_separator_stream.h"

#include <cstring>
#include <string>

IDFieldSeparatorStream::IDFieldSeparatorStream(bool uniqueIds) : FieldStream(uniqueIds) {}

int IDFieldSeparatorStream::Encode(DynString& out) {
    BeginTransfer();
    out.Clear();
    unsigned id = 0;
    RewindFields();
    while (NextField(id, scratch_)) {
        // An id byte of 0 would end the text: such a field has no encoding and is left out.
        if ((id & 0xFF) == 0) {
            continue;
        }
        out.AppendChar(static_cast<char>(id & 0xFF));
        out.Append(scratch_.Text());
        out.AppendChar(separator_);
    }
    if (!keepTrailingSeparator_) {
        out.DropLast(1, false);
    }
    int count = FieldCount();
    EndTransfer();
    return count;
}

int IDFieldSeparatorStream::Decode(const char* text) {
    const std::string copy = text != nullptr ? text : "";
    BeginTransfer();
    ClearFields();
    // A segment runs from one separator to the next; its first byte is the id, the rest the text. An
    // empty segment (two separators in a row) therefore gives id 0 with an empty text.
    size_t start = 0;
    for (size_t i = 0; i <= copy.size(); ++i) {
        bool atEnd = i == copy.size();
        if (!atEnd && copy[i] != separator_) {
            continue;
        }
        if (atEnd && start == copy.size()) {
            break;  // nothing after the last separator
        }
        unsigned id = i > start ? static_cast<unsigned char>(copy[start]) : 0u;
        std::string fieldText = i > start + 1 ? copy.substr(start + 1, i - start - 1) : std::string();
        SetField(id, fieldText.c_str());
        start = i + 1;
    }
    int count = FieldCount();
    EndTransfer();
    return count;
}
