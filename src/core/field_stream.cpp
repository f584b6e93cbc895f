// FieldStream: the field list does not own its entries, so this class destroys them itself.
#include "core/field_stream.h"

FieldStream::FieldStream(bool uniqueIds) : uniqueIds_(uniqueIds) {}

FieldStream::~FieldStream() {
    fields_.Clear(true);
}

void FieldStream::BeginTransfer() {}

void FieldStream::EndTransfer() {}

// The object must come from new, because SetField deletes it when appending fails. Derived records
// can override this to store their own kind of field.
FSField* FieldStream::NewField(unsigned id, const char* text) {
    return new FSField(id, text);
}

void FieldStream::SetField(unsigned id, const char* text) {
    // With unique ids, setting 5 again in a record ordered 3, 5, 7 leaves 3, 7, 5; otherwise the
    // new field joins the old one and FindField still returns the older.
    if (uniqueIds_) {
        if (FSField* old = FindField(id)) {
            fields_.Remove(old, true);
        }
    }
    FSField* field = NewField(id, text);
    // Until Append succeeds the list does not hold the field, so nothing else would free it.
    try {
        fields_.Append(field);
    } catch (...) {
        delete field;
        throw;
    }
}

FSField* FieldStream::FindField(unsigned id) {
    // Lookups share one cursor with NextField, so a lookup inside a NextField loop makes the loop
    // lose its place.
    fields_.Rewind();
    while (QLinkEntry* entry = fields_.Next()) {
        FSField* field = static_cast<FSField*>(entry);
        if (field->Id() == id) {
            return field;
        }
    }
    return nullptr;
}

const char* FieldStream::GetField(unsigned id, DynString& out) {
    if (FSField* field = FindField(id)) {
        out.Assign(field->Text().Text());
    } else {
        out.Clear();
    }
    return out.Text();
}

void FieldStream::ClearFields() {
    fields_.Clear(true);
}

void FieldStream::RewindFields() {
    fields_.Rewind();
}

bool FieldStream::NextField(unsigned& id, DynString& out) {
    QLinkEntry* entry = fields_.Next();
    // At the end, id and out keep their previous values.
    if (entry == nullptr) {
        return false;
    }
    FSField* field = static_cast<FSField*>(entry);
    id = field->Id();
    out.Assign(field->Text().Text());
    return true;
}

int FieldStream::FieldCount() const {
    return fields_.Count();
}
