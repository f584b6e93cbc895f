// Localisation: language files in a temporary program folder, help file choice and the locale's language.
#include "core/locale_info.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "core/language_names.h"
#include "core/program_files.h"
#include "support/temp_dir.h"

namespace {

// Sets or unsets one environment variable for the lifetime of the object.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value must be read before the change and copied, since setenv and unsetenv can
        // invalidate the pointer getenv returned.
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        // Null unsets the variable, while "" sets it to an empty value. The language tests need
        // both states.
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        // A variable that was unset before is unset again, not left as an empty string.
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    // The pointer is kept without a copy, so the name must outlive the object; the tests pass
    // literals.
    const char* name_;
    // Holds no value when the variable was unset, which keeps that apart from a variable set to
    // "".
    std::optional<std::string> old_;
};

TEST(LocaleInfoTest, TranslatesFromTheLanguageFile) {
    TempDir dir;
    // The file name is built from the language name between "kelvane_" and ".ini".
    dir.Write("kelvane_German.ini", "[frmMain]\r\nbtnPause=Anhalten\r\nbtnResume=Weiter\r\n");
    LocaleInfo locale("German", dir.Path());
    EXPECT_TRUE(locale.Loaded());
    EXPECT_EQ(std::string(locale.LanguageFile()), dir.File("kelvane_German.ini"));
    // The program folder is stored with a closing slash, whether or not the caller gave one.
    EXPECT_EQ(std::string(locale.ProgramFolder()), dir.Path() + "/");
    EXPECT_STREQ(locale.Translate("frmMain", "btnPause", "Pause"), "Anhalten");
    EXPECT_STREQ(locale.Translate("FRMMAIN", "BTNRESUME", "Resume"), "Weiter");  // CR LF was normalised
    // A missing key and a missing section both answer the caller's default text.
    EXPECT_STREQ(locale.Translate("frmMain", "btnClose", "Close"), "Close");
    EXPECT_STREQ(locale.Translate("frmSettings", "btnPause", "Pause"), "Pause");
}

TEST(LocaleInfoTest, UpperCaseFileMatchesMixedCaseLookups) {
    TempDir dir;
    dir.Write("kelvane_German.ini", "[FRMMAIN]\nBTNPAUSE=Anhalten\n");
    // The folder already ends in a slash here, and a second one must not be added.
    LocaleInfo locale("German", dir.Path() + "/");
    EXPECT_EQ(std::string(locale.ProgramFolder()), dir.Path() + "/");
    EXPECT_STREQ(locale.Translate("frmMain", "btnPause", "Pause"), "Anhalten");
}

TEST(LocaleInfoTest, WithoutALanguageFileEveryLookupAnswersItsDefault) {
    TempDir dir;
    dir.Write("kelvane_German.ini", "[frmMain]\nbtnPause=Anhalten\n");
    LocaleInfo locale("German", dir.Path());
    ASSERT_TRUE(locale.Loaded());

    // A language without a file: what was parsed before is no longer consulted.
    EXPECT_FALSE(locale.SetLanguage("French"));
    EXPECT_FALSE(locale.Loaded());
    EXPECT_STREQ(locale.LanguageFile(), "");
    EXPECT_STREQ(locale.Translate("frmMain", "btnPause", "Pause"), "Pause");

    // A name that would lead out of the program folder is not used.
    dir.Write("kelvane_x.ini", "[frmMain]\nbtnPause=Wrong\n");
    std::filesystem::create_directory(dir.File("kelvane_sub"));
    EXPECT_FALSE(locale.SetLanguage("sub/../../kelvane_x"));
    EXPECT_STREQ(locale.Translate("frmMain", "btnPause", "Pause"), "Pause");
}

TEST(LocaleInfoTest, HelpFileForTheLanguageOrTheGeneralOne) {
    TempDir dir;
    LocaleInfo locale("German", dir.Path());
    // With no page for the language, the general page is named even though this test has not
    // created it.
    EXPECT_EQ(std::string(locale.HelpFile()), dir.File("kelvane.html"));
    dir.Write("kelvane_German.html", "<p>Hilfe</p>");
    // The language is set again so that the help page is chosen with the new file in place.
    locale.SetLanguage("German");
    EXPECT_EQ(std::string(locale.HelpFile()), dir.File("kelvane_German.html"));
    // Finding a help page does not count as loading a language; that takes the .ini file.
    EXPECT_FALSE(locale.Loaded());
}

