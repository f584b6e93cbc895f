// What happens to a file after its engine ran: the move to its destination folder, the print log line in
// the collection folder (shared between processes through a rename lock, see doc/print-log.md), and the
// display form of a locked path.
#pragma once

#include <string>

#include "core/error_reporter.h"

enum class DisposeResult {
    Moved,   // the file is in its destination folder and gone from the collection folder
    Kept,    // the destination folder does not exist: reported, and the file stays under its locked name
    Failed,  // the copy or the deletion failed; worth another attempt
};

struct LogLockPolicy {
    int attempts = 20;
    int waitMilliseconds = 500;
    // A "print.tmp" untouched for this long is taken to be left by a writer that did not finish. A younger
    // one belongs to a writer at work (a writer holds the log for a moment only, but a loaded machine or a
    // slow share can stretch that), and taking it from that writer would strand its line.
    int staleCompanionSeconds = 30;
};

class Disposition {
  public:
    Disposition(std::string lockMarker, ErrorReporter& errors, LogLockPolicy logLock = {});

    // Moves folder/N<LockMarker>extension (or folder/N<extension> when not locked; N is the name part of
    // `name` without its extension) to destinationFolder/destinationStem.extension, replacing a file of that
    // name.
    DisposeResult DisposeFile(const std::string& name, const std::string& folder,
                              const std::string& destinationStem, const std::string& destinationFolder,
                              const std::string& extension, bool locked);

    // Appends "<time stamp> <displayPath>\r\n" to print.log in the folder of folderPath.
    void WriteLogLine(const std::string& folderPath, const std::string& displayPath);

    // The locked path with its first lock marker replaced by a full stop.
    std::string UnmarkedPath(const std::string& lockedPath) const;

  private:
    bool TakeLogLock(const std::string& log, const std::string& companion);

    std::string lockMarker_;
    ErrorReporter& errors_;
    LogLockPolicy logLock_;
};
