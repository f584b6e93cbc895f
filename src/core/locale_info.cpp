// LocaleInfo: the program folder and the executable's base name are fixed at construction; SetLanguage
// only rebuilds the file paths and the translations.
#include "core/locale_info.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/dyn_string.h"
#include "core/language_names.h"
#include "core/program_files.h"

namespace {

constexpr const char* kProgramName = "kelvane";

std::string ExecutablePath() {
    std::string buffer(4096, '\0');
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) {
        return {};
    }
    // readlink writes no terminating NUL; the returned length alone marks where the path ends.
    buffer.resize(static_cast<size_t>(length));
    return buffer;
}

}  // namespace

LocaleInfo::LocaleInfo(const char* language, const std::string& programFolder) {
    if (programFolder.empty()) {
        std::string exe = ExecutablePath();
        size_t slash = exe.rfind('/');
        // "/opt/app/tool.bin" gives the folder "/opt/app/" and, once the extension is cut, the
        // base name "tool". If the link cannot be read, the folder is "./" and the base name falls
        // back to kProgramName.
        programFolder_ = slash == std::string::npos ? "./" : exe.substr(0, slash + 1);
        baseName_ = slash == std::string::npos ? exe : exe.substr(slash + 1);
        size_t dot = baseName_.rfind('.');
        // A dot in first place is part of the name, not the start of an extension; cutting there
        // would leave nothing.
        if (dot != std::string::npos && dot > 0) {
            baseName_.resize(dot);
        }
        if (baseName_.empty()) {
            baseName_ = kProgramName;
        }
    } else {
        programFolder_ = programFolder;
        if (programFolder_.back() != '/') {
            programFolder_ += '/';
        }
        baseName_ = kProgramName;
    }
    SetLanguage(language);
}

LocaleInfo::~LocaleInfo() = default;

std::string LocaleInfo::SystemLanguageName() {
    // The first variable that is set and not empty decides, in POSIX order of precedence: LC_ALL=C
    // gives English even when LANG is de_DE.UTF-8.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return EnglishLanguageName(value);
        }
    }
    return EnglishLanguageName(nullptr);
}

bool LocaleInfo::SetLanguage(const char* language) {
    languageFile_.clear();
    helpFile_.clear();
    // A failed switch does not fall back to the previous language: its parsed texts may remain in
    // translations_, but with this flag down Translate hands out only defaults.
    loaded_ = false;

    std::string name = language != nullptr && *language != '\0' ? language : SystemLanguageName();
    // The name comes from configuration and becomes part of a file name: it must not lead elsewhere.
    bool usable = name.find('/') == std::string::npos;

    // Each file is looked up in the program folder, then in the installation's shared folder.
    std::string help = usable ? FindProgramFile(programFolder_, baseName_ + "_" + name + ".html") : "";
    if (help.empty()) {
        help = FindProgramFile(programFolder_, baseName_ + ".html");
    }
    // The help path is never left empty, even if neither file was found, so it may name a file
    // that does not exist. It is set before the early returns and is therefore valid even when
    // this method returns false.
    helpFile_ = help.empty() ? programFolder_ + baseName_ + ".html" : help;
    if (!usable) {
        return false;
    }

    std::string path = FindProgramFile(programFolder_, baseName_ + "_" + name + ".ini");
    DynString content(nullptr, 64);
    // Only 1 means the whole file was read; -1 or any other count leaves the language unloaded.
    if (path.empty() || content.LoadFromFile(path.c_str()) != 1) {
        return false;
    }
    // Has to come before Parse, which ends a value only at LF: from a CR LF file each value would
    // otherwise keep a trailing CR.
    content.NormaliseLineEnds();
    translations_.Parse(content.Text());
    languageFile_ = path;
    loaded_ = true;
    return true;
}

// The result is either the caller's own defaultText or a pointer into translations_, which lasts
// only until SetLanguage next loads a file.
const char* LocaleInfo::Translate(const char* section, const char* key, const char* defaultText) {
    if (!loaded_) {
        return defaultText;
    }
    const char* value = translations_.Lookup(section, key);
    return value != nullptr ? value : defaultText;
}
