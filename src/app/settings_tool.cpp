
#include <strings.h>

#include <iostream>
#include <map>
#include <sstream>

#include "app/settings_tool.h"
#include "core/locale_info.h"
#include "platform/registry.h"
#include "settings/setting_fields.h"
#include "settings/settings_file.h"

namespace {

const char* kUsage =
    "Usage: kelvane-settings [--folder DIR] COMMAND [ARGUMENTS]\n"
    "\n"
    "Edits the settings of the Kelvane Pro print server (the file davodavovi.dat in the program folder) and\n"
    "asks a running server to reload them.\n"
    "\n"
    "Commands:\n"
    "  list                          the names of all settings, in the order the server walks them\n"
    "  show NAME                     every field of one setting, as FIELD=VALUE lines\n"
    "  add NAME [FIELD=VALUE ...]    a new setting with the defaults of a new setting, then the given "
    "fields\n"
    "  set NAME FIELD=VALUE ...      changes fields of an existing setting\n"
    "  remove NAME                   removes a setting\n"
    "  export                        all settings as text: a [NAME] line, then FIELD=VALUE lines, per "
    "setting\n"
    "  import                        reads that text from standard input; settings with a name that exists\n"
    "                                are replaced, others are added\n"
    "  fields                        the field names with their kind and the value of a new setting\n"
    "  general [NAME=VALUE ...]      shows or changes the general settings: ErrorPath (folder of the error\n"
    "                                file kelvane_errors.err), PollSecs (seconds between collection "
    "passes),\n"
    "                                MaxInSpoolers (0: no limit), Language (name of the language file)\n"
    "\n"
    "Options:\n"
    "  --folder DIR                  the program folder (default: the folder of this program)\n"
    "  --help                        this text\n"
    "\n"
    "FIELD is a field name such as Path, TifPrinter, JpgExtn, PngMoveDir, WriteLogEntry (see 'fields').\n"
    "Booleans are 1 or 0; printers are 'default', 'NONE' (the type is not collected) or a CUPS printer "
    "name;\n"
    "an empty *MoveDir means printed files are deleted.\n"
    "Example: kelvane-settings add Office Path=/srv/print/in TifMoveDir=/srv/print/done WriteLogEntry=1\n";

class Tool {
  public:
    Tool(const std::string& programFolder, std::ostream& out, std::ostream& err)
        : locale_(nullptr, programFolder),
          path_(SettingsFilePath(locale_.ProgramFolder())),
          out_(out),
          err_(err) {}

    int Run(const std::vector<std::string>& args, std::istream& in);

  private:
    bool Load();
    bool Save();
    SettingsLLEntry* Find(const std::string& name);
    bool Assign(SettingsLLEntry& setting, const std::vector<std::string>& assignments, size_t from);
    bool Check(SettingsLLEntry& setting);
    void Show(SettingsLLEntry& setting);
    int Import(std::istream& in);
    int General(const std::vector<std::string>& args);
    int Refuse(const char* key, const char* text) {
        err_ << locale_.Translate("frmMain", key, text) << "\n";
        return 1;
    }

    LocaleInfo locale_;
    std::string path_;
    SettingsLL settings_;
    std::ostream& out_;
    std::ostream& err_;
};

bool Tool::Load() {
    try {
        LoadSettingsFile(settings_, path_);
        return true;
    } catch (const SettingsFileError&) {
        return true;  // no data file yet: an empty list, written on the first save
    } catch (...) {
        err_ << "The settings data file " << path_ << " is damaged; start the server once to repair it.\n";
        return false;
    }
}

bool Tool::Save() {
    try {
        SaveSettingsFile(settings_, path_);
        return true;
    } catch (const std::exception& e) {
        err_ << e.what() << "\n";
        return false;
    }
}

SettingsLLEntry* Tool::Find(const std::string& name) {
    return settings_.FindByName(name.c_str());
}

bool Tool::Assign(SettingsLLEntry& setting, const std::vector<std::string>& assignments, size_t from) {
    for (size_t i = from; i < assignments.size(); ++i) {
        const std::string& assignment = assignments[i];
        size_t equals = assignment.find('=');
        if (equals == std::string::npos) {
            err_ << "Expected FIELD=VALUE: " << assignment << "\n";
            return false;
        }
        std::string name = assignment.substr(0, equals);
        std::string value = assignment.substr(equals + 1);
        const FieldInfo* field = FindSettingField(name);
        if (!field) {
            err_ << "Unknown field: " << name << " (see kelvane-settings fields)\n";
            return false;
        }
        if (std::string_view problem = CheckFieldValue(*field, value); !problem.empty()) {
            err_ << field->name << "=" << value << ": " << problem << "\n";
            return false;
        }
        setting.SetField(field->id, value.c_str());
    }
    return true;
}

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
    if (DynString(setting.GetField(SettingsLLEntry::UseJobs)).IsTrue() &&
        DynString(setting.GetField(SettingsLLEntry::EMail)).IsTrue()) {
        err_ << "UseJobs and EMail cannot both be set: a setting collects either by job files or e-mail.\n";
        return false;
    }
    return true;
}

