// LocaleInfo: decides the user-interface language, finds the language file <folder>/kelvane_<L>.ini and
// the help file beside the program (or in the installation's shared folder), and answers Translate(section,
// key, default) lookups from it. Without a language file every lookup answers its default.
#pragma once

#include <string>

#include "core/indexed_ini_data.h"

class LocaleInfo {
  public:
    // programFolder: the folder holding the language and help files; empty means the running
    // executable's folder, and the executable's name then names the files.
    explicit LocaleInfo(const char* language = nullptr, const std::string& programFolder = {});
    virtual ~LocaleInfo();
    LocaleInfo(const LocaleInfo&) = delete;
    LocaleInfo& operator=(const LocaleInfo&) = delete;

    // Empty or nullptr language: the language of the user's locale. Returns whether a file was loaded.
    virtual bool SetLanguage(const char* language);
    // The translation, or defaultText when no file is loaded or it lacks the key. Section and key are
    // compared without regard to case. The result stays valid while the language stays loaded.
    const char* Translate(const char* section, const char* key, const char* defaultText);
    const char* HelpFile() const { return helpFile_.c_str(); }
    const char* ProgramFolder() const { return programFolder_.c_str(); }  // ends with "/"
    const char* LanguageFile() const { return languageFile_.c_str(); }    // empty when none loaded
    bool Loaded() const { return loaded_; }

    // English name of the language of the user's locale (LC_ALL, LC_MESSAGES, then LANG).
    static std::string SystemLanguageName();

  private:
    IndexedIniData translations_;
    std::string languageFile_;
    std::string helpFile_;
    std::string programFolder_;
    std::string baseName_;  // executable name without extension
    bool loaded_ = false;
};
