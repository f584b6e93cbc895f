// QLinkList: doubly linked list of QLinkEntry objects with a built-in cursor (Rewind, then Next until
// nullptr) and a tagged record stream through which a list and its entries serialise themselves.
// The byte format of the stream is described in doc/record-stream.md.
#pragma once

#include "core/qlink_entry.h"

class QLinkList {
  public:
    // Marker bytes of the stream; bytes from 0xF0 up are never item types.
    enum Marker : unsigned char { StreamStart = 0xF0, StreamEnd = 0xF1, HeaderEnd = 0xF2, EntryEnd = 0xF3 };

    // A list that owns its entries destroys those still linked when it is destroyed.
    explicit QLinkList(bool ownsEntries);
    virtual ~QLinkList();
    QLinkList(const QLinkList&) = delete;
    QLinkList& operator=(const QLinkList&) = delete;

    // Throws int 99 for a null entry or one that is already in a list.
    void Append(QLinkEntry* entry);
    // Throws int 99 when the entry is not in this list. A cursor on the removed entry steps back to its
    // predecessor, so that Next carries on with the entry that followed it.
    void Remove(QLinkEntry* entry, bool destroy);
    void Clear(bool destroy);
    void Rewind();
    QLinkEntry* Next();
    int Count() const { return count_; }

    // Writes the whole list into a buffer owned by the list, valid until the next Serialise or the list's
    // destruction; returns its length. Throws int 1 on any failure.
    int Serialise(const unsigned char** out);
    // Rebuilds the list from a stream. The data is borrowed for the call only. Throws int 1 on any
    // failure; the entries read before the failure stay in the list.
    void Parse(const unsigned char* data, int size, bool destroy);

    // Item access for WriteHeader / ReadHeader and the entries' Write / Read. WriteItem throws int 99
    // outside Serialise; ReadItem answers false at a marker or outside Parse and throws int 99 when the
    // item does not fit in the data.
    void WriteItem(unsigned char type, const void* data, int length);
    bool ReadItem(unsigned char& type, const unsigned char*& data, int& length);

  protected:
    // Size hints for the first buffer of Serialise; the buffer grows as needed anyway.
    virtual int HeaderBytesHint();
    virtual int HeaderItemsHint();
    virtual int EntryBytesHint();
    virtual int EntryItemsHint();
    virtual void WriteHeader();
    virtual void ReadHeader();
    // Creates an entry of the list's class, appends it and calls its Read. The base throws int 99.
    virtual void ReadEntry();

  private:
    enum State { Idle = 0, Serialising = 1, Parsing = 2 };
    static constexpr int kItemHeaderSize = 5;

    void Unlink(QLinkEntry* entry);
    void Reserve(long long bytes);
    void WriteBytes(const void* data, int count);
    void WriteMarker(unsigned char marker);
    unsigned char PeekByte() const;
    int ItemLength() const;
    void Advance();
    void SkipTo(unsigned char marker);

    friend class QLinkEntry;

    unsigned char* writeBuffer_ = nullptr;
    int writeCapacity_ = 0;
    int writeLength_ = 0;
    const unsigned char* readData_ = nullptr;
    int readSize_ = 0;
    int readPosition_ = 0;
    State state_ = Idle;
    QLinkEntry head_;
    QLinkEntry tail_;
    bool ownsEntries_;
    int count_ = 0;
    QLinkEntry* cursor_;
};
