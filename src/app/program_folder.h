// Which folder an installation uses as its program folder (settings data file, machine hive, the
// built-in printer's printed/ folder), and the socket its server answers on. A package keeps state in
// /var/lib/kelvane while the executables sit in /usr/bin, which the service user cannot write.
#pragma once

#include <string>

struct ProgramFolder {
    std::string path;     // absolute, ends with "/"
    bool chosen = false;  // named by option, environment or the installation, not the executable's folder
    // "--program-folder", "KELVANE_PROGRAM_FOLDER", "installation default", "executable"
    const char* source = "";

    // Where the server listens and the tools call it. A chosen folder holds the socket itself
    // ("kelvane.socket"), so that every user who may reach that folder reaches its one server; the
    // executable's folder keeps the per-user socket of a desktop installation (in $XDG_RUNTIME_DIR, else
    // in a folder of that user's own inside the program folder).
    std::string ServerName() const;
};

// The first that is not empty: the option's value, the environment variable's value, the installation's
// default, else the executable's folder. A relative folder is taken relative to the current folder; a
// leading "~/" stands for $HOME.
ProgramFolder ChooseProgramFolder(const std::string& option, const char* environment,
                                  const std::string& installationDefault,
                                  const std::string& executableFolder);

// ChooseProgramFolder with KELVANE_PROGRAM_FOLDER, the installation's default (the first line of
// share/kelvane/program-folder beside the bin/ folder that holds the running executable) and the
// running executable's folder.
ProgramFolder ChooseProgramFolder(const std::string& option);