void Tool::Show(SettingsLLEntry& setting) {
    for (const FieldInfo& field : AllSettingFields()) {
        if (setting.Fields().FindField(field.id)) {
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
    for (auto& [name, assignments] : blocks) {
        SettingsLLEntry* setting = Find(name);
        bool added = setting == nullptr;
        if (added) {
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
    }
    return Save() ? 0 : 1;
}

// The general settings live in the machine hive. All four are written whenever one changes, so that the
// server, which stops reading at the first missing value, sees every one of them.
int Tool::General(const std::vector<std::string>& args) {
    const char* kKey = "\\SOFTWARE\\TARNWICK\\DavodavOvi";
    std::string errorPath, language;
    int pollSecs = 1, maxInSpoolers = 0;
    try {
        Registry registry(Registry::DefaultPath(Registry::Hive::LocalMachine, locale_.ProgramFolder()));
        if (registry.OpenKey(kKey, false)) {
            try {
                errorPath = registry.ReadString("ErrorPath");
                pollSecs = registry.ReadInteger("PollSecs");
                maxInSpoolers = registry.ReadInteger("MaxInSpoolers");
                language = registry.ReadString("Language");
            } catch (const std::exception&) {
            }
        }
        if (args.size() == 1) {
            out_ << "ErrorPath=" << errorPath << "\nPollSecs=" << pollSecs
                 << "\nMaxInSpoolers=" << maxInSpoolers << "\nLanguage=" << language << "\n";
            return 0;
        }
        for (size_t i = 1; i < args.size(); ++i) {
            size_t equals = args[i].find('=');
            std::string name = args[i].substr(0, equals);
            std::string value = equals == std::string::npos ? std::string() : args[i].substr(equals + 1);
            long number = DynString(value.c_str()).ToInt();
            if (equals == std::string::npos) {
                err_ << "Expected NAME=VALUE: " << args[i] << "\n";
                return 2;
            } else if (name == "ErrorPath") {
                errorPath = value;
            } else if (name == "Language") {
                language = value;
            } else if (name == "PollSecs" && number >= 1 && number <= 2419200) {
                pollSecs = static_cast<int>(number);
            } else if (name == "MaxInSpoolers" && number >= 0 && number <= 10000 && !value.empty()) {
                maxInSpoolers = static_cast<int>(number);
            } else {
                err_ << "Unknown general setting or value out of range: " << args[i] << "\n";
                return 1;
            }
        }
        if (!registry.OpenKey(kKey, true)) {
            err_ << "Cannot open the general settings\n";
            return 1;
        }
        registry.WriteString("ErrorPath", errorPath);
        registry.WriteInteger("PollSecs", pollSecs);
        registry.WriteInteger("MaxInSpoolers", maxInSpoolers);
        registry.WriteString("Language", language);
        return 0;
    } catch (const std::exception& e) {
        err_ << e.what() << "\n";
        return 1;
    }
}

int Tool::Run(const std::vector<std::string>& args, std::istream& in) {
    if (args.empty()) {
        err_ << kUsage;
        return 2;
    }
    const std::string& command = args[0];
    if (command == "fields") {
        for (const FieldInfo& field : AllSettingFields()) {
            out_ << field.name << " (" << FieldKindName(field.kind) << ")";
            if (field.defaultText) {
                out_ << " = " << field.defaultText;
            }
            out_ << "\n";
        }
        return 0;
    }
    if (command == "general") {
        return General(args);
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
    if (args.size() < 2 || (command == "set" && args.size() < 3)) {
        err_ << kUsage;
        return 2;
    }
    const std::string& name = args[1];
    if (command == "add") {
        auto* setting = new SettingsLLEntry();
        ApplyNewSettingDefaults(*setting, "Courier New");
        setting->SetField(SettingsLLEntry::Name, name.c_str());
        settings_.Append(setting);
        if (!Assign(*setting, args, 2) || !Check(*setting)) {
            return 1;
        }
        return Save() ? 0 : 1;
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
        if (!Assign(*setting, args, 2) || !Check(*setting)) {
            return 1;
        }
        return Save() ? 0 : 1;
    }
    if (command == "remove") {
        settings_.Remove(setting, true);
        return Save() ? 0 : 1;
    }
    err_ << "Unknown command: " << command << "\n\n" << kUsage;
    return 2;
}

}  // namespace

int RunSettingsTool(const std::vector<std::string>& args, const std::string& programFolder, std::istream& in,
                    std::ostream& out, std::ostream& err) {
    std::vector<std::string> rest = args;
    std::string folder = programFolder;
    if (!rest.empty() && (rest[0] == "--help" || rest[0] == "-h" || rest[0] == "help")) {
        out << kUsage;
        return 0;
    }
    if (rest.size() >= 2 && rest[0] == "--folder") {
        folder = rest[1];
        if (!folder.empty() && folder.back() != '/') {
            folder += '/';
        }
        rest.erase(rest.begin(), rest.begin() + 2);
    }
    Tool tool(folder, out, err);
    return tool.Run(rest, in);
}
