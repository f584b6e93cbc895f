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

    bool Contains(dev_t device, ino_t inode) const;
    size_t size() const;

  private:
    void Take() const;

    mutable bool taken_ = true;
    mutable std::vector<std::pair<dev_t, ino_t>> files_;  // sorted, unique
};
