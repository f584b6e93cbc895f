/*
 * Turns the arguments into a ServerOptions value in one pass from left to right and builds the
 * usage and version texts. The first help, version or error ends the pass, so what follows it is
 * not looked at, and an error comes back as an action with a message.
 */
#include "app/server_options.h"

#include "core/version.h"

namespace {

const char* kUsage =
    "Usage: kelvane [--program-folder DIR]\n"
    "\n"
    "Kelvane Pro print server: collects the files dropped into the collection folders of its settings and\n"
    "prints them. With a display it shows its window and a tray icon; without one it runs windowless.\n"
    "SIGTERM and SIGINT end it; files still queued get their names back at the next start.\n"
    "\n"
    "Options:\n"
    "  --program-folder DIR   the folder of the settings data file, the general settings and printed/\n"
    "                         (default: $KELVANE_PROGRAM_FOLDER, else the installation's, else the folder\n"
    "                         of this program)\n"
    "  --version              the version, then ends\n"
    "  --help                 this text, then ends\n"
    "\n"
    "Settings are edited with kelvane-settings. Errors are written to kelvane_errors.err in the folder of\n"
    "the general setting ErrorPath and to standard error. See kelvane(8).\n";

}  // namespace

ServerOptions ServerOptions::Parse(const std::vector<std::string>& args) {
    ServerOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            options.action = Action::Help;
            return options;
        }
        if (arg == "--version" || arg == "-V") {
            options.action = Action::Version;
            return options;
        }
        // Both spellings are accepted: from "--program-folder=/srv/k" the 17 characters of the
        // prefix are cut off and "/srv/k" is left. A repeated option overwrites the earlier value,
        // so the last one counts.
        const std::string prefix = "--program-folder=";
        if (arg == "--program-folder" && i + 1 < args.size() && !args[i + 1].empty()) {
            // The extra step of i consumes the folder, which would otherwise be judged as an
            // argument of its own.
            options.programFolder = args[++i];
        } else if (arg.compare(0, prefix.size(), prefix) == 0 && arg.size() > prefix.size()) {
            options.programFolder = arg.substr(prefix.size());
        } else if (arg == "--program-folder" || arg == prefix) {
            // Reached without a usable value: the option is the last argument, is followed by an
            // empty one, or ends at its equals sign.
            options.action = Action::UsageError;
            options.error = "--program-folder needs a folder";
            return options;
        } else {
            options.action = Action::UsageError;
            options.error =
                (arg.empty() || arg[0] != '-' ? "unexpected argument: " : "unknown option: ") + arg;
            return options;
        }
    }
    return options;
}

const char* ServerOptions::Usage() {
    return kUsage;
}

std::string VersionText(const char* program) {
    // Starting from a std::string is what makes + join the C strings.
    return std::string(program) + " (Kelvane Pro) " + KELVANE_VERSION + "\nbuilt " + KELVANE_BUILD_TYPE +
           " with " + KELVANE_COMPILER + " from revision " + KELVANE_SOURCE_REVISION + "\n";
}
