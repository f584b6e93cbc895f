// FieldStream: an ordered set of id-tagged text fields (a field record) with set, get and iteration.
// Derived classes define the text encoding of a whole record (Decode / Encode).
#pragma once

#include "core/dyn_string.h"
#include "core/fs_field.h"
#include "core/qlink_list.h"

class FieldStream {
  public:
    // With uniqueIds an id occurs at most once: SetField replaces the field and moves it to the end.
    explicit FieldStream(bool uniqueIds);
    virtual ~FieldStream();
    FieldStream(const FieldStream&) = delete;
    FieldStream& operator=(const FieldStream&) = delete;

    void SetField(unsigned id, const char* text);
    // The first field with the id, or nullptr. Moves the iteration cursor to that field.
    FSField* FindField(unsigned id);
    // out receives the text, or is cleared when there is no such field; returns out's text.
    const char* GetField(unsigned id, DynString& out);
    void ClearFields();
    void RewindFields();
    bool NextField(unsigned& id, DynString& out);
    int FieldCount() const;

    // Both return the number of fields in the record afterwards.
    virtual int Decode(const char* text) = 0;
    virtual int Encode(DynString& out) = 0;

    bool UniqueIds() const { return uniqueIds_; }

  protected:
    // Called at the start and at the end of Decode and Encode.
    virtual void BeginTransfer();
    virtual void EndTransfer();
    virtual FSField* NewField(unsigned id, const char* text);

  private:
    QLinkList fields_{false};
    bool uniqueIds_;
};
