// The settings tool's side of the server's socket: asks the server of a program folder to reload, or sends
// it a request and reads its one-line answer, and says why nobody answered (no server, or a socket this
// user may not use).
#pragma once

#include <string>

#include "app/program_folder.h"

struct ServerAnswer {
    bool answered = false;
    std::string text;     // the answer line when answered
    std::string problem;  // why nobody answered, for a message after "kelvane-settings: "
};

// Sends `request` to the server of `folder` and waits for its answer.
ServerAnswer AskServer(const ProgramFolder& folder, const std::string& request);

// Sends "reload"; true when a server took it.
bool AskServerToReload(const ProgramFolder& folder);
