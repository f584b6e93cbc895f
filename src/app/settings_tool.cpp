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
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "app/field_help.h"
#include "app/folder_access.h"
#include "app/server_commands.h"
#include "app/server_options.h"
#include "core/locale_info.h"
#include "core/program_files.h"
#include "platform/general_settings.h"
#include "platform/printers.h"
#include "platform/registry.h"
#include "platform/single_instance.h"
#include "settings/file_types.h"
#include "settings/setting_fields.h"
#include "settings/settings_file.h"

namespace {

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
    "  set NAME FIELD=VALUE ...      changes fields of an existing setting\n"
    "  remove NAME                   removes a setting\n"
    "  export                        all settings as text: a [NAME] line, then FIELD=VALUE lines, per "
    "setting\n"
    "  import                        reads that text from standard input; settings with a name that exists\n"
    "                                are replaced, others are added\n"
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
    "  queue [list] [--json]         the queued files: id, type, file, folder, setting, status, time\n"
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
    "FIELD is a field name such as Path, TifPrinter, JpgExtn, PngMoveDir, WriteLogEntry (see 'fields').\n"
    "Booleans are 1 or 0; printers are 'default', 'NONE' (the type is not collected) or a CUPS queue name\n"
    "as 'lpstat -p' lists it; an empty *MoveDir means printed files are deleted.\n"
    "Example: kelvane-settings add Office Path=/srv/print/in TifMoveDir=/srv/print/done WriteLogEntry=1\n";

std::string Try() {
    return "Try 'kelvane-settings --help'.\n";
}

// An existing file that this process cannot read: the reason, else empty. A missing file is no problem.
std::string Unreadable(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        return errno == ENOENT ? "" : std::strerror(errno);
    }
    if (::access(path.c_str(), R_OK) != 0) {
        return std::strerror(errno);
    }
    return {};
}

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

  private:
    bool Load();
    bool Save();
    void KeepOwner(const std::string& file);
    void AskServerToReload();
    SettingsLLEntry* Find(const std::string& name);
    bool Assign(SettingsLLEntry& setting, const std::vector<std::string>& assignments, size_t from);
    bool Check(SettingsLLEntry& setting);
    int Warn(SettingsLLEntry& setting);
    void Show(SettingsLLEntry& setting);
    int Changed(int result);
    int Import(std::istream& in);
    int General(const std::vector<std::string>& args);
    int CheckAll();
    int Queue(const std::vector<std::string>& args);
    int Refuse(const char* key, const char* text) {
        err_ << locale_.Translate("frmMain", key, text) << "\n";
        return 1;
    }
    const ServiceAccount& Account();
    std::string FolderWarning(const std::string& folder);
    bool IsPrinter(const std::string& name);

    ProgramFolder folder_;
    LocaleInfo locale_;
    std::string path_;
    std::string hive_;
    SettingsLL settings_;
    std::ostream& out_;
    std::ostream& err_;
    std::optional<ServiceAccount> account_;
    std::optional<std::vector<std::string>> printers_;
};

bool Tool::Load() {
    // A file that exists but cannot be read must never look like an empty list: a later save would
    // replace every setting in it.
    if (std::string reason = Unreadable(path_); !reason.empty()) {
        err_ << "Cannot read the settings data file " << path_ << ": " << reason
             << "; nothing was changed. Run kelvane-settings as the user the server runs as, or as root.\n";
        return false;
    }
    try {
        LoadSettingsFile(settings_, path_);
        return true;
    } catch (const SettingsFileError& e) {
        if (::access(path_.c_str(), F_OK) != 0 && errno == ENOENT) {
            return true;  // no data file yet: an empty list, written on the first save
        }
        err_ << e.what() << "\n";
        return false;
    } catch (...) {
        err_ << "The settings data file " << path_ << " is damaged; start the server once to repair it.\n";
        return false;
    }
}

bool Tool::Save() {
    try {
        SaveSettingsFile(settings_, path_);
        KeepOwner(path_);
        return true;
    } catch (const std::exception& e) {
        err_ << e.what() << "\n";
        return false;
    }
}

