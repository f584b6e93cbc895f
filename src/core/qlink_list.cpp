// QLinkList: the chain runs head_ -> entries -> tail_ between two embedded sentinels, so linking and
// unlinking never test for the ends. Every read of the record stream is checked against its size.
#include "core/qlink_list.h"

#include <climits>
#include <cstdlib>
#include <cstring>

// A cursor on head_ stands before the first entry, so the first Next answers that entry, or
// nullptr for an empty list.
QLinkList::QLinkList(bool ownsEntries) : ownsEntries_(ownsEntries), cursor_(&head_) {
    head_.next_ = &tail_;
    tail_.prev_ = &head_;
}

QLinkList::~QLinkList() {
    try {
        // Entries of a non-owning list stay alive but lose their owner_, so that their own
        // destructors do not reach back into a list that is gone.
        Clear(ownsEntries_);
    } catch (...) {
    }
    std::free(writeBuffer_);
}

void QLinkList::Append(QLinkEntry* entry) {
    if (entry == nullptr || entry->owner_ != nullptr) {
        throw 99;
    }
    entry->prev_ = tail_.prev_;
    entry->next_ = &tail_;
    tail_.prev_->next_ = entry;
    tail_.prev_ = entry;
    entry->owner_ = this;
    ++count_;
}

// Does not check membership: the entry must be linked in this list, otherwise the neighbour
// pointers are null or count_ goes wrong. Remove searches first, and the entry's destructor calls
// through owner_.
void QLinkList::Unlink(QLinkEntry* entry) {
    if (cursor_ == entry) {
        // Next moves on from the cursor's next_, which is about to become null for this entry;
        // from the predecessor it reaches the entry that followed.
        cursor_ = entry->prev_;
    }
    entry->prev_->next_ = entry->next_;
    entry->next_->prev_ = entry->prev_;
    entry->prev_ = nullptr;
    entry->next_ = nullptr;
    entry->owner_ = nullptr;
    --count_;
}

void QLinkList::Remove(QLinkEntry* entry, bool destroy) {
    // The search compares addresses and never reads through `entry`, so a null pointer or an entry
    // of another list ends at tail_ and throws.
    QLinkEntry* walk = head_.next_;
    while (walk != &tail_ && walk != entry) {
        walk = walk->next_;
    }
    if (walk == &tail_ || entry == nullptr) {
        throw 99;
    }
    if (destroy) {
        delete entry;  // the destructor unlinks it
    } else {
        Unlink(entry);
    }
}

void QLinkList::Clear(bool destroy) {
    while (head_.next_ != &tail_) {
        QLinkEntry* entry = head_.next_;
        // Unlinking before the delete clears owner_, so the destructor does not unlink a second
        // time.
        Unlink(entry);
        if (destroy) {
            delete entry;
        }
    }
    cursor_ = &head_;
}

void QLinkList::Rewind() {
    cursor_ = &head_;
}

// Only tail_ has a null next_, so once the end is reached the cursor stays there and further calls
// answer nullptr until Rewind, even after an Append. There is one cursor per list: a nested walk,
// or a Serialise during a walk, moves it for the outer loop too.
QLinkEntry* QLinkList::Next() {
    if (cursor_->next_ != nullptr) {
        cursor_ = cursor_->next_;
    }
    return cursor_ == &tail_ ? nullptr : cursor_;
}

int QLinkList::HeaderBytesHint() {
    return 0;
}
int QLinkList::HeaderItemsHint() {
    return 0;
}
int QLinkList::EntryBytesHint() {
    return 0;
}
int QLinkList::EntryItemsHint() {
    return 0;
}
void QLinkList::WriteHeader() {}
void QLinkList::ReadHeader() {}
void QLinkList::ReadEntry() {
    throw 99;
}

// ---- writing ------------------------------------------------------------------------------------------

