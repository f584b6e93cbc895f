// The server's command line, the choice of the program folder, the field catalogue's help and the
// once-per-change report of unusable collection folders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "app/field_help.h"
#include "app/folder_report.h"
#include "app/program_folder.h"
#include "app/server_options.h"
#include "core/version.h"
#include "platform/single_instance.h"
#include "settings/setting_fields.h"
#include "support/qt_application.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

// Each case fills some of the three sources and expects the first non-empty one to win: option,
// then environment, then build, then the executable's folder. The later rows check that relative
// paths, dot segments and a leading ~ become absolute paths with a closing slash.
TEST(ProgramFolderTest, OptionThenEnvironmentThenBuildThenExecutable) {
    const std::string cwd = fs::current_path().string();
    const char* savedHome = std::getenv("HOME");
    // Copied at once, because the setenv below may invalidate the pointer that getenv returned.
    const std::string oldHome = savedHome ? savedHome : "";
    // A made-up home gives the ~ rows a fixed result: "~/k" must become "/home/tester/k/".
    const std::string home = "/home/tester";
    ::setenv("HOME", home.c_str(), 1);
    struct Case {
        const char* option;
        const char* environment;
        const char* build;
        std::string path;
        // False only in the row where all three sources are empty and the executable's folder is
        // used.
        bool chosen;
        std::string source;
    } cases[] = {
        {"/a/b", "/c", "/d", "/a/b/", true, "--program-folder"},
        {"", "/c/", "/d", "/c/", true, "KELVANE_PROGRAM_FOLDER"},
        {"", nullptr, "/var/lib/kelvane", "/var/lib/kelvane/", true, "installation default"},
        {"", "", "", "/opt/kelvane/", false, "executable"},
        {"rel/x", nullptr, "", cwd + "/rel/x/", true, "--program-folder"},
        {"/a/./b/../c", nullptr, "", "/a/c/", true, "--program-folder"},
        {"~/.local/share/kelvane", nullptr, "", home + "/.local/share/kelvane/", true, "--program-folder"},
        {"", "~/k", "", home + "/k/", true, "KELVANE_PROGRAM_FOLDER"},
    };
    for (const Case& c : cases) {
        ProgramFolder folder = ChooseProgramFolder(c.option, c.environment, c.build, "/opt/kelvane/");
        EXPECT_EQ(folder.path, c.path) << c.option;
        EXPECT_EQ(folder.chosen, c.chosen) << c.option;
        EXPECT_EQ(folder.source, c.source) << c.option;
    }
    // Asks the pointer rather than the copy, so a HOME that was set but empty is put back as empty
    // and one that was absent is removed. The environment belongs to the whole process, so later
    // tests would see the change.
    if (savedHome) {
        ::setenv("HOME", oldHome.c_str(), 1);
    } else {
        ::unsetenv("HOME");
    }
}

TEST(ProgramFolderTest, ChosenFolderHoldsTheServersSocket) {
    // A folder that was chosen holds the socket itself. When the executable's folder is only the
    // fallback, as in the second check, the name comes from SingleInstance instead.
    EXPECT_EQ(ChooseProgramFolder("/var/lib/kelvane", nullptr, "", "/usr/bin/").ServerName(),
              "/var/lib/kelvane/kelvane.socket");
    EXPECT_EQ(ChooseProgramFolder("", nullptr, "", "/opt/kelvane/").ServerName(),
              SingleInstance::DefaultServerName("/opt/kelvane/").toStdString());
}

TEST(ServerOptionsTest, ParsesWithoutStartingAnything) {
    using Action = ServerOptions::Action;
    struct Case {
        std::vector<std::string> args;
        Action action;
        // The folder is kept even when the action is not Run: "--program-folder /x --version"
        // gives Version together with "/x".
        std::string folder;
        std::string error;
    } cases[] = {
        {{}, Action::Run, "", ""},
        {{"--help"}, Action::Help, "", ""},
        {{"-h"}, Action::Help, "", ""},
        {{"--version"}, Action::Version, "", ""},
        {{"--program-folder", "/x", "--version"}, Action::Version, "/x", ""},
        {{"--program-folder", "/x"}, Action::Run, "/x", ""},
        {{"--program-folder=/y"}, Action::Run, "/y", ""},
        {{"--program-folder"}, Action::UsageError, "", "--program-folder needs a folder"},
        {{"--program-folder="}, Action::UsageError, "", "--program-folder needs a folder"},
        {{"--frob"}, Action::UsageError, "", "unknown option: --frob"},
        {{"settings.dat"}, Action::UsageError, "", "unexpected argument: settings.dat"},
    };
    for (const Case& c : cases) {
        ServerOptions options = ServerOptions::Parse(c.args);
        // An empty argument list has no first element to name the case by, so it gets a label of
        // its own.
        std::string label = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(options.action, c.action) << label;
        EXPECT_EQ(options.programFolder, c.folder) << label;
        EXPECT_EQ(options.error, c.error) << label;
    }
    EXPECT_NE(std::string(ServerOptions::Usage()).find("--program-folder DIR"), std::string::npos);
}