// Files written by root in a program folder that belongs to the service user go to that user, so that the
// server can still write them (it repairs a damaged data file) and a later edit as that user works.
void Tool::KeepOwner(const std::string& file) {
    if (::geteuid() != 0) {
        return;
    }
    struct stat folder;
    if (::stat(folder_.path.c_str(), &folder) == 0 && folder.st_uid != 0) {
        if (::chown(file.c_str(), folder.st_uid, folder.st_gid) != 0) {
            err_ << "warning: cannot give " << file << " to the owner of " << folder_.path << ": "
                 << std::strerror(errno) << "\n";
        }
    }
}

void Tool::AskServerToReload() {
    if (SingleInstance::SendToPrimary("reload", QString::fromStdString(folder_.ServerName()))) {
        err_ << "The running server reloads its settings.\n";
    }
}

int Tool::Changed(int result) {
    if (result == 0) {
        AskServerToReload();
    }
    return result;
}

SettingsLLEntry* Tool::Find(const std::string& name) {
    return settings_.FindByName(name.c_str());
}

bool Tool::Assign(SettingsLLEntry& setting, const std::vector<std::string>& assignments, size_t from) {
    bool ok = true;
    for (size_t i = from; i < assignments.size(); ++i) {
        const std::string& assignment = assignments[i];
        size_t equals = assignment.find('=');
        if (equals == std::string::npos) {
            err_ << "Expected FIELD=VALUE: " << assignment << "\n";
            ok = false;
            continue;
        }
        std::string name = assignment.substr(0, equals);
        std::string value = assignment.substr(equals + 1);
        const FieldInfo* field = FindSettingField(name);
        if (!field) {
            err_ << "Unknown field: " << name << " (see kelvane-settings fields)\n";
            ok = false;
            continue;
        }
        if (std::string_view problem = CheckFieldValue(*field, value); !problem.empty()) {
            err_ << field->name << "=" << value << ": " << problem << "\n";
            ok = false;
            continue;
        }
        setting.SetField(field->id, value.c_str());
    }
    return ok;
}

namespace {

// The same folder, by name (a final "/" aside) or, where both exist, by identity.
bool SameFolderName(std::string a, std::string b) {
    while (a.size() > 1 && a.back() == '/') {
        a.pop_back();
    }
    while (b.size() > 1 && b.back() == '/') {
        b.pop_back();
    }
    struct stat first {
    }, second{};
    if (::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0) {
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    }
    return a == b;
}

}  // namespace

