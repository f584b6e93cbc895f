/*
 * Runs one command on the settings and turns its outcome into an exit code: 0 done, 1 failed, 2
 * wrong usage, with the delegated queue and server commands bringing their own. RunSettingsTool
 * takes off the leading options, builds one Tool and calls Run, which looks the command up in
 * kCommands, judges its words and loads the data file when the command needs it. Commands that
 * change a setting work on the list in memory and reach the file through Save alone, so a refusal
 * before it leaves the file untouched. Results go to out_ and messages to err_, which lets AsJson
 * wrap both afterwards.
 */
#include "app/settings_tool.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "app/field_help.h"
#include "app/field_values.h"
#include "app/folder_access.h"
#include "app/queue_command.h"
#include "app/server_client.h"
#include "app/server_commands.h"
#include "app/server_options.h"
#include "core/locale_info.h"
#include "core/program_files.h"
#include "platform/general_settings.h"
#include "platform/printers.h"
#include "platform/registry.h"
#include "settings/file_types.h"
#include "settings/setting_checks.h"
#include "settings/setting_fields.h"
#include "settings/settings_file.h"

namespace {

// The command names, argument forms and number ranges in this text are written out by hand. A
// change to kCommands or to the limits in Tool::General, such as 1 to 2419200 for PollSecs, has to
// be repeated here and in the messages of General, since nothing derives one from the other.
const char* kUsage =
    "Usage: kelvane-settings [--program-folder DIR] COMMAND [ARGUMENTS]\n"
    "\n"
    "Edits the settings of the Kelvane Pro print server (the settings data file davodavovi.dat and the\n"
    "general settings kelvane-machine.ini in the program folder), checks them, shows and changes the\n"
    "running server's queue. After a change a running server reloads the settings.\n"
    "\n"
    "Settings:\n"
    "  list                          the names of all settings, in the order the server walks them\n"
    "  show NAME                     every field of one setting as FIELD=VALUE lines, grouped: the general\n"
    "                                fields, then one group per file type\n"
    "  add NAME [FIELD=VALUE ...]    a new setting with the defaults of a new setting, then the given "
    "fields\n"
    "  set NAME FIELD=VALUE ...      changes fields of an existing setting (Name=NEW renames it)\n"
    "  remove NAME                   removes a setting\n"
    "  export                        all settings as text: a [NAME] line, then FIELD=VALUE lines, per "
    "setting\n"
    "  import FILE                   reads that text from FILE ('-': standard input); the [NAME] line names\n"
    "                                the setting; settings with a name that exists are replaced, others are\n"
    "                                added; nothing is imported when one of them is refused\n"
    "  fields                        every field: its group, kind, value of a new setting and meaning\n"
    "  general [NAME=VALUE ...]      shows or changes the general settings: ErrorPath (folder of the error\n"
    "                                file kelvane_errors.err), PollSecs (1 to 2419200 seconds between\n"
    "                                collection passes), MaxInSpoolers (0 to 10000 jobs in all spoolers;\n"
    "                                0: no limit), Language (name of the language file kelvane_NAME.ini),\n"
    "                                HistoryDays (1 to 36500 days a job stays in the job history; 90),\n"
    "                                WebPort (port of the web console; 8631; 0: off), WebAddresses (the\n"
    "                                addresses it listens on, comma-separated; 127.0.0.1); the web\n"
    "                                console takes a new port or address at the server's next start\n"
    "  check                         checks every setting and the general settings: printers that are not\n"
    "                                CUPS queues, folders that do not exist or that the server's user "
    "cannot\n"
    "                                write; exits with 1 when it finds a problem\n"
    "  list, show and check take --json: one line of JSON (doc/server-socket.md)\n"
    "\n"
    "The running server:\n"
    "  status [--json]               whether it runs, collecting and printing on or stopped, the queue by\n"
    "                                state, the last error line, and per setting whether its folders are\n"
    "                                usable; exits with 3 when no server runs\n"
    "  stop-collecting, start-collecting, stop-printing, start-printing\n"
    "                                the window's two switches\n"
    "  history [--since WHEN] [--setting NAME] [--outcome printed|failed|skipped] [--limit N] [--json]\n"
    "                                finished jobs from the job history, newest first (50 unless --limit);\n"
    "                                WHEN is a date, a date and time, or a span such as 7d or 12h\n"
    "  queue [list] [--json]         the queued files: id, type, file, folder, setting, printer, state\n"
    "                                (why it waits: paused, printing-stopped, unreachable, ...), time\n"
    "  queue pause|resume|remove ID|all [--json]\n"
    "                                pauses, resumes or removes one row (by its id) or all rows; remove\n"
    "                                deletes the queued file, as the window's Remove does\n"
    "\n"
    "Options:\n"
    "  --program-folder DIR          the program folder (default: $KELVANE_PROGRAM_FOLDER, else the\n"
    "                                installation's, else the folder of this program); --folder DIR is the "
    "same\n"
    "  --version                     the version\n"
    "  --help                        this text\n"
    "\n"
    "Every command but add, import, general, fields and queue needs the settings data file: a program\n"
    "folder without one is an error. Commands and field names may be written in any letter case; setting\n"
    "names and values are taken as written. FIELD is a field name such as Path, TifPrinter, JpgExtn,\n"
    "PngMoveDir, WriteLogEntry (see 'fields'). Yes/no fields take yes or no (also true/false, 1/0);\n"
    "printers are 'default', 'NONE' (the type is not collected) or a CUPS queue name as 'lpstat -p' lists\n"
    "it; an empty *MoveDir means printed files are deleted.\n"
    "Example: kelvane-settings add Office Path=/srv/print/in TifMoveDir=/srv/print/done WriteLogEntry=yes\n";

// Closes the usage errors reported here, the ones that exit with 2.
const char* kTry = "Try 'kelvane-settings --help'.\n";

// An existing file that this process cannot read: the reason, else empty. A missing file is no problem.
std::string Unreadable(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        return errno == ENOENT ? "" : std::strerror(errno);
    }
    // access judges by the real user id, not the effective one. The stat before it has already
    // dealt with a missing file and with a path that cannot be reached, so a failure here is about
    // reading the file itself.
    if (::access(path.c_str(), R_OK) != 0) {
        return std::strerror(errno);
    }
    return {};
}

