// `kelvane-settings queue`: shows the running server's queue as a table or as the server's JSON, and
// pauses, resumes or removes rows through the server's socket.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "app/program_folder.h"

// `words` are the arguments after "queue". Returns the exit code: 0 done, 1 refused or no server reached,
// 2 usage error.
int RunQueueCommand(const std::vector<std::string>& words, const ProgramFolder& folder, std::ostream& out,
                    std::ostream& err);