// What the setting details dialog refuses, and a setting that would use job files and e-mail at once.
bool Tool::Check(SettingsLLEntry& setting) {
    std::string name = setting.GetField(SettingsLLEntry::Name);
    if (name.empty()) {
        Refuse("txtNameMustBeFilledIn", "Name must be filled in!");
        return false;
    }
    settings_.Rewind();
    while (auto* other = static_cast<SettingsLLEntry*>(settings_.Next())) {
        if (other != &setting && name == other->GetField(SettingsLLEntry::Name)) {
            Refuse("txtNameMustBeUnique", "Name must be unique!");
            return false;
        }
    }
    DynString specific(setting.GetField(SettingsLLEntry::EmlUseSpecificDir));
    std::string source = setting.GetField(SettingsLLEntry::EmlSpecificDir);
    std::string path = setting.GetField(SettingsLLEntry::Path);
    if (specific.ToInt() == 1 && ::strcasecmp(source.c_str(), path.c_str()) == 0) {
        Refuse("txtCollectionFolderEMailSource", "Collection folder and email source must be different!");
        return false;
    }
    // A file moved into the folder it was collected from would be printed again at every pass.
    for (const FileType& type : AllFileTypes()) {
        if (type.moveDir == FileType::kNone) {
            continue;
        }
        std::string destination = setting.GetField(type.moveDir);
        if (!destination.empty() && SameFolderName(destination, path)) {
            err_ << "The destination folder of " << type.name
                 << " files must not be the collection folder: a moved file would be printed again.\n";
            return false;
        }
    }
    if (DynString(setting.GetField(SettingsLLEntry::UseJobs)).IsTrue() &&
        DynString(setting.GetField(SettingsLLEntry::EMail)).IsTrue()) {
        err_ << "UseJobs and EMail cannot both be set: a setting collects either by job files or e-mail.\n";
        return false;
    }
    return true;
}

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
        err_ << "warning: setting " << name << ": " << text << "\n";
        ++warnings;
    };
    for (const FieldInfo& field : AllSettingFields()) {
        std::string value = setting.GetField(field.id);
        std::string fieldName = field.name;
        if (field.kind == FieldKind::Printer && value != "default" && value != "NONE" && !IsPrinter(value)) {
            warn(fieldName + " " + value + " is not a CUPS queue (see lpstat -p)");
        }
        if (field.kind != FieldKind::Folder) {
            continue;
        }
        std::string prefix = fieldName.substr(0, fieldName.size() - std::string("MoveDir").size());
        if (fieldName == "Path") {
            if (std::string problem = FolderWarning(value); !problem.empty()) {
                warn("collection folder " + value + " " + problem);
            }
            continue;
        }
        if (value.empty()) {
            continue;
        }
        if (fieldName == "EmlSpecificDir" || fieldName == "EmlMoveDir" || fieldName == "AttMoveDir") {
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

void Tool::Show(SettingsLLEntry& setting) {
    for (const std::string& group : FieldGroups()) {
        bool header = false;
        for (const FieldInfo& field : AllSettingFields()) {
            if (!setting.Fields().FindField(field.id) || HelpForField(field.name).group != group) {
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

int Tool::Import(std::istream& in) {
    std::vector<std::pair<std::string, std::vector<std::string>>> blocks;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (line.front() == '[' && line.back() == ']') {
            blocks.push_back({line.substr(1, line.size() - 2), {}});
        } else if (blocks.empty()) {
            err_ << "Expected a [NAME] line before: " << line << "\n";
            return 1;
        } else {
            blocks.back().second.push_back(line);
        }
    }
    std::vector<SettingsLLEntry*> imported;
    for (auto& [name, assignments] : blocks) {
        SettingsLLEntry* setting = Find(name);
        if (setting == nullptr) {
            setting = new SettingsLLEntry();
            settings_.Append(setting);
        }
        setting->Fields().ClearFields();
        ApplyNewSettingDefaults(*setting, "Courier New");
        setting->SetField(SettingsLLEntry::Name, name.c_str());
        if (!Assign(*setting, assignments, 0) || !Check(*setting)) {
            err_ << "Nothing imported (setting " << name << ").\n";
            return 1;
        }
        imported.push_back(setting);
    }
    if (!Save()) {
        return 1;
    }
    for (SettingsLLEntry* setting : imported) {
        Warn(*setting);
    }
    return Changed(0);
}

// The general settings live in the machine hive. All four are written whenever one changes, so that the
// server, which stops reading at the first missing value, sees every one of them.
int Tool::General(const std::vector<std::string>& args) {
    if (std::string reason = Unreadable(hive_); !reason.empty()) {
        err_ << "Cannot read the general settings " << hive_ << ": " << reason << "; nothing was changed.\n";
        return 1;
    }
    GeneralSettings values;
    try {
        ReadGeneralSettings(hive_, values);
        std::string& errorPath = values.errorLogDir;
        std::string& language = values.language;
        if (args.size() == 1) {
            out_ << "ErrorPath=" << errorPath << "\nPollSecs=" << static_cast<long long>(values.pollSecs)
                 << "\nMaxInSpoolers=" << static_cast<long long>(values.maxInSpoolers)
                 << "\nLanguage=" << language << "\nHistoryDays=" << values.historyDays
                 << "\nWebPort=" << values.webPort << "\nWebAddresses=" << values.webAddresses << "\n";
            return 0;
        }
        bool ok = true;
        for (size_t i = 1; i < args.size(); ++i) {
            size_t equals = args[i].find('=');
            if (equals == std::string::npos) {
                err_ << "Expected NAME=VALUE: " << args[i] << "\n";
                ok = false;
                continue;
            }
            std::string name = args[i].substr(0, equals);
            std::string value = args[i].substr(equals + 1);
            long number = 0;
            if (name == "ErrorPath") {
                errorPath = value;
            } else if (name == "Language") {
                language = value;
            } else if (name == "PollSecs") {
                if (StrictNumber(value, number) && number >= 1 && number <= 2419200) {
                    values.pollSecs = static_cast<double>(number);
                } else {
                    err_ << "PollSecs=" << value
                         << ": expected a whole number of seconds from 1 to 2419200\n";
                    ok = false;
                }
            } else if (name == "MaxInSpoolers") {
                if (StrictNumber(value, number) && number >= 0 && number <= 10000) {
                    values.maxInSpoolers = static_cast<double>(number);
                } else {
                    err_ << "MaxInSpoolers=" << value
                         << ": expected a whole number from 0 to 10000 (0: no limit)\n";
                    ok = false;
                }
            } else if (name == "HistoryDays") {
                if (StrictNumber(value, number) && number >= 1 && number <= 36500) {
                    values.historyDays = static_cast<int>(number);
                } else {
                    err_ << "HistoryDays=" << value << ": expected a whole number of days from 1 to 36500\n";
                    ok = false;
                }
            } else if (name == "WebPort") {
                if (StrictNumber(value, number) && number >= 0 && number <= 65535) {
                    values.webPort = static_cast<int>(number);
                } else {
                    err_ << "WebPort=" << value << ": expected a port from 0 to 65535 (0: no web console)\n";
                    ok = false;
                }
            } else if (name == "WebAddresses") {
                if (value.empty()) {
                    err_ << "WebAddresses=: expected one or more IP addresses, such as 127.0.0.1\n";
                    ok = false;
                }
                values.webAddresses = value;
            } else {
                err_ << "Unknown general setting: " << name
                     << " (ErrorPath, PollSecs, MaxInSpoolers, Language, HistoryDays, WebPort, "
                        "WebAddresses)\n";
                ok = false;
            }
        }
        if (!ok) {
            return 1;
        }
        if (!WriteGeneralSettings(hive_, values)) {
            err_ << "Cannot open the general settings\n";
            return 1;
        }
        KeepOwner(hive_);
        if (std::string problem = FolderWarning(errorPath.empty() ? "/" : errorPath); !problem.empty()) {
            err_ << "warning: ErrorPath " << (errorPath.empty() ? "/" : errorPath) << " " << problem << "\n";
        }
        if (!language.empty() && FindProgramFile(folder_.path, "kelvane_" + language + ".ini").empty()) {
            err_ << "warning: no language file kelvane_" << language << ".ini; texts stay English\n";
        }
        return Changed(0);
    } catch (const std::exception& e) {
        err_ << e.what() << "\n";
        return 1;
    }
}

int Tool::CheckAll() {
    int problems = 0;
    out_ << "Program folder " << folder_.path << " (" << folder_.source << "), server user " << Account().name
         << "\n";
    if (std::string reason = Unreadable(hive_); !reason.empty()) {
        err_ << "Cannot read the general settings " << hive_ << ": " << reason << "\n";
        ++problems;
    } else {
        std::string errorPath;
        try {
            Registry registry(hive_);
            if (registry.OpenKey(GeneralSettings::kMachineKey, false)) {
                errorPath = registry.ReadString("ErrorPath");
                if (!registry.ValueExists("PollSecs")) {
                    err_ << "warning: the general settings have no PollSecs; the server polls every second\n";
                    ++problems;
                }
            }
        } catch (const std::exception& e) {
            err_ << "general settings: " << e.what() << "\n";
            ++problems;
        }
        std::string folder = errorPath.empty() ? "/" : errorPath;
        if (std::string problem = FolderWarning(folder); !problem.empty()) {
            err_ << "warning: ErrorPath " << folder << " " << problem << "\n";
            ++problems;
        }
    }
    if (!Load()) {
        return 1;
    }
    int count = 0;
    settings_.Rewind();
    std::vector<SettingsLLEntry*> all;
    while (auto* setting = static_cast<SettingsLLEntry*>(settings_.Next())) {
        all.push_back(setting);
    }
    for (SettingsLLEntry* setting : all) {
        ++count;
        if (!Check(*setting)) {
            err_ << "(setting " << setting->GetField(SettingsLLEntry::Name) << ")\n";
            ++problems;
        }
        for (const FieldInfo& field : AllSettingFields()) {
            if (!setting->Fields().FindField(field.id)) {
                continue;
            }
            std::string value = setting->GetField(field.id);
            if (std::string_view problem = CheckFieldValue(field, value); !problem.empty()) {
                err_ << "setting " << setting->GetField(SettingsLLEntry::Name) << ": " << field.name << "="
                     << value << ": " << problem << "\n";
                ++problems;
            }
        }
        problems += Warn(*setting);
    }
    if (problems == 0) {
        out_ << "No problems found in " << count << (count == 1 ? " setting.\n" : " settings.\n");
        return 0;
    }
    out_ << problems << (problems == 1 ? " problem" : " problems") << " found in " << count
         << (count == 1 ? " setting.\n" : " settings.\n");
    return 1;
}

int Tool::Queue(const std::vector<std::string>& args) {
    bool json = false;
    std::vector<std::string> words;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--json") {
            json = true;
        } else {
            words.push_back(args[i]);
        }
    }
    std::string command = words.empty() ? "list" : words[0];
    static const std::set<std::string> kCommands{"list", "pause", "resume", "remove"};
    if (!kCommands.count(command)) {
        err_ << "kelvane-settings: unknown queue command: " << command << "\n" << Try();
        return 2;
    }
    if ((command == "list" && words.size() > 1) || (command != "list" && words.size() != 2)) {
        err_ << "kelvane-settings: queue " << command
             << (command == "list" ? " takes no row" : " needs a row id or all") << "\n"
             << Try();
        return 2;
    }
    std::string request = "queue " + command + (words.size() > 1 ? " " + words[1] : "");
    QString answer;
    std::string server = folder_.ServerName();
    if (!SingleInstance::Ask(QString::fromStdString(request), answer, QString::fromStdString(server))) {
        err_ << "No server is running for the program folder " << folder_.path << " (nobody answers on "
             << server << ").\n";
        return 1;
    }
    QJsonObject reply = QJsonDocument::fromJson(answer.toUtf8()).object();
    if (json) {
        out_ << answer.toStdString() << "\n";
    }
    if (!reply.value("ok").toBool()) {
        err_ << "kelvane-settings: " << reply.value("error").toString().toStdString() << "\n";
        return 1;
    }
    if (json) {
        return 0;
    }
    if (command != "list") {
        int done = reply.value("done").toInt();
        std::string past = command == "pause" ? "paused" : command == "resume" ? "resumed" : "removed";
        out_ << done << (done == 1 ? " row " : " rows ") << past << ".\n";
        return 0;
    }
    static const char* kKeys[] = {"id", "type", "file", "folder", "setting", "status", "time"};
    std::vector<std::vector<std::string>> table{
        {"ID", "TYPE", "FILE", "FOLDER", "SETTING", "STATUS", "TIME"}};
    for (const QJsonValue& value : reply.value("rows").toArray()) {
        QJsonObject row = value.toObject();
        std::vector<std::string> cells;
        for (const char* key : kKeys) {
            QJsonValue cell = row.value(key);
            cells.push_back(cell.isDouble() ? std::to_string(cell.toInteger())
                                            : cell.toString().toStdString());
        }
        table.push_back(cells);
    }
    if (table.size() == 1) {
        out_ << "The queue is empty.\n";
        return 0;
    }
    std::vector<size_t> widths(table[0].size(), 0);
    for (const auto& row : table) {
        for (size_t i = 0; i < row.size(); ++i) {
            widths[i] = std::max(widths[i], row[i].size());
        }
    }
    for (const auto& row : table) {
        std::string line;
        for (size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            if (i + 1 < row.size()) {
                line += std::string(widths[i] - row[i].size() + 2, ' ');
            }
        }
        out_ << line << "\n";
    }
    return 0;
}

int Tool::Run(const std::vector<std::string>& args, std::istream& in) {
    if (args.empty()) {
        err_ << "kelvane-settings: no command given\n" << Try();
        return 2;
    }
    const std::string& command = args[0];
    if (command == "fields") {
        for (const std::string& group : FieldGroups()) {
            out_ << "# " << group << "\n";
            for (const FieldInfo& field : AllSettingFields()) {
                FieldHelp help = HelpForField(field.name);
                if (help.group != group) {
                    continue;
                }
                out_ << field.name << " (" << FieldKindName(field.kind);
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
    if (command == "general") {
        return General(args);
    }
    if (command == "check") {
        return CheckAll();
    }
    if (command == "queue") {
        return Queue(args);
    }
    if (IsServerCommand(command)) {
        return RunServerCommand(args, folder_, out_, err_);
    }
    static const std::set<std::string> kNamed{"show", "add", "set", "remove"};
    static const std::set<std::string> kWhole{"list", "export", "import"};
    if (!kNamed.count(command) && !kWhole.count(command)) {
        err_ << "kelvane-settings: unknown command: " << command << "\n" << Try();
        return 2;
    }
    if (kNamed.count(command) && args.size() < 2) {
        err_ << "kelvane-settings: " << command << " needs a setting name\n" << Try();
        return 2;
    }
    if (command == "set" && args.size() < 3) {
        err_ << "kelvane-settings: set needs FIELD=VALUE after the setting name\n" << Try();
        return 2;
    }
    if (!Load()) {
        return 1;
    }
    if (command == "list" || command == "export") {
        settings_.Rewind();
        while (auto* setting = static_cast<SettingsLLEntry*>(settings_.Next())) {
            if (command == "list") {
                out_ << setting->GetField(SettingsLLEntry::Name) << "\n";
            } else {
                out_ << "[" << setting->GetField(SettingsLLEntry::Name) << "]\n";
                Show(*setting);
                out_ << "\n";
            }
        }
        return 0;
    }
    if (command == "import") {
        return Import(in);
    }
    const std::string& name = args[1];
    if (command == "add") {
        auto* setting = new SettingsLLEntry();
        ApplyNewSettingDefaults(*setting, "Courier New");
        setting->SetField(SettingsLLEntry::Name, name.c_str());
        settings_.Append(setting);
        if (!Assign(*setting, args, 2) || !Check(*setting) || !Save()) {
            return 1;
        }
        Warn(*setting);
        return Changed(0);
    }
    SettingsLLEntry* setting = Find(name);
    if (!setting) {
        err_ << "No setting named " << name << "\n";
        return 1;
    }
    if (command == "show") {
        Show(*setting);
        return 0;
    }
    if (command == "set") {
        if (!Assign(*setting, args, 2) || !Check(*setting) || !Save()) {
            return 1;
        }
        Warn(*setting);
        return Changed(0);
    }
    settings_.Remove(setting, true);
    return Changed(Save() ? 0 : 1);
}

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

int RunSettingsTool(const std::vector<std::string>& args, const ProgramFolder& folder, std::istream& in,
                    std::ostream& out, std::ostream& err) {
    std::vector<std::string> rest = args;
    ProgramFolder chosen = folder;
    if (!rest.empty() && (rest[0] == "--help" || rest[0] == "-h" || rest[0] == "help")) {
        out << kUsage;
        return 0;
    }
    if (!rest.empty() && (rest[0] == "--version" || rest[0] == "-V")) {
        out << VersionText("kelvane-settings");
        return 0;
    }
    if (!rest.empty() && (rest[0] == "--program-folder" || rest[0] == "--folder")) {
        if (rest.size() < 2 || rest[1].empty()) {
            err << "kelvane-settings: " << rest[0] << " needs a folder\n" << Try();
            return 2;
        }
        chosen = ChooseProgramFolder(rest[1], nullptr, "", "");
        rest.erase(rest.begin(), rest.begin() + 2);
    } else if (!rest.empty() && rest[0].rfind("--program-folder=", 0) == 0) {
        chosen = ChooseProgramFolder(rest[0].substr(17), nullptr, "", "");
        rest.erase(rest.begin());
    }
    if (!rest.empty() && rest[0].size() > 1 && rest[0][0] == '-') {
        err << "kelvane-settings: unknown option: " << rest[0] << "\n" << Try();
        return 2;
    }
    if (!rest.empty() && (rest[0] == "list" || rest[0] == "show" || rest[0] == "check")) {
        auto json = std::find(rest.begin(), rest.end(), "--json");
        if (json != rest.end()) {
            rest.erase(json);
            std::ostringstream text, messages;
            Tool tool(chosen, text, messages);
            const int code = tool.Run(rest, in);
            out << AsJson(rest[0], code, text.str(), messages.str()) << "\n";
            return code;
        }
    }
    Tool tool(chosen, out, err);
    return tool.Run(rest, in);
}

int RunSettingsTool(const std::vector<std::string>& args, const std::string& programFolder, std::istream& in,
                    std::ostream& out, std::ostream& err) {
    return RunSettingsTool(args, ChooseProgramFolder(programFolder, nullptr, "", "./"), in, out, err);
}