// Accepts an optional minus sign and digits, nothing else: "30" and "-5" pass, while "", "-",
// "+5", " 5" and "5s" do not. std::stol alone would read "5s" as 5. The limit of 12 characters
// keeps stol within a 64-bit long, so it does not throw for a long row of digits. The caller
// checks the range, and number is left alone when the result is false.
bool StrictNumber(const std::string& text, long& number) {
    if (text.empty() || text.size() > 12) {
        return false;
    }
    size_t start = text[0] == '-' ? 1 : 0;
    if (start == text.size() ||
        !std::all_of(text.begin() + static_cast<long>(start), text.end(), ::isdigit)) {
        return false;
    }
    number = std::stol(text);
    return true;
}

bool SameWord(const std::string& a, const char* b) {
    return ::strcasecmp(a.c_str(), b) == 0;
}

// Command holds a pointer to a member of Tool, so the name has to be known before the class is
// defined.
class Tool;

// What a command needs of the settings data file before it runs.
enum class DataFile {
    Unused,    // fields, general, queue
    Needed,    // a folder without one is an error
    MayCreate  // add, import: an empty list when there is none yet
};

// One row of the command table. Run judges the number of words and the need for a data file from
// these values before it calls the method, so a method may index words up to its minimum without a
// check of its own: ShowOne reads words[0] because its row has minimum 1.
struct Command {
    const char* name;
    const char* arguments;  // for usage errors: what follows the command
    size_t minimum;         // words after the command
    size_t maximum;
    DataFile dataFile;
    int (Tool::*run)(const std::vector<std::string>& words, std::istream& in);
};

// As a maximum this is the largest size_t, so the test for too many words cannot hold and
// words[maximum] is not reached.
constexpr size_t kAny = SIZE_MAX;

// One instance serves one command: the settings list, the account and the printer list are filled
// at most once and are not refreshed. The streams are held by reference and must outlive it; for
// JSON they are string streams, otherwise those of the caller. A command that ends without Save
// simply drops its changes with the object.
class Tool {
  public:
    Tool(const ProgramFolder& folder, std::ostream& out, std::ostream& err)
        : folder_(folder),
          locale_(nullptr, folder.path),
          path_(SettingsFilePath(locale_.ProgramFolder())),
          hive_(Registry::DefaultPath(Registry::Hive::LocalMachine, folder.path)),
          out_(out),
          err_(err) {}

    int Run(const std::vector<std::string>& args, std::istream& in);

    // The command methods share one signature so that kCommands can point to them, even though
    // only Import reads the stream.
    int List(const std::vector<std::string>& words, std::istream& in);
    int Export(const std::vector<std::string>& words, std::istream& in);
    int ShowOne(const std::vector<std::string>& words, std::istream& in);
    int Add(const std::vector<std::string>& words, std::istream& in);
    int Set(const std::vector<std::string>& words, std::istream& in);
    int Remove(const std::vector<std::string>& words, std::istream& in);
    int Import(const std::vector<std::string>& words, std::istream& in);
    int Fields(const std::vector<std::string>& words, std::istream& in);
    int General(const std::vector<std::string>& words, std::istream& in);
    int CheckAll(const std::vector<std::string>& words, std::istream& in);
    int Queue(const std::vector<std::string>& words, std::istream& in);
    // status, history and the switches (app/server_commands.h), by the name they were called with.
    int Server(const std::vector<std::string>& words, std::istream& in);

  private:
    // Every message starts with the program's name.
    std::ostream& Say() { return err_ << "kelvane-settings: "; }
    std::ostream& SaySetting(const std::string& name) { return Say() << "setting " << name << ": "; }
    bool NeedDataFile();
    bool Load();
    bool Save();
    void KeepOwner(const std::string& file);
    SettingsLLEntry* Find(const std::string& name);
    SettingsLLEntry* FindOrSay(const std::string& name);
    bool Assign(SettingsLLEntry& setting, const std::vector<std::string>& assignments, size_t from,
                bool nameFromHeader = false);
    bool Check(SettingsLLEntry& setting);
    int Warn(SettingsLLEntry& setting);
    void Show(SettingsLLEntry& setting, bool withName = true);
    int Changed(int result);
    const ServiceAccount& Account();
    std::string FolderWarning(const std::string& folder);
    bool IsPrinter(const std::string& name);

    ProgramFolder folder_;
    // path_ is computed from locale_, and members are initialised in the order of their
    // declaration, so locale_ has to stay above path_.
    LocaleInfo locale_;
    std::string path_;
    std::string hive_;
    SettingsLL settings_;
    std::ostream& out_;
    std::ostream& err_;
    // Empty until first needed. Commands that check no folder or printer do not look up the
    // account or ask for the printers, and check, which needs them for many fields, does so once.
    std::optional<ServiceAccount> account_;
    std::optional<std::vector<std::string>> printers_;
    std::string serverCommand_;  // the name Server() runs
};

// Names are lower case here and matched without regard to case. A new command needs a row with the
// right DataFile value: with Unused the list stays empty when the method runs, with Needed or
// MayCreate it has been loaded. Rows that point to Server must carry the name RunServerCommand
// knows, since that name is passed on.
const Command kCommands[] = {
    {"list", "", 0, 0, DataFile::Needed, &Tool::List},
    {"show", "NAME", 1, 1, DataFile::Needed, &Tool::ShowOne},
    {"add", "NAME [FIELD=VALUE ...]", 1, kAny, DataFile::MayCreate, &Tool::Add},
    {"set", "NAME FIELD=VALUE ...", 2, kAny, DataFile::Needed, &Tool::Set},
    {"remove", "NAME", 1, 1, DataFile::Needed, &Tool::Remove},
    {"export", "", 0, 0, DataFile::Needed, &Tool::Export},
    {"import", "FILE", 1, 1, DataFile::MayCreate, &Tool::Import},
    {"fields", "", 0, 0, DataFile::Unused, &Tool::Fields},
    {"general", "[NAME=VALUE ...]", 0, kAny, DataFile::Unused, &Tool::General},
    {"check", "", 0, 0, DataFile::Needed, &Tool::CheckAll},
    {"queue", "", 0, kAny, DataFile::Unused, &Tool::Queue},
    {"status", "", 0, kAny, DataFile::Unused, &Tool::Server},
    {"history", "", 0, kAny, DataFile::Unused, &Tool::Server},
    {"stop-collecting", "", 0, 0, DataFile::Unused, &Tool::Server},
    {"start-collecting", "", 0, 0, DataFile::Unused, &Tool::Server},
    {"stop-printing", "", 0, 0, DataFile::Unused, &Tool::Server},
    {"start-printing", "", 0, 0, DataFile::Unused, &Tool::Server},
};

