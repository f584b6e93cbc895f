// The record that a queued file's document was delivered (taken by a CUPS printer, or written by the
// built-in printer), kept beside the locked file from the delivery until the file has been moved or
// deleted. A server that dies in between leaves it behind, and whichever server takes the locked file up
// again (the same one restarted, or another sharing the folder) disposes of the file as printed rather
// than printing it a second time. The record names the file it belongs to, so that a record left by a
// crash after the move never passes for a new file dropped under the same name. doc/shared-folders.md
// describes the file.
#pragma once

#include <string>
#include <thread>

#include "core/unique_fd.h"

class DeliveryRecord {
  public:
    class Preparation;

    // The hidden record of the locked file `lockedPath`: the same folder, "." + its name + ".delivered"
    // (shortened with a checksum where that would be longer than a file name may be).
    static std::string PathOf(const std::string& lockedPath);

    // Writes the record under a temporary name and flushes it, before the document is delivered, so that
    // what is left to do once it is delivered is one rename: a server killed in between then leaves the
    // record whole or not at all, and the time it can die without a record is as short as can be.
    static bool Prepare(const std::string& lockedPath, std::string& problem);
    // Records that the locked file's document was delivered: the prepared record (prepared now when it is
    // not there) is renamed into place without replacing anything, and the folder flushed. False with
    // `problem` set when it could not be made.
    static bool Commit(const std::string& lockedPath, std::string& problem);
    // Prepare and Commit in one.
    static bool Write(const std::string& lockedPath, std::string& problem);

    // True when a record names this very file (its name and identity as the record found it).
    static bool Delivered(const std::string& lockedPath);

    // Removes the record and its prepared temporary, if there are any.
    static void Remove(const std::string& lockedPath);

    // Removes the records (and prepared temporaries) of `folder` whose file is gone or is another file by
    // now; those of files that are still there (queued by a live server, or waiting for an unlock pass)
    // stay. Returns how many went.
    static int RemoveStale(const std::string& folder);
};

// Prepare for a job under way: the record is written under its temporary name at once, and its flush runs
// on a thread of its own while the document is made and handed over. The flush is a journal commit that
// waits for whatever else the file system has to write (about 3 ms here on a quiet disk, tens of ms while
// others write); overlapped with the job, it no longer adds to the time until the file is moved. Wait,
// which the job calls before Commit, joins it: a record is renamed into place only once it is flushed, as
// after Prepare.
class DeliveryRecord::Preparation {
  public:
    explicit Preparation(const std::string& lockedPath);
    // Waits for the flush: the thread never outlives the job.
    ~Preparation();
    Preparation(const Preparation&) = delete;
    Preparation& operator=(const Preparation&) = delete;

    // False with `problem` set when the record could not be written.
    bool Written(std::string& problem) const;
    // Waits until the record is flushed. False with `problem` set when it could not be written or
    // flushed; the temporary is then gone, and Commit prepares the record afresh.
    bool Wait(std::string& problem);

  private:
    std::string temporary_;
    std::string problem_;
    UniqueFd fd_;
    std::thread flush_;
    int flushError_ = 0;
    bool waited_ = false;
};
