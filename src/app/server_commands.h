// The settings tool's commands about the running server and its record: `status`, `stop-collecting`,
// `start-collecting`, `stop-printing`, `start-printing` (over the server's socket) and `history` (read from
// the job history in the program folder, with or without a running server).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "app/program_folder.h"

// Whether `command` is one of the commands above.
bool IsServerCommand(const std::string& command);

// Runs one of them (`args` from the command's name on); returns the exit code: 0 done, 1 failed, 2 usage
// error, 3 no server running (as `systemctl status` says of a stopped unit).
int RunServerCommand(const std::vector<std::string>& args, const ProgramFolder& folder, std::ostream& out,
                     std::ostream& err);