const Command* FindCommand(const std::string& name) {
    for (const Command& command : kCommands) {
        if (SameWord(name, command.name)) {
            return &command;
        }
    }
    return nullptr;
}

// The checks run from cheap to costly: the command's name, options, the number of words, then the
// data file. A usage error is therefore reported with 2 even in a folder without a data file,
// where a well-formed command would fail with 1. Once the command itself runs, its result is the
// exit code.
int Tool::Run(const std::vector<std::string>& args, std::istream& in) {
    if (args.empty()) {
        Say() << "no command given\n" << kTry;
        return 2;
    }
    const Command* command = FindCommand(args[0]);
    if (command == nullptr) {
        std::vector<std::string_view> names;
        for (const Command& known : kCommands) {
            names.push_back(known.name);
        }
        Say() << "unknown command: " << args[0];
        if (std::string closest = ClosestName(args[0], names); !closest.empty()) {
            err_ << "; did you mean " << closest << "?";
        }
        err_ << "\n" << kTry;
        return 2;
    }
    std::vector<std::string> words(args.begin() + 1, args.end());
    // queue, status and history take options of their own and judge them.
    if (command->run != &Tool::Queue && command->run != &Tool::Server) {
        for (const std::string& word : words) {
            // A lone "-" passes because import takes it as standard input. A word with an equals
            // sign passes too and is judged later as an assignment, so "-x=1" after set is refused
            // as an unknown field, while "-x" is refused here.
            if (word.size() > 1 && word[0] == '-' && word.find('=') == std::string::npos) {
                Say() << command->name << ": unknown option " << word << "\n" << kTry;
                return 2;
            }
        }
    }
    if (words.size() < command->minimum || words.size() > command->maximum) {
        Say() << command->name;
        // With too many words, words[maximum] is the first one that does not belong: "show Office
        // Shop" has maximum 1 and names Shop. A minimum of 2 occurs only for set, so one word
        // there means the name came without an assignment. The NAME test covers show, add, set and
        // remove without words; import falls through to "needs FILE".
        if (words.size() > command->maximum) {
            err_ << ": unexpected argument " << words[command->maximum];
        } else if (command->minimum == 2 && words.size() == 1) {
            err_ << " needs FIELD=VALUE after the setting name";
        } else if (std::string(command->arguments).rfind("NAME", 0) == 0) {
            err_ << " needs a setting name";
        } else {
            err_ << " needs " << command->arguments;
        }
        if (*command->arguments != '\0') {
            err_ << " (" << command->name << " " << command->arguments << ")";
        }
        err_ << "\n" << kTry;
        return 2;
    }
    // The existence check comes first because Load takes a missing file for an empty list. That is
    // right for add and import, which may create the file, but would let list print nothing and
    // succeed in the wrong folder.
    if (command->dataFile == DataFile::Needed && !NeedDataFile()) {
        return 1;
    }
    if (command->dataFile != DataFile::Unused && !Load()) {
        return 1;
    }
    // The table's spelling is kept, not the user's, so "STATUS" reaches RunServerCommand as
    // "status".
    serverCommand_ = command->name;
    return (this->*command->run)(words, in);
}

int Tool::Server(const std::vector<std::string>& words, std::istream&) {
    std::vector<std::string> args{serverCommand_};
    args.insert(args.end(), words.begin(), words.end());
    return RunServerCommand(args, folder_, out_, err_);
}

// A program folder without a settings data file is most likely the wrong folder: listing or checking it
// must not look like an installation with no settings.
bool Tool::NeedDataFile() {
    // errno is read only after access has failed, so it belongs to this call. A failure other than
    // a missing file counts as present here and is left to Load, which reports the actual reason
    // instead of asking whether the folder is right.
    if (::access(path_.c_str(), F_OK) == 0 || errno != ENOENT) {
        return true;
    }
    Say() << "no settings data file " << path_ << ": is " << folder_.path << " (" << folder_.source
          << ") the program folder? add or import makes one\n";
    return false;
}

bool Tool::Load() {
    // A file that exists but cannot be read must never look like an empty list: a later save would
    // replace every setting in it.
    if (std::string reason = Unreadable(path_); !reason.empty()) {
        Say() << "Cannot read the settings data file " << path_ << ": " << reason
              << "; nothing was changed. Run kelvane-settings as the user the server runs as, or as root.\n";
        return false;
    }
    try {
        LoadSettingsFile(settings_, path_);
        return true;
    } catch (const SettingsFileError& e) {
        // A missing file also ends up here as a SettingsFileError, so the path is tested again to
        // tell it from a file that exists but was refused. Only the missing one counts as success;
        // treating the other as an empty list would let the next Save overwrite its settings.
        if (::access(path_.c_str(), F_OK) != 0 && errno == ENOENT) {
            return true;  // no data file yet: an empty list, written on the first save
        }
        Say() << e.what() << "\n";
        return false;
    } catch (...) {
        Say() << "The settings data file " << path_ << " is damaged; start the server once to repair it.\n";
        return false;
    }
}

bool Tool::Save() {
    try {
        // A failed write is reported and gives false, and the callers then stop with 1 before they
        // warn, report success or ask for a reload. Trouble with the owner afterwards is only a
        // warning, because the settings are already in the file by then.
        SaveSettingsFile(settings_, path_);
        KeepOwner(path_);
        return true;
    } catch (const std::exception& e) {
        Say() << e.what() << "\n";
        return false;
    }
}

// Files written by root in a program folder that belongs to the service user go to that user, so that the
// server can still write them (it repairs a damaged data file) and a later edit as that user works.
void Tool::KeepOwner(const std::string& file) {
    // Only root can give files away, so for other users the file keeps the owner it has. A folder
    // that belongs to root needs no change either. The group is taken from the folder along with
    // the user, and a failed chown does not turn the finished write into a failure.
    if (::geteuid() != 0) {
        return;
    }
    struct stat folder;
    if (::stat(folder_.path.c_str(), &folder) == 0 && folder.st_uid != 0) {
        if (::chown(file.c_str(), folder.st_uid, folder.st_gid) != 0) {
            Say() << "warning: cannot give " << file << " to the owner of " << folder_.path << ": "
                  << std::strerror(errno) << "\n";
        }
    }
}

