// What happens to a file after its engine ran: the move to its destination folder, the print log line in
// the collection folder (shared between processes through a rename lock, see doc/print-log.md), and the
// folder "failed" where files that must not be printed (again) are set aside.
#pragma once

#include <string>

#include "core/collection_files.h"
#include "core/error_reporter.h"

enum class DisposeResult {
    Moved,     // the file is in its destination folder and gone from the collection folder
    NoFolder,  // the destination folder does not exist or is the collection folder itself: the file is
               // untouched
    Failed,    // the file could not be placed (a failed copy, a full disk); it is untouched, worth another
               // attempt
};

struct LogLockPolicy {
    int attempts = 20;
    int waitMilliseconds = 500;
    // A writer holds the log's open file locked (flock) while it is renamed to "print.tmp", so an unlocked
    // "print.tmp" older than two seconds is one whose writer died, and is given back at once. Where locks do
    // not reach (a share mounted without them), a "print.tmp" untouched for this long is taken to be left
    // by a writer that did not finish.
    int staleCompanionSeconds = 30;
};

class Disposition {
  public:
    explicit Disposition(ErrorReporter& errors, LogLockPolicy logLock = {});

    // Moves folder/N<LockMarker>extension (or folder/N<extension> when not locked; N is the name part of
    // `name` without its extension) to destinationFolder/destinationStem.extension, or, when that name is
    // taken (by a file, a folder or a link), to the first free "destinationStem_2.extension",
    // "destinationStem_3.extension", ... Nothing in the destination folder is ever replaced or written
    // through. Within one file system the file is renamed; across file systems it is copied to a temporary
    // name in the destination folder, flushed to disk, given the source's permission bits and renamed into
    // place, and only then is the source deleted. `placedAt`, when given, receives the path it got.
    DisposeResult DisposeFile(const std::string& name, const std::string& folder,
                              const std::string& destinationStem, const std::string& destinationFolder,
                              const std::string& extension, bool locked, std::string* placedAt = nullptr);

    // Sets a file that must not be printed again, or that failed, aside: moves `path` into the folder
    // "failed" inside `collectionFolder` (made when missing) under `wantedName`, or the first free name
    // as above. Returns the path it got, or an empty string when it could not be moved (the file stays).
    std::string SetAside(const std::string& path, const std::string& collectionFolder,
                         const std::string& wantedName);

    // Appends "<time stamp> <displayPath>\r\n" to print.log in `collectionFolder`. Control characters of
    // the path are written as "\xNN", so that a file name cannot break or forge a line.
    void WriteLogLine(const std::string& collectionFolder, const std::string& displayPath);

  private:
    // The open, locked log file under the companion's name, or -1 when it could not be taken.
    int TakeLogLock(const std::string& log, const std::string& companion);
    bool CompanionAbandoned(const std::string& companion) const;

    ErrorReporter& errors_;
    LogLockPolicy logLock_;
};
