// What became of one queued file's print job. Job processing decides the file's fate by it: only a
// printed file is moved, deleted and logged; a failed one is set aside; a waiting one stays queued.
#pragma once

enum class JobOutcome {
    Printed,  // the document reached the spooler, or the built-in printer's folder, whole
    Failed,   // reported with an error line; nothing, or not all of it, was printed
    Waiting,  // the printer's scheduler cannot be reached: the job is tried again at the next pass
};
