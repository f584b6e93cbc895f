// The record that a queued file's document was delivered (taken by a CUPS printer, or written by the
// built-in printer), kept beside the locked file from the delivery until the file has been moved or
// deleted. A server that dies in between leaves it behind, and whichever server takes the locked file up
// again (the same one restarted, or another sharing the folder) disposes of the file as printed rather
// than printing it a second time. The record names the file it belongs to, so that a record left by a
// crash after the move never passes for a new file dropped under the same name. doc/shared-folders.md
// describes the file.
#pragma once

#include <string>

class DeliveryRecord {
  public:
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