void QLinkList::Reserve(long long bytes) {
    // Capacity and length are kept as int, so a larger buffer could not be described.
    if (bytes > INT_MAX) {
        throw 99;
    }
    if (bytes <= writeCapacity_) {
        return;
    }
    void* fresh = std::malloc(static_cast<size_t>(bytes));
    if (fresh == nullptr) {
        throw 99;
    }
    if (writeLength_ > 0) {
        std::memcpy(fresh, writeBuffer_, writeLength_);
    }
    // The buffer moves when it grows, which is why a pointer from an earlier Serialise does not
    // survive the next one.
    std::free(writeBuffer_);
    writeBuffer_ = static_cast<unsigned char*>(fresh);
    writeCapacity_ = static_cast<int>(bytes);
}

void QLinkList::WriteBytes(const void* data, int count) {
    if (count <= 0) {
        return;
    }
    long long need = static_cast<long long>(writeLength_) + count;
    if (need > writeCapacity_) {
        // Grow by a quarter, or to exactly what is needed when a quarter is not enough.
        long long capacity = static_cast<long long>(writeCapacity_) * 125 / 100;
        // With capacity 100 and length 98, 5 more bytes need 103 and get 125; 50 more need 148 and
        // get exactly that.
        Reserve(capacity < need ? need : capacity);
    }
    std::memcpy(writeBuffer_ + writeLength_, data, count);
    writeLength_ += count;
}

void QLinkList::WriteMarker(unsigned char marker) {
    WriteBytes(&marker, 1);
}

void QLinkList::WriteItem(unsigned char type, const void* data, int length) {
    // A type from 0xF0 up would be read back as a marker. Markers themselves go through
    // WriteMarker, which has no such check.
    if (state_ != Serialising || type >= StreamStart || length < 0 || (data == nullptr && length > 0)) {
        throw 99;
    }
    if (static_cast<long long>(writeLength_) + kItemHeaderSize + length > INT_MAX) {
        throw 99;
    }
    // The length is stored low byte first, whatever the machine's byte order: 300 (0x12C) becomes
    // 2C 01 00 00 after the type byte.
    unsigned char header[kItemHeaderSize] = {
        type,
        static_cast<unsigned char>(length & 0xFF),
        static_cast<unsigned char>((length >> 8) & 0xFF),
        static_cast<unsigned char>((length >> 16) & 0xFF),
        static_cast<unsigned char>((length >> 24) & 0xFF),
    };
    long long need = static_cast<long long>(writeLength_) + kItemHeaderSize + length;
    // Room for header and data is reserved together, so that one item makes the buffer grow at
    // most once.
    if (need > writeCapacity_) {
        long long capacity = static_cast<long long>(writeCapacity_) * 125 / 100;
        Reserve(capacity < need ? need : capacity);
    }
    WriteBytes(header, kItemHeaderSize);
    WriteBytes(data, length);
}

int QLinkList::Serialise(const unsigned char** out) {
    state_ = Serialising;
    try {
        // The 3 stands for the StreamStart, HeaderEnd and StreamEnd markers. With the base class's
        // zero hints the sum is just 3, and the fallback to 256 takes effect only for negative
        // hints.
        long long expected = static_cast<long long>(HeaderBytesHint()) +
                             static_cast<long long>(HeaderItemsHint()) * kItemHeaderSize +
                             (static_cast<long long>(EntryBytesHint()) +
                              static_cast<long long>(EntryItemsHint()) * kItemHeaderSize) *
                                 count_ +
                             3;
        if (expected <= 0) {
            expected = 256;
        }
        if (writeCapacity_ < expected) {
            std::free(writeBuffer_);
            writeBuffer_ = nullptr;
            writeCapacity_ = 0;
            // A zero length keeps Reserve from copying out of the buffer just freed.
            writeLength_ = 0;
            Reserve(expected);
        }
        writeLength_ = 0;
        WriteMarker(StreamStart);
        WriteHeader();
        WriteMarker(HeaderEnd);
        Rewind();
        // An empty list gives the bytes F0 F2 F1; each entry adds its items and an F3 before the
        // F1. Write must not move this list's cursor, which drives the loop.
        while (QLinkEntry* entry = Next()) {
            entry->Write();
            WriteMarker(EntryEnd);
        }
        WriteMarker(StreamEnd);
    } catch (...) {
        // Back to Idle, so that WriteItem refuses calls made after the failure; whatever was
        // thrown reaches the caller as int 1.
        state_ = Idle;
        throw 1;
    }
    state_ = Idle;
    if (out != nullptr) {
        *out = writeBuffer_;
    }
    return writeLength_;
}

