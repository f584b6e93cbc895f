// FSField: one id-tagged text field of a field record (FieldStream). The id is a small number chosen by
// the record's user; the text is any 8-bit text without NUL.
#pragma once

#include "core/dyn_string.h"
#include "core/qlink_entry.h"

class FSField : public QLinkEntry {
  public:
    FSField(unsigned id, const char* text);
    ~FSField() override;

    unsigned Id() const { return id_; }
    DynString& Text() { return text_; }
    const DynString& Text() const { return text_; }

  private:
    unsigned id_;
    DynString text_;
};