TEST(ServerOptionsTest, VersionTextNamesTheBuild) {
    std::string text = VersionText("kelvane");
    // rfind with start position 0 can match only at the very beginning, so this is a prefix test:
    // the first line must be exactly the name and version, ended by the newline.
    EXPECT_EQ(text.rfind(std::string("kelvane (Kelvane Pro) ") + KELVANE_VERSION + "\n", 0), 0u) << text;
    EXPECT_NE(text.find(KELVANE_SOURCE_REVISION), std::string::npos);
    EXPECT_NE(text.find(KELVANE_BUILD_TYPE), std::string::npos);
}

TEST(FieldHelpTest, EveryFieldHasAGroupAndAMeaning) {
    const auto& groups = FieldGroups();
    std::set<std::string> used;
    for (const FieldInfo& field : AllSettingFields()) {
        FieldHelp help = HelpForField(field.name);
        EXPECT_FALSE(help.meaning.empty()) << field.name;
        // A field may only name a group from FieldGroups(); together with the size comparison
        // after the loop this also shows that no listed group is left without a field.
        EXPECT_NE(std::find(groups.begin(), groups.end(), help.group), groups.end()) << field.name;
        used.insert(help.group);
    }
    EXPECT_EQ(used.size(), groups.size());
    // Samples in which the name's prefix does not always give the group: HTMLMinLen belongs to
    // HTML, but HTMLBeforePlainText to E-mail.
    struct Case {
        const char* field;
        const char* group;
    } cases[] = {{"Path", "General"},      {"IsSFF", "TIFF"},      {"RTFTopMargin", "RTF"},
                 {"TxtFontName", "TXT"},   {"HTMLMinLen", "HTML"}, {"EmlMoveDir", "E-mail"},
                 {"AttMoveDir", "E-mail"}, {"DOCMoveDir", "DOC"},  {"HTMLBeforePlainText", "E-mail"}};
    for (const Case& c : cases) {
        EXPECT_EQ(HelpForField(c.field).group, c.group) << c.field;
    }
}

TEST(FolderReportTest, ReportsOnceWhenAFolderBecomesUnusableAndOnceWhenItIsBack) {
    const TempDir dir("kelvane-report");
    // Only the path is formed here; nothing exists at it until create_directory below, so the
    // first check meets a missing folder.
    const std::string in = dir.File("in");

    SettingsLL settings;
    auto* setting = new SettingsLLEntry();
    ApplyNewSettingDefaults(*setting, "Courier New");
    setting->SetField(SettingsLLEntry::Name, "Office");
    setting->SetField(SettingsLLEntry::Path, in.c_str());
    settings.Append(setting);

    std::vector<std::string> lines;
    FolderReport report(ServiceAccount::Current(),
                        [&lines](const std::string& line) { lines.push_back(line); });
    // Each state is checked twice: the first call adds a line and the second must stay silent, so
    // the count after both shows that only changes are reported.
    report.Check(settings);
    report.Check(settings);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "setting Office: collection folder " + in + " does not exist");

    fs::create_directory(in);
    report.Check(settings);
    report.Check(settings);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "setting Office: collection folder " + in + " is usable again");

    // The empty folder gives way to a file of the same name, so the path exists again but with a
    // different problem. The temporary stream closes at the end of its statement, before the next
    // check.
    fs::remove(in);
    std::ofstream(in) << "not a folder";
    report.Check(settings);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "setting Office: collection folder " + in + " is not a folder");
}

TEST(FolderAccessTest, WritableIsJudgedForTheServiceAccount) {
    const TempDir dir("kelvane-access");
    const std::string& pattern = dir.Path();
    // Sets the mode to exactly 0755, whatever the folder had before: the owner may write, group
    // and others may only read and enter.
    fs::permissions(pattern, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    ServiceAccount me = ServiceAccount::Current();
    EXPECT_EQ(FolderProblem(pattern, me), "");
    // Adding 4242 to the test's own ids, for instance 1000 to 5242, gives an account that is
    // neither the owner nor in the folder's group, so the permissions for others decide.
    ServiceAccount other{::geteuid() + 4242, {static_cast<gid_t>(::getegid() + 4242)}, "other"};
    EXPECT_EQ(FolderProblem(pattern, other), "is not writable for user other");
    other.groups.push_back(::getegid());  // a member of the folder's group, which may not write either
    EXPECT_EQ(FolderProblem(pattern, other), "is not writable for user other");
    // The mode goes from 0755 to 0775. The account joined the folder's group just above, so the
    // same question now gets an empty answer, which means no problem.
    fs::permissions(pattern, fs::perms::group_write, fs::perm_options::add);
    EXPECT_EQ(FolderProblem(pattern, other), "");
    EXPECT_EQ(FolderProblem(pattern + "/missing", me), "does not exist");
}