// ---- reading ------------------------------------------------------------------------------------------

unsigned char QLinkList::PeekByte() const {
    if (readData_ == nullptr || readPosition_ < 0 || readPosition_ >= readSize_) {
        throw 99;
    }
    return readData_[readPosition_];
}

// Length of the item at the read position, checked so that the item and at least one byte after it lie
// inside the data: a stream always ends with a marker.
int QLinkList::ItemLength() const {
    // The whole header must lie inside the data before its length bytes are read.
    if (static_cast<long long>(readPosition_) + kItemHeaderSize > readSize_) {
        throw 99;
    }
    const unsigned char* p = readData_ + readPosition_ + 1;
    unsigned int raw = static_cast<unsigned int>(p[0]) | static_cast<unsigned int>(p[1]) << 8 |
                       static_cast<unsigned int>(p[2]) << 16 | static_cast<unsigned int>(p[3]) << 24;
    if (raw > static_cast<unsigned int>(INT_MAX)) {
        throw 99;  // negative length
    }
    int length = static_cast<int>(raw);
    // At position 0 of 10 bytes, length 4 passes (0 + 5 + 4 = 9) and leaves byte 9 for a marker,
    // while length 5 gives 10 and throws.
    if (static_cast<long long>(readPosition_) + kItemHeaderSize + length >= readSize_) {
        throw 99;
    }
    return length;
}

// Steps over one marker byte or one whole item. It stays put on StreamEnd, so it cannot run past
// the end of the stream.
void QLinkList::Advance() {
    unsigned char byte = PeekByte();
    if (byte >= StreamStart) {
        if (byte != StreamEnd) {
            ++readPosition_;
        }
        return;
    }
    readPosition_ += kItemHeaderSize + ItemLength();
}

// Passes over items that ReadHeader or ReadEntry left unread. Moving by whole items keeps data
// bytes that equal a marker from being taken for one. Reaching StreamEnd first means the wanted
// marker is absent.
void QLinkList::SkipTo(unsigned char marker) {
    while (PeekByte() != marker) {
        if (PeekByte() == StreamEnd) {
            throw 99;
        }
        Advance();
    }
    ++readPosition_;
}

bool QLinkList::ReadItem(unsigned char& type, const unsigned char*& data, int& length) {
    if (state_ != Parsing) {
        return false;
    }
    unsigned char byte = PeekByte();
    if (byte >= StreamStart) {
        // The position stays on the marker for SkipTo to find, and the output arguments are left
        // unchanged.
        return false;
    }
    int itemLength = ItemLength();
    type = byte;
    // Points into the data given to Parse, so a reader must copy what it wants to keep after the
    // call.
    data = readData_ + readPosition_ + kItemHeaderSize;
    length = itemLength;
    readPosition_ += kItemHeaderSize + itemLength;
    return true;
}

void QLinkList::Parse(const unsigned char* data, int size, bool destroy) {
    state_ = Parsing;
    try {
        Clear(destroy);
        readData_ = data;
        readSize_ = size;
        readPosition_ = 0;
        if (PeekByte() != StreamStart) {
            throw 99;
        }
        ++readPosition_;
        ReadHeader();
        SkipTo(HeaderEnd);
        // Each turn consumes at least the EntryEnd byte or throws, so the loop ends even if
        // ReadEntry reads nothing. Bytes after StreamEnd are not looked at.
        while (PeekByte() != StreamEnd) {
            ReadEntry();
            SkipTo(EntryEnd);
        }
        Rewind();
    } catch (...) {
        state_ = Idle;
        readData_ = nullptr;
        readSize_ = 0;
        readPosition_ = 0;
        throw 1;
    }
    state_ = Idle;
    readData_ = nullptr;
    readSize_ = 0;
    readPosition_ = 0;
}