int Tool::Changed(int result) {
    // The server is asked only after a success, which means after the file has been written; asked
    // earlier, it would read the old settings. Without an answer from a server nothing is printed,
    // and the result stays the same in both cases.
    if (result == 0 && AskServerToReload(folder_)) {
        Say() << "the running server reloads its settings.\n";
    }
    return result;
}

SettingsLLEntry* Tool::Find(const std::string& name) {
    return settings_.FindByName(name.c_str());
}

SettingsLLEntry* Tool::FindOrSay(const std::string& name) {
    SettingsLLEntry* setting = Find(name);
    if (setting == nullptr) {
        // The names are copied into strings before the views are made, since a string_view owns
        // nothing and must not outlive its text. This walk moves the list's cursor, so the method
        // must not be called from within another Rewind and Next loop over settings_.
        std::vector<std::string> names;
        settings_.Rewind();
        while (auto* other = static_cast<SettingsLLEntry*>(settings_.Next())) {
            names.push_back(other->GetField(SettingsLLEntry::Name));
        }
        Say() << "no setting named " << name;
        std::vector<std::string_view> views(names.begin(), names.end());
        if (std::string closest = ClosestName(name, views); !closest.empty()) {
            err_ << "; did you mean " << closest << "?";
        }
        err_ << " (kelvane-settings list shows them)\n";
    }
    return setting;
}

// Applies FIELD=VALUE words, naming the setting and the field in every refusal. With `nameFromHeader`
// (import) the setting's name is the one of its [NAME] line, so a Name= line in the block does not
// rename it.
bool Tool::Assign(SettingsLLEntry& setting, const std::vector<std::string>& assignments, size_t from,
                  bool nameFromHeader) {
    // A copy taken before the loop: after "Name=New" has been applied, later refusals still name
    // the setting as the user called it.
    const std::string name = setting.GetField(SettingsLLEntry::Name);
    // A refusal does not end the loop, so one run reports each faulty word. Valid words are
    // applied even when others are refused, which leaves the setting half changed in memory;
    // callers must not save it after a false result. from is 1 for add and set, where word 0 is
    // the setting's name, and 0 for import.
    bool ok = true;
    for (size_t i = from; i < assignments.size(); ++i) {
        const std::string& assignment = assignments[i];
        size_t equals = assignment.find('=');
        if (equals == std::string::npos) {
            SaySetting(name) << "expected FIELD=VALUE, not " << assignment << "\n";
            ok = false;
            continue;
        }
        // The first equals sign separates, so a value may contain more of them: "Path=/srv/a=b"
        // gives the field Path and the value "/srv/a=b".
        std::string fieldName = assignment.substr(0, equals);
        const FieldInfo* field = FindSettingField(fieldName);
        if (!field) {
            SaySetting(name) << "unknown field " << fieldName;
            if (std::string closest = ClosestFieldName(fieldName); !closest.empty()) {
                err_ << "; did you mean " << closest << "?";
            } else {
                err_ << " (kelvane-settings fields lists them)";
            }
            err_ << "\n";
            ok = false;
            continue;
        }
        if (nameFromHeader && field->id == SettingsLLEntry::Name) {
            continue;
        }
        std::string value = NormalisedValue(*field, assignment.substr(equals + 1));
        // The normalised value is what gets checked and stored, while the message quotes the text
        // as it was typed, so the user recognises it.
        if (std::string problem = ValueProblem(*field, value); !problem.empty()) {
            SaySetting(name) << field->name << "=" << assignment.substr(equals + 1) << ": " << problem
                             << "\n";
            ok = false;
            continue;
        }
        setting.SetField(field->id, value.c_str());
    }
    return ok;
}

// What the setting details dialog refuses too (settings/setting_checks.h).
bool Tool::Check(SettingsLLEntry& setting) {
    const std::string name = setting.GetField(SettingsLLEntry::Name);
    // The setting is already in settings_ when this runs, for add and import because they append
    // it first, so it is passed a second time to mark which entry of the list is the one being
    // checked.
    const std::vector<SettingProblem> problems = CheckSetting(setting, settings_, &setting);
    for (const SettingProblem& problem : problems) {
        (name.empty() ? Say() : SaySetting(name))
            << (problem.key.empty() ? problem.text
                                    : locale_.Translate("frmMain", problem.key.c_str(), problem.text.c_str()))
            << "\n";
    }
    return problems.empty();
}

// Folders are judged for the owner of the program folder, not for whoever runs the tool: root can
// write nearly everywhere, and checks made as root would say little about the server. The current
// user steps in when the owner cannot be determined. The reference stays valid as long as the
// Tool, because account_ is not replaced once set.
const ServiceAccount& Tool::Account() {
    if (!account_) {
        account_ = ServiceAccount::OwnerOf(folder_.path);
        if (!account_) {
            account_ = ServiceAccount::Current();
        }
    }
    return *account_;
}

std::string Tool::FolderWarning(const std::string& folder) {
    return FolderProblem(folder, Account());
}

bool Tool::IsPrinter(const std::string& name) {
    // Fetched once per Tool, so a check of many settings with a printer per file type does not ask
    // for the list each time. An empty answer is kept as well, since the optional then holds an
    // empty vector. Names must match exactly, including case.
    if (!printers_) {
        printers_ = InstalledPrinters();
    }
    return std::find(printers_->begin(), printers_->end(), name) != printers_->end();
}