// Language files and help pages shipped with an installation sit in its shared folder; a copy in the
// program folder wins over it.
TEST(LocaleInfoTest, SharedFolderHoldsWhatTheProgramFolderLacks) {
    TempDir program, shared;
    // The variable must be set before the LocaleInfo is built, because the constructor already
    // looks for the language files.
    ScopedEnv share("KELVANE_SHARE_FOLDER", shared.Path().c_str());
    shared.Write("kelvane_German.ini", "[frmMain]\nbtnPause=Anhalten\n");
    shared.Write("kelvane_German.html", "<p>Hilfe</p>");
    shared.Write("kelvane.html", "<p>Help</p>");

    LocaleInfo locale("German", program.Path());
    EXPECT_TRUE(locale.Loaded());
    EXPECT_EQ(std::string(locale.LanguageFile()), shared.File("kelvane_German.ini"));
    EXPECT_EQ(std::string(locale.HelpFile()), shared.File("kelvane_German.html"));
    EXPECT_STREQ(locale.Translate("frmMain", "btnPause", "Pause"), "Anhalten");

    EXPECT_FALSE(locale.SetLanguage("French"));
    // French has no page in either folder, so the general page of the shared folder is used.
    EXPECT_EQ(std::string(locale.HelpFile()), shared.File("kelvane.html"));

    program.Write("kelvane_German.ini", "[frmMain]\nbtnPause=Halt\n");
    // Setting the language again repeats the search, and the program folder's new copy now wins
    // over the shared one, which still exists.
    EXPECT_TRUE(locale.SetLanguage("German"));
    EXPECT_EQ(std::string(locale.LanguageFile()), program.File("kelvane_German.ini"));
    EXPECT_STREQ(locale.Translate("frmMain", "btnPause", "Pause"), "Halt");
    EXPECT_EQ(FindProgramFile(program.Path(), "../kelvane_German.ini"), "");
    // A file found in neither folder gives an empty path.
    EXPECT_EQ(FindProgramFile(program.Path(), "missing.ini"), "");
}

TEST(LocaleInfoTest, NoLanguageMeansTheLocalesLanguage) {
    TempDir dir;
    dir.Write("kelvane_German.ini", "[frmMain]\nbtnPause=Anhalten\n");
    // LC_ALL is fixed so that the result does not depend on the machine's own locale.
    ScopedEnv all("LC_ALL", "de_DE.UTF-8");
    LocaleInfo locale(nullptr, dir.Path());
    EXPECT_TRUE(locale.Loaded());
    EXPECT_STREQ(locale.Translate("frmMain", "btnPause", "Pause"), "Anhalten");
    // An empty name is treated like null: the locale's language is used.
    EXPECT_TRUE(locale.SetLanguage(""));
}

TEST(LocaleInfoTest, SystemLanguageNameReadsTheVariablesInOrder) {
    // LC_ALL comes before LC_MESSAGES, and that before LANG. A variable set to an empty string is
    // passed over like an unset one, so the third row reaches it_IT. With nothing set, the answer
    // is English.
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        const char* language;
    } cases[] = {
        {"fr_FR.UTF-8", "de_DE.UTF-8", "it_IT", "French"},
        {nullptr, "de_DE.UTF-8", "it_IT", "German"},
        {"", "", "it_IT", "Italian"},
        {nullptr, nullptr, "C", "English"},
        {nullptr, nullptr, nullptr, "English"},
    };
    for (const Case& c : cases) {
        // All three variables are set or unset for each row and restored at the end of the loop
        // body, so neither the environment nor an earlier row leaks in.
        ScopedEnv all("LC_ALL", c.all);
        ScopedEnv messages("LC_MESSAGES", c.messages);
        ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(LocaleInfo::SystemLanguageName(), c.language) << (c.lang ? c.lang : "(unset)");
    }
}

TEST(LocaleInfoTest, EnglishLanguageNames) {
    // Only the part before "_", "." or "@" counts, in either case, so "NL_nl" is Dutch. C, POSIX,
    // empty, null and unknown codes such as "xx" all give English.
    struct Case {
        const char* locale;
        const char* language;
    } cases[] = {{"de_DE.UTF-8", "German"}, {"fr", "French"},       {"pt_BR.ISO-8859-1", "Portuguese"},
                 {"sr@latin", "Serbian"},   {"NL_nl", "Dutch"},     {"C", "English"},
                 {"POSIX", "English"},      {"C.UTF-8", "English"}, {"", "English"},
                 {"xx_YY", "English"},      {nullptr, "English"}};
    for (const Case& c : cases) {
        EXPECT_EQ(EnglishLanguageName(c.locale), c.language) << (c.locale ? c.locale : "(null)");
    }
}

TEST(LocaleInfoTest, EmptyProgramFolderIsTheExecutablesFolder) {
    char exe[4096];
    // readlink adds no terminator, so the string below is built from the returned length.
    ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(length, 0);
    std::string path(exe, length);
    // The + 1 keeps the slash, matching the form in which LocaleInfo stores the folder.
    std::string folder = path.substr(0, path.rfind('/') + 1);
    std::string name = path.substr(folder.size());

    LocaleInfo locale("Klingon");
    EXPECT_EQ(std::string(locale.ProgramFolder()), folder);
    // Without a given folder, the general help page takes the name of the running executable
    // instead of "kelvane".
    EXPECT_EQ(std::string(locale.HelpFile()), folder + name + ".html");
    EXPECT_FALSE(locale.Loaded());
}

}  // namespace
