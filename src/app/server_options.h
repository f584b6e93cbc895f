// The server's command line: what `kelvane` was asked to do before anything starts. --help and
// --version answer and end without touching the program folder, the socket or the display.
#pragma once

#include <string>
#include <vector>

struct ServerOptions {
    enum class Action { Run, Help, Version, UsageError };

    Action action = Action::Run;
    std::string programFolder;  // the --program-folder value; empty when not given
    std::string error;          // the message for UsageError

    // args without the program name.
    static ServerOptions Parse(const std::vector<std::string>& args);
    static const char* Usage();
};

// "<program> (Kelvane Pro) <version>" and a line with the build type, compiler and source revision.
std::string VersionText(const char* program);