// Printers the server will not find and folders it will not be able to use: warnings, since a printer or
// a folder may well be set up after the setting. Returns the number of warnings.
int Tool::Warn(SettingsLLEntry& setting) {
    std::string name = setting.GetField(SettingsLLEntry::Name);
    bool email = DynString(setting.GetField(SettingsLLEntry::EMail)).IsTrue();
    int warnings = 0;
    auto warn = [&](const std::string& text) {
        Say() << "warning: setting " << name << ": " << text << "\n";
        ++warnings;
    };
    for (const FieldInfo& field : AllSettingFields()) {
        std::string value = setting.GetField(field.id);
        std::string fieldName = field.name;
        // "default" and "NONE" are words of the settings, not queue names, so looking them up
        // would give a warning for nearly every setting.
        if (field.kind == FieldKind::Printer && value != "default" && value != "NONE" && !IsPrinter(value)) {
            warn(fieldName + " " + value + " is not a CUPS queue (see lpstat -p)");
        }
        if (field.kind != FieldKind::Folder) {
            continue;
        }
        // Cutting the 7 letters of "MoveDir" from "TifMoveDir" leaves "Tif", and with "Printer"
        // added that is the field that tells whether the type is collected. The result is used
        // only in the last branch below; Path and the mail folders are decided by their own names
        // before it.
        std::string prefix = fieldName.substr(0, fieldName.size() - std::string("MoveDir").size());
        if (fieldName == "Path") {
            if (std::string problem = FolderWarning(value); !problem.empty()) {
                warn("collection folder " + value + " " + problem);
            }
            continue;
        }
        // An empty destination is a valid choice, meaning that printed files are deleted, so there
        // is no folder to check.
        if (value.empty()) {
            continue;
        }
        if (fieldName == "EmlSpecificDir" || fieldName == "EmlMoveDir" || fieldName == "AttMoveDir") {
            // The three mail folders depend on switches instead of a printer. None of them matters
            // while EMail is off; EmlSpecificDir also needs EmlUseSpecificDir to be 1. With EMail
            // on and EmlUseSpecificDir 0, a bad EmlMoveDir gives a warning and a bad
            // EmlSpecificDir does not.
            bool used =
                email && (fieldName != "EmlSpecificDir" ||
                          DynString(setting.GetField(SettingsLLEntry::EmlUseSpecificDir)).ToInt() == 1);
            if (!used) {
                continue;
            }
        } else if (const FieldInfo* printer = FindSettingField(prefix + "Printer");
                   printer != nullptr && std::string(setting.GetField(printer->id)) == "NONE") {
            continue;  // the type is not collected, so its destination is never used
        }
        if (std::string problem = FolderWarning(value); !problem.empty()) {
            warn(fieldName + " " + value + " " + problem);
        }
    }
    return warnings;
}

void Tool::Show(SettingsLLEntry& setting, bool withName) {
    // The fields are walked once per group, which gathers them under their heading in whatever
    // order they are defined. The heading waits for the first field that is really printed, so a
    // group without any leaves no empty heading. Fields the setting does not hold are skipped.
    // Import ignores the headings because they start with "#".
    for (const std::string& group : FieldGroups()) {
        bool header = false;
        for (const FieldInfo& field : AllSettingFields()) {
            if (!setting.Fields().FindField(field.id) || HelpForField(field.name).group != group ||
                (!withName && field.id == SettingsLLEntry::Name)) {
                continue;
            }
            if (!header) {
                out_ << "# " << group << "\n";
                header = true;
            }
            out_ << field.name << "=" << setting.GetField(field.id) << "\n";
        }
    }
}

int Tool::List(const std::vector<std::string>&, std::istream&) {
    settings_.Rewind();
    // The names come out in the order of the list, one per line; AsJson depends on that when it
    // splits the text again.
    while (auto* setting = static_cast<SettingsLLEntry*>(settings_.Next())) {
        out_ << setting->GetField(SettingsLLEntry::Name) << "\n";
    }
    return 0;
}

// The [NAME] line names each setting, so that renaming a section in the text renames the setting.
int Tool::Export(const std::vector<std::string>&, std::istream&) {
    settings_.Rewind();
    while (auto* setting = static_cast<SettingsLLEntry*>(settings_.Next())) {
        out_ << "[" << setting->GetField(SettingsLLEntry::Name) << "]\n";
        Show(*setting, false);
        out_ << "\n";
    }
    return 0;
}

int Tool::ShowOne(const std::vector<std::string>& words, std::istream&) {
    SettingsLLEntry* setting = FindOrSay(words[0]);
    if (setting == nullptr) {
        return 1;
    }
    Show(*setting);
    return 0;
}

int Tool::Add(const std::vector<std::string>& words, std::istream&) {
    // The defaults go in before the given fields so that the latter win. The entry joins the list
    // before it is checked and stays there after a refusal, which has no effect on the file
    // because the command then ends without Save.
    auto* setting = new SettingsLLEntry();
    ApplyNewSettingDefaults(*setting, "Courier New");
    setting->SetField(SettingsLLEntry::Name, words[0].c_str());
    settings_.Append(setting);
    if (!Assign(*setting, words, 1) || !Check(*setting) || !Save()) {
        return 1;
    }
    Warn(*setting);
    return Changed(0);
}

int Tool::Set(const std::vector<std::string>& words, std::istream&) {
    SettingsLLEntry* setting = FindOrSay(words[0]);
    if (setting == nullptr) {
        return 1;
    }
    // The order matters: Check sees the setting as a whole, so it has to follow all assignments,
    // and || stops at the first failure so that Save runs only after both. Two fields that are
    // valid only together can thus be changed in one command.
    if (!Assign(*setting, words, 1) || !Check(*setting) || !Save()) {
        return 1;
    }
    Warn(*setting);
    return Changed(0);
}

int Tool::Remove(const std::vector<std::string>& words, std::istream&) {
    SettingsLLEntry* setting = FindOrSay(words[0]);
    if (setting == nullptr) {
        return 1;
    }
    // words[0] is used in the message below instead of the entry's own name, since the entry must
    // not be touched after this call.
    settings_.Remove(setting, true);
    if (!Save()) {
        return 1;
    }
    Say() << "setting " << words[0] << " removed.\n";
    return Changed(0);
}

