// QLinkEntry: base class of everything held in a QLinkList. An entry knows its list, unlinks itself when
// destroyed, and writes and reads its own items of the list's record stream (see qlink_list.h).
#pragma once

class QLinkList;

class QLinkEntry {
  public:
    QLinkEntry() = default;
    virtual ~QLinkEntry();  // unlinks from the owning list
    QLinkEntry(const QLinkEntry&) = delete;
    QLinkEntry& operator=(const QLinkEntry&) = delete;

    // Write and read this entry's items through WriteItem and ReadItem. The base throws int 99: an entry
    // class that goes through the stream must override both.
    virtual void Write();
    virtual void Read();

    // Forward to the owning list; throw int 99 when the entry is in no list.
    void WriteItem(unsigned char type, const void* data, int length);
    bool ReadItem(unsigned char& type, const unsigned char*& data, int& length);

    QLinkList* Owner() const { return owner_; }

  private:
    friend class QLinkList;
    QLinkList* owner_ = nullptr;
    QLinkEntry* prev_ = nullptr;
    QLinkEntry* next_ = nullptr;
};
