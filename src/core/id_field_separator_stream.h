// IDFieldSeparatorStream: the text encoding of a field record, one group per field: the id's low byte,
// the text, and the separator 0x01. See doc/record-stream.md for the format and its limits.
#pragma once

#include "core/dyn_string.h"
#include "core/field_stream.h"

class IDFieldSeparatorStream : public FieldStream {
  public:
    static constexpr char kSeparator = '\x01';

    explicit IDFieldSeparatorStream(bool uniqueIds);

    // Replaces every field by those of the NUL-terminated text; never rejects input.
    int Decode(const char* text) override;
    // Writes every field into out (cleared first), except fields whose id's low byte is 0, which the
    // format cannot hold. Returns the number of fields in the record, written or not.
    int Encode(DynString& out) override;

    // When clear, Encode drops the separator at the very end; Decode reads both forms.
    void SetKeepTrailingSeparator(bool keep) { keepTrailingSeparator_ = keep; }

  private:
    char separator_ = kSeparator;
    bool keepTrailingSeparator_ = true;
    DynString scratch_{nullptr, 64};
};