int Tool::Import(const std::vector<std::string>& words, std::istream& in) {
    const std::string& source = words[0];
    std::ifstream file;
    // Points to the caller's stream or to the local file, so the parsing below is the same for
    // both. The file object is declared outside the branch because it has to live until the last
    // line is read.
    std::istream* text = &in;
    std::string label = "standard input";
    if (source != "-") {
        file.open(source);
        if (!file) {
            Say() << "import: cannot read " << source << ": " << std::strerror(errno)
                  << "; nothing imported.\n";
            return 1;
        }
        text = &file;
        label = source;
    }
    // The text is split into blocks completely before any setting is touched, so an error in its
    // layout is found first. Each block is a name with its raw lines, and the blocks keep the
    // order of the text, in which new settings are then appended.
    std::vector<std::pair<std::string, std::vector<std::string>>> blocks;
    int number = 0;
    for (std::string line; std::getline(*text, line);) {
        // Counted before blank lines and comments are skipped, so that the number in a message is
        // the one an editor shows.
        ++number;
        // Text saved with Windows line ends leaves a carriage return after getline. It would
        // become part of the value, and a [NAME] line would no longer end in "]".
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // "[Office]" has 8 characters, and the 6 from index 1 on are the name. Spaces are not
        // trimmed, so "[ Office ]" names a different setting and an indented heading is taken for
        // an assignment.
        if (line.front() == '[' && line.back() == ']') {
            blocks.push_back({line.substr(1, line.size() - 2), {}});
        } else if (blocks.empty()) {
            Say() << "import: " << label << " line " << number << ": expected a [NAME] line before " << line
                  << "; nothing imported.\n";
            return 1;
        } else {
            blocks.back().second.push_back(line);
        }
    }
    if (blocks.empty()) {
        Say() << "import: " << label << " holds no [NAME] line; nothing imported.\n";
        return 1;
    }
    std::set<std::string> seen;
    std::vector<SettingsLLEntry*> imported;
    for (auto& [name, assignments] : blocks) {
        // insert reports false for a name that is already in the set. Without this test the second
        // block would find the entry of the first, clear it and win silently.
        if (!seen.insert(name).second) {
            Say() << "import: " << label << " names setting " << name << " twice; nothing imported.\n";
            return 1;
        }
        SettingsLLEntry* setting = Find(name);
        if (setting == nullptr) {
            setting = new SettingsLLEntry();
            settings_.Append(setting);
        }
        // An existing setting is reset to the defaults first, so fields that the text leaves out
        // do not keep their old values: the result depends on the text alone, whether the setting
        // is new or replaced. The name is set again because ClearFields has dropped it, and Assign
        // reads it for its messages.
        setting->Fields().ClearFields();
        ApplyNewSettingDefaults(*setting, "Courier New");
        setting->SetField(SettingsLLEntry::Name, name.c_str());
        // Blocks are applied one by one to the shared list, so this block is checked against
        // earlier ones in their new form. The first refusal ends the import; the blocks before it
        // have changed only the list in memory, and since the single Save comes after the loop,
        // the file receives either all of them or none.
        if (!Assign(*setting, assignments, 0, true) || !Check(*setting)) {
            Say() << "import: nothing imported (setting " << name << ").\n";
            return 1;
        }
        imported.push_back(setting);
    }
    if (!Save()) {
        return 1;
    }
    // Warnings wait until the file is written, so that they concern settings that were really
    // imported. They do not affect the exit code here, unlike in CheckAll.
    for (SettingsLLEntry* setting : imported) {
        Warn(*setting);
    }
    Say() << imported.size() << (imported.size() == 1 ? " setting" : " settings") << " imported from "
          << label << ".\n";
    return Changed(0);
}

int Tool::Fields(const std::vector<std::string>&, std::istream&) {
    for (const std::string& group : FieldGroups()) {
        out_ << "# " << group << "\n";
        for (const FieldInfo& field : AllSettingFields()) {
            FieldHelp help = HelpForField(field.name);
            if (help.group != group) {
                continue;
            }
            out_ << field.name << " (" << FieldKindName(field.kind);
            // kNoBound as the minimum marks a field without a range. Otherwise both ends are
            // printed, so a minimum of 0 and a maximum of 9 appear as "0..9" after the kind. A
            // field without a default text leaves out the equals sign instead of showing an empty
            // value.
            if (field.minimum != FieldInfo::kNoBound) {
                out_ << " " << field.minimum << ".." << field.maximum;
            }
            out_ << ")";
            if (field.defaultText) {
                out_ << " = " << field.defaultText;
            }
            out_ << ": " << help.meaning << "\n";
        }
    }
    return 0;
}

