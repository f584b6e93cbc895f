// The trace of every print for the administrator: one line per finished job (file, setting, printer, CUPS
// job id, pages, the file's owner, outcome and reason), and one when a job went to the built-in printer
// because no printer was named. The lines go to standard error; when standard error is the journal and
// libsystemd is there, they go to the journal directly, with the same text and structured fields.
#pragma once

#include <string>

#include "queue/job_history.h"

// The user name of the file's owner; empty for an owner without a name here or a file that cannot be
// looked at.
std::string FileOwner(const std::string& path);

// The line of one finished job: "job printed: file=... setting=... printer=... cups-job=N pages=N
// owner=... [reason=...]", values with blanks or quotes quoted.
std::string JobTraceLine(const JobRecord& record, const std::string& owner);

// Writes the job's line. `printerSetting` is the printer the setting names; when that did not name a
// printer and the job went to the built-in one anyway, a second line says so.
void TraceJob(const JobRecord& record, const std::string& owner, const std::string& printerSetting);
