// QLinkEntry: unlinking on destruction and item forwarding to the owning list.
#include "core/qlink_entry.h"

#include "core/qlink_list.h"

QLinkEntry::~QLinkEntry() {
    // Clear and Remove without destroy reset the owner, so an entry deleted later no longer
    // touches the list. The list's sentinels have no owner either, and so pass through here
    // without effect.
    if (owner_ != nullptr) {
        owner_->Unlink(this);
    }
}

void QLinkEntry::Write() {
    throw 99;
}

void QLinkEntry::Read() {
    throw 99;
}

void QLinkEntry::WriteItem(unsigned char type, const void* data, int length) {
    if (owner_ == nullptr) {
        throw 99;
    }
    owner_->WriteItem(type, data, length);
}

bool QLinkEntry::ReadItem(unsigned char& type, const unsigned char*& data, int& length) {
    if (owner_ == nullptr) {
        throw 99;
    }
    return owner_->ReadItem(type, data, length);
}