// The general settings live in the machine hive. All four are written whenever one changes, so that the
// server, which stops reading at the first missing value, sees every one of them.
int Tool::General(const std::vector<std::string>& words, std::istream&) {
    // Checked before reading for the same reason as the data file in Load: a file that exists but
    // cannot be read must not be rewritten from default values.
    if (std::string reason = Unreadable(hive_); !reason.empty()) {
        Say() << "Cannot read the general settings " << hive_ << ": " << reason << "; nothing was changed.\n";
        return 1;
    }
    GeneralSettings values;
    try {
        // The present values are read first and the words change only what they name, so the
        // complete set written below keeps the others. The two references are other names for
        // members of values; assigning to them changes what is written.
        ReadGeneralSettings(hive_, values);
        std::string& errorPath = values.errorLogDir;
        std::string& language = values.language;
        if (words.empty()) {
            out_ << "ErrorPath=" << errorPath << "\nPollSecs=" << static_cast<long long>(values.pollSecs)
                 << "\nMaxInSpoolers=" << static_cast<long long>(values.maxInSpoolers)
                 << "\nLanguage=" << language << "\nHistoryDays=" << values.historyDays
                 << "\nWebPort=" << values.webPort << "\nWebAddresses=" << values.webAddresses << "\n";
            return 0;
        }
        static const std::string_view kNames[] = {"ErrorPath",   "PollSecs", "MaxInSpoolers", "Language",
                                                  "HistoryDays", "WebPort",  "WebAddresses"};
        // As in Assign, a refusal is noted and the loop goes on, so that one run reports every
        // faulty word. values may be partly changed by then, which is why ok is tested before the
        // write: "PollSecs=5 WebPort=x" writes neither.
        bool ok = true;
        for (const std::string& word : words) {
            size_t equals = word.find('=');
            if (equals == std::string::npos) {
                Say() << "general: expected NAME=VALUE, not " << word << "\n";
                ok = false;
                continue;
            }
            std::string name = word.substr(0, equals);
            std::string value = word.substr(equals + 1);
            long number = 0;
            if (SameWord(name, "ErrorPath")) {
                errorPath = value;
            } else if (SameWord(name, "Language")) {
                language = value;
            } else if (SameWord(name, "PollSecs")) {
                // number is usable only after StrictNumber has returned true, so the range tests
                // must stay to the right of it. "0" is refused here but accepted for
                // MaxInSpoolers, where it stands for no limit.
                if (StrictNumber(value, number) && number >= 1 && number <= 2419200) {
                    values.pollSecs = static_cast<double>(number);
                } else {
                    Say() << "general: PollSecs=" << value
                          << ": expected a whole number of seconds from 1 to 2419200\n";
                    ok = false;
                }
            } else if (SameWord(name, "MaxInSpoolers")) {
                if (StrictNumber(value, number) && number >= 0 && number <= 10000) {
                    values.maxInSpoolers = static_cast<double>(number);
                } else {
                    Say() << "general: MaxInSpoolers=" << value
                          << ": expected a whole number from 0 to 10000 (0: no limit)\n";
                    ok = false;
                }
            } else if (SameWord(name, "HistoryDays")) {
                if (StrictNumber(value, number) && number >= 1 && number <= 36500) {
                    values.historyDays = static_cast<int>(number);
                } else {
                    Say() << "general: HistoryDays=" << value
                          << ": expected a whole number of days from 1 to 36500\n";
                    ok = false;
                }
            } else if (SameWord(name, "WebPort")) {
                if (StrictNumber(value, number) && number >= 0 && number <= 65535) {
                    values.webPort = static_cast<int>(number);
                } else {
                    Say() << "general: WebPort=" << value
                          << ": expected a port from 0 to 65535 (0: no web console)\n";
                    ok = false;
                }
            } else if (SameWord(name, "WebAddresses")) {
                if (value.empty()) {
                    Say() << "general: WebAddresses=: expected one or more IP addresses, such as 127.0.0.1\n";
                    ok = false;
                }
                values.webAddresses = value;
            } else {
                Say() << "general: Unknown general setting: " << name;
                if (std::string closest = ClosestName(name, kNames); !closest.empty()) {
                    err_ << "; did you mean " << closest << "?";
                } else {
                    err_ << " (ErrorPath, PollSecs, MaxInSpoolers, Language, HistoryDays, WebPort, "
                            "WebAddresses)";
                }
                err_ << "\n";
                ok = false;
            }
        }
        if (!ok) {
            return 1;
        }
        if (!WriteGeneralSettings(hive_, values)) {
            Say() << "general: cannot write the general settings " << hive_ << "\n";
            return 1;
        }
        KeepOwner(hive_);
        // The values have been written by now, so these are hints that leave the exit code at 0:
        // the folder or the language file may be put in place later. An empty ErrorPath is checked
        // as the root folder, and an empty Language needs no file.
        if (std::string problem = FolderWarning(errorPath.empty() ? "/" : errorPath); !problem.empty()) {
            Say() << "warning: ErrorPath " << (errorPath.empty() ? "/" : errorPath) << " " << problem << "\n";
        }
        if (!language.empty() && FindProgramFile(folder_.path, "kelvane_" + language + ".ini").empty()) {
            Say() << "warning: Language " << language << ": no language file kelvane_" << language
                  << ".ini; texts stay English\n";
        }
        return Changed(0);
    } catch (const std::exception& e) {
        Say() << "general: " << e.what() << "\n";
        return 1;
    }
}

// Every problem is counted once, and the summary names how many settings have one.
int Tool::CheckAll(const std::vector<std::string>&, std::istream&) {
    int generalProblems = 0;
    out_ << "Program folder " << folder_.path << " (" << folder_.source << "), server user " << Account().name
         << "\n";
    if (std::string reason = Unreadable(hive_); !reason.empty()) {
        Say() << "Cannot read the general settings " << hive_ << ": " << reason << "\n";
        ++generalProblems;
    } else {
        // ErrorPath is read directly from the hive because a missing PollSecs has to be noticed,
        // which a filled GeneralSettings value would not show. If the key cannot be opened or
        // reading throws, errorPath is still empty and the root folder is checked in its place.
        std::string errorPath;
        try {
            Registry registry(hive_);
            if (registry.OpenKey(GeneralSettings::kMachineKey, false)) {
                errorPath = registry.ReadString("ErrorPath");
                if (!registry.ValueExists("PollSecs")) {
                    Say()
                        << "warning: the general settings have no PollSecs; the server polls every second\n";
                    ++generalProblems;
                }
            }
        } catch (const std::exception& e) {
            Say() << "general settings: " << e.what() << "\n";
            ++generalProblems;
        }
        std::string folder = errorPath.empty() ? "/" : errorPath;
        if (std::string problem = FolderWarning(folder); !problem.empty()) {
            Say() << "warning: ErrorPath " << folder << " " << problem << "\n";
            ++generalProblems;
        }
    }
    // The entries are collected before they are checked because the list has a single cursor:
    // Check hands settings_ to CheckSetting, and a walk there would move a loop based on Next. The
    // pointers stay valid since nothing is added or removed meanwhile.
    std::vector<SettingsLLEntry*> all;
    settings_.Rewind();
    while (auto* setting = static_cast<SettingsLLEntry*>(settings_.Next())) {
        all.push_back(setting);
    }
    int problems = 0;
    int settingsWithProblems = 0;
    for (SettingsLLEntry* setting : all) {
        // A failed Check adds 1, then each refused value and each warning adds 1. Values are
        // checked again here because the file may hold some that did not pass through Assign.
        int found = Check(*setting) ? 0 : 1;
        std::string name = setting->GetField(SettingsLLEntry::Name);
        for (const FieldInfo& field : AllSettingFields()) {
            // A field the setting does not hold has no value to judge, and Show leaves it out as
            // well.
            if (!setting->Fields().FindField(field.id)) {
                continue;
            }
            std::string value = setting->GetField(field.id);
            if (std::string problem = ValueProblem(field, value); !problem.empty()) {
                SaySetting(name) << field.name << "=" << value << ": " << problem << "\n";
                ++found;
            }
        }
        found += Warn(*setting);
        problems += found;
        // The comparison counts as 0 or 1, so a setting with five problems still adds one.
        settingsWithProblems += found > 0;
    }
    auto settings = [](size_t count) { return count == 1 ? " setting" : " settings"; };
    if (problems == 0 && generalProblems == 0) {
        out_ << "No problems found in " << all.size() << settings(all.size()) << ".\n";
        return 0;
    }
    // With 2, 0 and 1 problems in three settings and 1 in the general ones, problems is 3 and
    // total 4: "4 problems found in 2 settings of 3 and the general settings." If only the general
    // settings have problems, the part about settings is left out and "in" takes the place of
    // "and".
    int total = problems + generalProblems;
    out_ << total << (total == 1 ? " problem" : " problems") << " found";
    if (problems > 0) {
        out_ << " in " << settingsWithProblems << settings(settingsWithProblems) << " of " << all.size();
    }
    if (generalProblems > 0) {
        out_ << (problems > 0 ? " and" : " in") << " the general settings";
    }
    out_ << ".\n";
    return 1;
}

