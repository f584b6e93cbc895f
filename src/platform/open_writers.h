// Which files processes of this machine hold open for writing. Windows refused to rename a file that was
// still being written; Linux does not, so the file search leaves such files out using this snapshot.
#pragma once

#include <sys/types.h>

#include <utility>
#include <vector>

class OpenWriters {
  public:
    // Reads /proc once: every descriptor whose fdinfo flags say O_WRONLY or O_RDWR, resolved to the
    // (st_dev, st_ino) of the file it refers to. Only processes this user may inspect are seen (all of
    // them for root); processes that vanish during the scan are skipped.
    static OpenWriters Scan();
    // The same snapshot, taken when it is first asked about a file: a collection pass that finds no file
    // old enough to collect never reads /proc, whose cost grows with the machine's process count.
    static OpenWriters OnDemand();
    // Only the `candidates` (st_dev, st_ino) that processes hold open for writing. Every process's
    // descriptors are still looked at, as any process may hold a file (root's, one passed a descriptor,
    // one whose file was made writable to its group), but the access mode, the costly part (an open, a
    // read and a close of its fdinfo), is read only for descriptors that refer to a candidate; the scan
    // ends once every candidate is found held. A server holds one descriptor per queued file, so its own
    // process alone has thousands that are no candidate.
    static OpenWriters Among(std::vector<std::pair<dev_t, ino_t>> candidates);

    bool Contains(dev_t device, ino_t inode) const;
    size_t size() const;

  private:
    void Take() const;

    mutable bool taken_ = true;
    std::vector<std::pair<dev_t, ino_t>> candidates_;     // sorted; empty: every file
    mutable std::vector<std::pair<dev_t, ino_t>> files_;  // sorted, unique
};