int Tool::Queue(const std::vector<std::string>& words, std::istream&) {
    return RunQueueCommand(words, folder_, out_, err_);
}

// Drops empty lines, so the blank ends of a message do not become entries in the JSON arrays. It
// also means that line[0] may be read without a check in AsJson.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

// What list, show and check printed, as one line of JSON (doc/server-socket.md): list
// {"ok":true,"settings":[...]}, show {"ok":true,"fields":{...}}, check {"ok":...,"problems":[...]};
// a command that failed {"ok":false,"error":"..."}.
std::string AsJson(const std::string& command, int code, const std::string& text,
                   const std::string& messages) {
    // The commands know nothing of JSON; their printed text is taken apart again, so a change in
    // how List or Show prints has to be matched here. check is tested before the failure case
    // because its exit code 1 normally means problems found: its messages go into "problems" even
    // when the data file could not be loaded. Other failures report only their first message line,
    // which leaves out the hint to --help.
    QJsonObject reply{{"ok", code == 0}};
    if (command == "check") {
        QJsonArray problems;
        for (const std::string& line : Lines(messages)) {
            problems.append(QString::fromStdString(line));
        }
        reply.insert("problems", problems);
    } else if (code != 0) {
        std::vector<std::string> lines = Lines(messages);
        reply.insert("error", QString::fromStdString(lines.empty() ? "failed" : lines.front()));
    } else if (command == "list") {
        QJsonArray names;
        for (const std::string& name : Lines(text)) {
            names.append(QString::fromStdString(name));
        }
        reply.insert("settings", names);
    } else {
        QJsonObject fields;
        for (const std::string& line : Lines(text)) {
            size_t equals = line.find('=');
            // Skips the group headings of Show. The first equals sign ends the field name, so one
            // inside a value stays in it, and an empty value such as "TifMoveDir=" becomes an
            // empty string instead of being dropped.
            if (line[0] != '#' && equals != std::string::npos) {
                fields.insert(QString::fromStdString(line.substr(0, equals)),
                              QString::fromStdString(line.substr(equals + 1)));
            }
        }
        reply.insert("fields", fields);
    }
    return QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString();
}

}  // namespace

// Leading options are handled in a fixed order: help and version count only as the first word,
// then one folder option is removed, so that rest[0] is the command from there on. Help and
// version therefore work without any program folder, and an extra word after them is a usage
// error.
int RunSettingsTool(const std::vector<std::string>& args, const ProgramFolder& folder, std::istream& in,
                    std::ostream& out, std::ostream& err) {
    std::vector<std::string> rest = args;
    ProgramFolder chosen = folder;
    if (!rest.empty() && (rest[0] == "--help" || rest[0] == "-h" || SameWord(rest[0], "help"))) {
        if (rest.size() > 1) {
            err << "kelvane-settings: " << rest[0] << ": unexpected argument " << rest[1] << "\n" << kTry;
            return 2;
        }
        out << kUsage;
        return 0;
    }
    if (!rest.empty() && (rest[0] == "--version" || rest[0] == "-V")) {
        if (rest.size() > 1) {
            err << "kelvane-settings: " << rest[0] << ": unexpected argument " << rest[1] << "\n" << kTry;
            return 2;
        }
        out << VersionText("kelvane-settings");
        return 0;
    }
    if (!rest.empty() && (rest[0] == "--program-folder" || rest[0] == "--folder")) {
        if (rest.size() < 2 || rest[1].empty()) {
            err << "kelvane-settings: " << rest[0] << " needs a folder\n" << kTry;
            return 2;
        }
        // A folder given on the command line replaces the one the caller chose. Both words are
        // erased together; if the path stayed behind, it would be taken for the command.
        chosen = ChooseProgramFolder(rest[1], nullptr, "", "");
        rest.erase(rest.begin(), rest.begin() + 2);
    } else if (!rest.empty() && rest[0].rfind("--program-folder=", 0) == 0) {
        // 17 is the length of "--program-folder=", so "--program-folder=/srv/k" gives "/srv/k".
        // Only one word is erased, as the value is part of it.
        chosen = ChooseProgramFolder(rest[0].substr(17), nullptr, "", "");
        rest.erase(rest.begin());
    }
    // An option that is still in front was not recognised above. It is refused here because Run
    // would call it an unknown command.
    if (!rest.empty() && rest[0].size() > 1 && rest[0][0] == '-') {
        err << "kelvane-settings: unknown option: " << rest[0] << "\n" << kTry;
        return 2;
    }
    if (!rest.empty() &&
        (SameWord(rest[0], "list") || SameWord(rest[0], "show") || SameWord(rest[0], "check"))) {
        // --json may stand anywhere after the command. Only the first one is removed, so a second
        // is refused by Run as an unknown option. Queue, status and history are not listed above
        // because they receive the word and handle it themselves.
        auto json = std::find(rest.begin(), rest.end(), "--json");
        if (json != rest.end()) {
            rest.erase(json);
            // Both streams are captured, so the caller gets one line of JSON on out and nothing on
            // err, even after a usage error. The exit code is passed on unchanged for scripts that
            // do not read the JSON.
            std::ostringstream text, messages;
            Tool tool(chosen, text, messages);
            const int code = tool.Run(rest, in);
            std::string command = rest[0];
            // AsJson compares with lower-case names, while "LIST" is accepted as a command;
            // without this step it would be answered in the form of show.
            std::transform(command.begin(), command.end(), command.begin(), ::tolower);
            out << AsJson(command, code, text.str(), messages.str()) << "\n";
            return code;
        }
    }
    Tool tool(chosen, out, err);
    return tool.Run(rest, in);
}

int RunSettingsTool(const std::vector<std::string>& args, const std::string& programFolder, std::istream& in,
                    std::ostream& out, std::ostream& err) {
    // Turns the plain path into a ProgramFolder and hands over to the overload above, which may
    // still replace it when the arguments name a folder.
    return RunSettingsTool(args, ChooseProgramFolder(programFolder, nullptr, "", "./"), in, out, err);
}
