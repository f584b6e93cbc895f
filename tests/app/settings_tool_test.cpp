/*
 * Drives RunSettingsTool inside the test process, with string streams in place of standard input,
 * output and error, and compares exit codes and text. Within a test, one command affects the next
 * through the files it leaves in the temporary folder, so the order of the Run calls matters. Each
 * Run empties both output streams first, so an assertion sees the latest command alone. Where a
 * test is about file permissions and the tests run as root, the tool runs in a forked child that
 * has given up root, since root is not held back by permission bits.
 */
#include "app/settings_tool.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/version.h"
#include "queue/job_history.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

class SettingsToolTest : public ::testing::Test {
  protected:
    // File names are appended to folder_ directly, as in folder_ + "davodavovi.dat", so it has to
    // end in a slash.
    void SetUp() override { folder_ = dir_.Slashed(); }

    // Returns the tool's exit code. `args` is what follows the program name, and `input` is the
    // whole of standard input, which `import -` reads. A caller that still needs the output after
    // another Run has to copy out_.str() first, as the export test does.
    int Run(const std::vector<std::string>& args, const std::string& input = {}) {
        std::istringstream in(input);
        out_.str({});
        err_.str({});
        return RunSettingsTool(args, folder_, in, out_, err_);
    }

    // Runs the tool in a child process as the account nobody (only root can), returning its exit code and
    // its standard error in `message`.
    int RunAsNobody(const std::vector<std::string>& args, const std::string& input, std::string& message) {
        // After the fork the child writes to its own copy of err_, which the parent cannot see, so
        // the text has to come back through a pipe.
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) {
            return -1;
        }
        pid_t child = ::fork();
        if (child < 0) {
            return -1;
        }
        // The child must leave through _exit. Returning would let it carry on with the rest of the
        // test as a second test process, and an ordinary exit would run cleanup that belongs to
        // the parent.
        if (child == 0) {
            ::close(pipeFds[0]);
            // The group goes first: once the user id is no longer root's, the process may not
            // change its group. Code 99 keeps a failure here apart from the tool's own codes.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
                ::_exit(99);
            }
            // Run fills the child's copies of out_ and err_. The parent's streams still hold the
            // output of its own last Run, so callers check `message` instead.
            int result = Run(args, input);
            std::string text = err_.str();
            ssize_t written = ::write(pipeFds[1], text.data(), text.size());
            ::_exit(written < 0 ? 98 : result);
        }
        ::close(pipeFds[1]);
        // The parent's write end is closed by now. It has to be, because read reports the end of
        // the data only when no process holds that end open, and the loop below would otherwise
        // wait forever.
        char buffer[4096];
        ssize_t length;
        // The pipe is drained before waitpid, since a child blocked on a full pipe would never
        // exit. Text is appended to `message`, so a caller that uses the same string twice must
        // clear it in between.
        while ((length = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) {
            message.append(buffer, static_cast<size_t>(length));
        }
        ::close(pipeFds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child ended by a signal gives -1, as do a failed pipe or fork, and no test expects
        // that code.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    TempDir dir_{"kelvane-tool"};
    std::string folder_;
    std::ostringstream out_, err_;
};

// Follows one setting from its creation to its removal, with a second one added to show that list
// keeps the order of adding and that remove takes out only the named setting.
TEST_F(SettingsToolTest, AddShowSetListRemove) {
    EXPECT_EQ(Run({"add", "Office", "Path=/srv/in", "PngMoveDir=/srv/done", "WriteLogEntry=1"}), 0)
        << err_.str();
    // No data file exists before the first add, so that command has to create it.
    EXPECT_TRUE(fs::exists(folder_ + "davodavovi.dat"));
    EXPECT_EQ(Run({"show", "Office"}), 0);
    std::string shown = out_.str();
    // The first four lines were given to add. The last three were not, so they show that a new
    // setting starts with default values and that show prints those too.
    for (const char* line : {"Name=Office\n", "Path=/srv/in\n", "PngMoveDir=/srv/done\n", "WriteLogEntry=1\n",
                             "TifExtn=*.tif\n", "HTMLExtn=*.htm?\n", "JpgPrinter=default\n"}) {
        EXPECT_NE(shown.find(line), std::string::npos) << line;
    }
    std::istringstream lines(shown);
    int fieldLines = 0;
    for (std::string line; std::getline(lines, line);) {
        // rfind with position 0 looks only at the start of the line. "# TIFF" gives 0, so the
        // comparison adds 0; "Name=Office" gives npos and adds 1.
        fieldLines += line.rfind('#', 0) != 0;
    }
    // An exact count of the field lines: a field added to or dropped from what show prints changes
    // it, and so would a blank line between groups.
    EXPECT_EQ(fieldLines, 148);
    // Grouped: the setting's general fields first, then one group per file type.
    EXPECT_EQ(shown.rfind("# General\nName=Office\n", 0), 0u) << shown;
    EXPECT_LT(shown.find("# TIFF\n"), shown.find("# RTF\n"));
    EXPECT_LT(shown.find("# DOC\n"), shown.find("# E-mail\n"));
    EXPECT_GT(shown.find("TifPrinter="), shown.find("# TIFF\n"));

    EXPECT_EQ(Run({"set", "Office", "TifPrinter=NONE"}), 0);
    EXPECT_EQ(Run({"add", "Second"}), 0);
    EXPECT_EQ(Run({"list"}), 0);
    EXPECT_EQ(out_.str(), "Office\nSecond\n");
    EXPECT_EQ(Run({"remove", "Office"}), 0);
    EXPECT_EQ(Run({"list"}), 0);
    EXPECT_EQ(out_.str(), "Second\n");
    // Asking for a setting that has been removed is an error, not an empty answer.
    EXPECT_EQ(Run({"show", "Office"}), 1);
}

TEST_F(SettingsToolTest, RefusesWhatTheDialogRefuses) {
    ASSERT_EQ(Run({"add", "Office", "Path=/srv/in"}), 0);
    // Each row is refused, so the rows do not build on each other. Two of them show how folders
    // are compared: with Path=/srv/in, both /SRV/IN and /srv/in/ count as the same folder, so
    // neither letter case nor a closing slash gets round the rule.
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"add", ""}, "Name must be filled in!"},
        {{"add", "Office"}, "Name must be unique!"},
        {{"set", "Office", "EmlUseSpecificDir=1", "EmlSpecificDir=/SRV/IN"},
         "Collection folder and email source must be different!"},
        {{"set", "Office", "UseJobs=1", "EMail=1"}, "UseJobs and EMail cannot both be set"},
        {{"set", "Office", "NoSuchField=1"}, "unknown field NoSuchField"},
        {{"set", "Office", "BmpWidth=5"}, "number out of range"},
        {{"set", "Office", "TifSkipPages=some"}, "expected none, odd, even or short"},
        {{"set", "Office", "PngMoveDir=/srv/in/"},
         "The destination folder of PNG files must not be the collection folder"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.args), 1) << c.message;
        EXPECT_NE(err_.str().find(c.message), std::string::npos) << err_.str();
    }
    EXPECT_EQ(Run({"list"}), 0);
    EXPECT_EQ(out_.str(), "Office\n");  // nothing refused reached the file
    EXPECT_EQ(Run({"show", "Office"}), 0);
    // The refused "UseJobs=1 EMail=1" must leave no trace of its first assignment: a set command
    // is saved as a whole or not at all.
    EXPECT_NE(out_.str().find("UseJobs=0\n"), std::string::npos);
}

TEST_F(SettingsToolTest, ExportAndImportRoundTrip) {
    ASSERT_EQ(Run({"add", "A", "Path=/a", "JpgPrintMode=5"}), 0);
    ASSERT_EQ(Run({"add", "B", "Path=/b"}), 0);
    ASSERT_EQ(Run({"export"}), 0);
    std::string exported = out_.str();

    // With the data file gone, the import has to rebuild both settings from the text alone. The
    // comparison of the two exports then covers every field and the order of the settings.
    fs::remove(folder_ + "davodavovi.dat");
    EXPECT_EQ(Run({"import", "-"}, exported), 0) << err_.str();
    EXPECT_EQ(Run({"export"}), 0);
    EXPECT_EQ(out_.str(), exported);

    // An import merges. A exists and is changed in place, C is new and goes to the end, and B
    // stays although the text does not mention it.
    EXPECT_EQ(Run({"import", "-"}, "[A]\nPath=/changed\n[C]\nPath=/c\n"), 0);
    EXPECT_EQ(Run({"list"}), 0);
    EXPECT_EQ(out_.str(), "A\nB\nC\n");
    // A value out of range is refused in an import just as it is in set; BmpWidth starts at 10.
    EXPECT_EQ(Run({"import", "-"}, "[A]\nBmpWidth=1\n"), 1);

    // A renamed section in a file, even with the Name= line of an older export, adds a setting of that
    // name with the same fields.
    std::string renamed = exported;
    // Only the three characters "[A]" are replaced, so the text now holds the sections Office and
    // B. The section name has to win over the Name=A line below it.
    renamed.replace(renamed.find("[A]"), 3, "[Office]\nName=A");
    // The temporary stream is destroyed at the end of this statement, which writes out and closes
    // the file before the import opens it.
    std::ofstream(folder_ + "export.txt") << renamed;
    EXPECT_EQ(Run({"import", folder_ + "export.txt"}), 0) << err_.str();
    // The count covers each section read: Office, which is new, and B, which was there already.
    // The summary goes to standard error.
    EXPECT_NE(err_.str().find("2 settings imported from " + folder_ + "export.txt"), std::string::npos);
    EXPECT_EQ(Run({"list"}), 0);
    EXPECT_EQ(out_.str(), "A\nB\nC\nOffice\n");
    EXPECT_EQ(Run({"show", "Office"}), 0);
    // Path=/a comes from the saved export. A itself has had /changed since the earlier import, so
    // these fields cannot have been copied from the current A.
    for (const char* line : {"Name=Office\n", "Path=/a\n", "JpgPrintMode=5\n"}) {
        EXPECT_NE(out_.str().find(line), std::string::npos) << line << out_.str();
    }
}

TEST_F(SettingsToolTest, GeneralSettingsAreWrittenTogether) {
    EXPECT_EQ(Run({"general", "PollSecs=5"}), 0) << err_.str();
    EXPECT_EQ(Run({"general"}), 0);
    // The whole text is compared, so the order of the lines counts as well. Only PollSecs was set;
    // the other values are defaults.
    EXPECT_EQ(out_.str(),
              "ErrorPath=\nPollSecs=5\nMaxInSpoolers=0\nLanguage=\nHistoryDays=90\nWebPort=8631\n"
              "WebAddresses=127.0.0.1\n");
    EXPECT_EQ(Run({"general", "PollSecs=0"}), 1);
    // The rows run in order on the same folder, and accepted values pile up while refused ones
    // must change nothing. Port 0 is allowed and 65536 is one above the highest port number;
    // HistoryDays has to be above 0, and the address list may not be empty.
    struct Case {
        const char* assignment;
        int code;
    } cases[] = {{"WebPort=0", 0},     {"WebPort=65536", 1}, {"HistoryDays=30", 0},
                 {"HistoryDays=0", 1}, {"WebAddresses=", 1}, {"WebAddresses=127.0.0.1,::1", 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Run({"general", c.assignment}), c.code) << c.assignment;
    }
    EXPECT_EQ(Run({"general"}), 0);
    // HistoryDays=30 has outlived the refused 0, and WebPort=0 the refused 65536.
    EXPECT_NE(out_.str().find("HistoryDays=30\nWebPort=0\nWebAddresses=127.0.0.1,::1\n"), std::string::npos)
        << out_.str();
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_NE(out_.str().find("kelvane-settings"), std::string::npos);
}

// What an administrator reads: the exit code and how the message begins. Every message on standard error
// starts with the program's name; a folder without a settings data file is an error for every command that
// reads one.
TEST_F(SettingsToolTest, CommandLinesExitCodesAndMessages) {
    // The folder exists but is empty, so the commands below fail for want of the data file and not
    // of the folder.
    const std::string wrong = folder_ + "wrong/";
    fs::create_directory(wrong);
    // In this table, 2 stands for wrong words or options on the command line, 1 for a refused
    // assignment, an unusable file or a queue request without a server, and 3 for status finding
    // no server. The commands share one folder, and as none of them may write, their order does
    // not matter.
    struct Case {
        std::vector<std::string> args;
        int code;
        // Compared as a prefix. Where it ends in a newline, nothing may follow on that line:
        // "unknown command: frobnicate" must come without a suggestion, while "lsit" gets one. The
        // rows with two bad assignments expect a line for each, so checking goes on after the
        // first mistake.
        std::string begins;  // on standard error; on standard output for a command that succeeds
    } cases[] = {
        {{"--version"}, 0, std::string("kelvane-settings (Kelvane Pro) ") + KELVANE_VERSION + "\n"},
        {{"--help"}, 0, "Usage: kelvane-settings [--program-folder DIR] COMMAND"},
        {{}, 2, "kelvane-settings: no command given\n"},
        {{"frobnicate"}, 2, "kelvane-settings: unknown command: frobnicate\n"},
        {{"lsit"}, 2, "kelvane-settings: unknown command: lsit; did you mean list?"},
        {{"--bogus", "list"}, 2, "kelvane-settings: unknown option: --bogus\n"},
        {{"--help", "me"}, 2, "kelvane-settings: --help: unexpected argument me"},
        {{"show"}, 2, "kelvane-settings: show needs a setting name"},
        {{"set", "Office"}, 2, "kelvane-settings: set needs FIELD=VALUE after the setting name"},
        {{"list", "extra"}, 2, "kelvane-settings: list: unexpected argument extra"},
        {{"list", "--long"}, 2, "kelvane-settings: list: unknown option --long"},
        {{"remove", "A", "B"}, 2, "kelvane-settings: remove: unexpected argument B"},
        {{"import"}, 2, "kelvane-settings: import needs FILE"},
        {{"import", "a", "b"}, 2, "kelvane-settings: import: unexpected argument b"},
        {{"--program-folder"}, 2, "kelvane-settings: --program-folder needs a folder"},
        {{"--program-folder", wrong, "list"}, 1, "kelvane-settings: no settings data file " + wrong},
        {{"--program-folder", wrong, "check"}, 1, "kelvane-settings: no settings data file"},
        {{"--program-folder", wrong, "export"}, 1, "kelvane-settings: no settings data file"},
        {{"--program-folder", wrong, "show", "Office"}, 1, "kelvane-settings: no settings data file"},
        {{"--program-folder", wrong, "set", "Office", "Path=/x"}, 1, "kelvane-settings: no settings data"},
        {{"--program-folder", wrong, "remove", "Office"}, 1, "kelvane-settings: no settings data file"},
        {{"import", folder_ + "missing.txt"}, 1, "kelvane-settings: import: cannot read " + folder_},
        {{"import", "-"}, 1, "kelvane-settings: import: standard input holds no [NAME] line"},
        {{"general", "PollSecs=0", "MaxInSpoolers=lots"},
         1,
         "kelvane-settings: general: PollSecs=0: expected a whole number of seconds from 1 to 2419200\n"
         "kelvane-settings: general: MaxInSpoolers=lots: expected a whole number from 0 to 10000 (0: no "
         "limit)\n"},
        {{"general", "PollSecs=5x"}, 1, "kelvane-settings: general: PollSecs=5x: expected a whole number"},
        {{"general", "Colour=red"},
         1,
         "kelvane-settings: general: Unknown general setting: Colour (ErrorPath"},
        {{"general", "PolSecs=5"},
         1,
         "kelvane-settings: general: Unknown general setting: PolSecs; did you "
         "mean PollSecs?"},
        {{"add", "Office", "BmpWidth=5", "TifColor=maybe"},
         1,
         "kelvane-settings: setting Office: BmpWidth=5: number out of range (10 to 2100)\n"
         "kelvane-settings: setting Office: TifColor=maybe: expected yes or no"},
        {{"add", "Office", "TifPrinterr=NONE"},
         1,
         "kelvane-settings: setting Office: unknown field TifPrinterr; did you mean TifPrinter?"},
        {{"add", "Office", "Colour=1"}, 1, "kelvane-settings: setting Office: unknown field Colour (kelvane"},
        {{"add", "Office", "Path"}, 1, "kelvane-settings: setting Office: expected FIELD=VALUE, not Path"},
        {{"queue", "frob"}, 2, "kelvane-settings: unknown queue command: frob"},
        {{"queue", "pause"}, 2, "kelvane-settings: queue pause needs a row id or all"},
        {{"queue"}, 1, "kelvane-settings: no server is running for the program folder " + folder_},
        {{"status"}, 3, "kelvane-settings: no server is running for the program folder " + folder_},
        {{"status", "--verbose"}, 2, "kelvane-settings: status: unknown argument: --verbose"},
        {{"stop-printing", "now"}, 2, "kelvane-settings: stop-printing: unexpected argument now"},
        {{"history", "--outcome", "lost"}, 2, "kelvane-settings: history: --outcome lost: expected printed"},
    };
    for (const Case& c : cases) {
        std::string label;
        for (const std::string& arg : c.args) {
            label += arg + " ";
        }
        EXPECT_EQ(Run(c.args), c.code) << label;
        std::string text = c.code == 0 ? out_.str() : err_.str();
        // substr stops at the end of a shorter text, so a message that is too short fails the
        // comparison instead of throwing.
        EXPECT_EQ(text.substr(0, c.begins.size()), c.begins) << label;
        EXPECT_EQ(err_.str().find("Usage:"), std::string::npos) << label;  // no wall of usage on a mistake
    }
    EXPECT_FALSE(fs::exists(folder_ + "davodavovi.dat"));  // nothing refused was written
    EXPECT_FALSE(fs::exists(folder_ + "kelvane-machine.ini"));
    EXPECT_FALSE(fs::exists(wrong + "davodavovi.dat"));
}

// Commands and field names in any letter case; yes/no fields take the words an administrator would type.
TEST_F(SettingsToolTest, FieldWordsAndYesNoValues) {
    ASSERT_EQ(Run({"ADD", "Office", "writelogentry=yes", "TifColor=No", "BmpColor=false", "RtfColor=TRUE"}),
              0)
        << err_.str();
    ASSERT_EQ(Run({"general", "pollsecs=5"}), 0) << err_.str();
    ASSERT_EQ(Run({"Show", "Office"}), 0);
    // Whatever word was typed, show prints 1 or 0: yes and TRUE become 1, No and false become 0.
    for (const char* line : {"WriteLogEntry=1\n", "TifColor=0\n", "BmpColor=0\n", "RtfColor=1\n"}) {
        EXPECT_NE(out_.str().find(line), std::string::npos) << line;
    }
    EXPECT_EQ(Run({"show", "office"}), 1);  // setting names are taken as written
    // The suggestion has to work for a name that differs only in letter case, since the exact
    // lookup treats "office" as unknown.
    EXPECT_EQ(err_.str(),
              "kelvane-settings: no setting named office; did you mean Office? (kelvane-settings "
              "list shows them)\n");
    EXPECT_EQ(Run({"general"}), 0);
    EXPECT_NE(out_.str().find("PollSecs=5\n"), std::string::npos);
}

TEST_F(SettingsToolTest, WarnsAboutPrintersAndFoldersTheServerCannotUseAndCheckFindsThem) {
    fs::create_directory(folder_ + "in");
    ASSERT_EQ(Run({"general", "ErrorPath=" + folder_, "PollSecs=5"}), 0) << err_.str();
    ASSERT_EQ(Run({"add", "Good", "Path=" + folder_ + "in"}), 0);
    // A setting whose collection folder exists gives no warning at all, which makes the warnings
    // for Bad below meaningful.
    EXPECT_EQ(err_.str(), "");
    EXPECT_EQ(Run({"check"}), 0) << err_.str();
    EXPECT_NE(out_.str().find("No problems found in 1 setting.\n"), std::string::npos) << out_.str();

    // Warnings, not refusals: the printer or folder may be set up later.
    EXPECT_EQ(Run({"add", "Bad", "Path=" + folder_ + "missing", "TifPrinter=no-such-queue",
                   "PngMoveDir=" + folder_ + "gone", "JpgPrinter=NONE", "JpgMoveDir=/nowhere"}),
              0);
    // Each line is searched for on its own, so the order of the warnings is free.
    for (const std::string& line : std::vector<std::string>{
             "warning: setting Bad: TifPrinter no-such-queue is not a CUPS queue",
             "warning: setting Bad: collection folder " + folder_ + "missing does not exist",
             "warning: setting Bad: PngMoveDir " + folder_ + "gone does not exist"}) {
        EXPECT_NE(err_.str().find(line), std::string::npos) << line << "\n" << err_.str();
    }
    // The folder /nowhere was given together with JpgPrinter=NONE, and that printer value is what
    // keeps the folder from being checked.
    EXPECT_EQ(err_.str().find("JpgMoveDir"), std::string::npos);  // JPG is not collected
    EXPECT_EQ(Run({"list"}), 0);
    // Bad was saved in spite of its three warnings.
    EXPECT_EQ(out_.str(), "Good\nBad\n");

    // check finds the same three problems that add warned about, but here they give exit code 1.
    // Only Bad has any, hence "1 setting of 2".
    EXPECT_EQ(Run({"check"}), 1);
    EXPECT_NE(out_.str().find("3 problems found in 1 setting of 2.\n"), std::string::npos) << out_.str();
}

// A settings data file that exists but cannot be read is an error, never an empty list: adding to such a
// list and saving it would lose every setting in the file.
TEST_F(SettingsToolTest, RefusesToWriteOverASettingsFileItCannotRead) {
    // Two files have to exist before access is taken away: add writes the settings data file and
    // general writes kelvane-machine.ini.
    ASSERT_EQ(Run({"add", "Office", "Path=/srv/in"}), 0);
    ASSERT_EQ(Run({"general", "PollSecs=7"}), 0);
    const std::string file = folder_ + "davodavovi.dat";
    std::ifstream original(file, std::ios::binary);
    // The extra parentheses around the first iterator keep the compiler from reading this line as
    // the declaration of a function. The bytes are read now, while the file is still readable.
    const std::string before((std::istreambuf_iterator<char>(original)), std::istreambuf_iterator<char>());

    // Commands that only read are held to the same rule as those that write. The import finds a
    // valid [Other] section on its input, so the unreadable file is the only reason left to refuse
    // it.
    const std::vector<std::vector<std::string>> commands = {
        {"list"},        {"add", "Other"},         {"set", "Office", "TifPrinter=NONE"}, {"remove", "Office"},
        {"import", "-"}, {"general", "PollSecs=9"}};
    for (const auto& command : commands) {
        int code;
        std::string message;
        if (::geteuid() == 0) {
            // root reads everything: run the command as an account that cannot reach the folder.
            code = RunAsNobody(command, "[Other]\n", message);
        } else {
            // Taking all permissions away is enough for an ordinary user, even for the owner of
            // the file.
            fs::permissions(file, fs::perms::none);
            fs::permissions(folder_ + "kelvane-machine.ini", fs::perms::none);
            code = Run(command, "[Other]\n");
            message = err_.str();
            // Access is given back in each round, because the comparison after the loop has to
            // open the file too.
            fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
            fs::permissions(folder_ + "kelvane-machine.ini", fs::perms::owner_read | fs::perms::owner_write);
        }
        EXPECT_EQ(code, 1) << command[0];
        EXPECT_NE(message.find("Cannot read the "), std::string::npos) << command[0] << ": " << message;
    }
    std::ifstream after(file, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()), before);
    // PollSecs is still 7, so the refused "PollSecs=9" did not reach the file.
    EXPECT_EQ(Run({"general"}), 0);
    EXPECT_EQ(out_.str(),
              "ErrorPath=\nPollSecs=7\nMaxInSpoolers=0\nLanguage=\nHistoryDays=90\nWebPort=8631\n"
              "WebAddresses=127.0.0.1\n");

    // Something at the path that is not a readable data file is refused the same way.
    fs::remove(file);
    // A directory cannot be read as a file by any account, root included, so this case needs no
    // change of user. The tool must neither remove nor replace it.
    fs::create_directory(file);
    EXPECT_EQ(Run({"add", "Other"}), 1);
    EXPECT_TRUE(fs::is_directory(file));
}

TEST_F(SettingsToolTest, HistoryListsFinishedJobsNewestFirstWithFilters) {
    // No history database exists yet, and that is an error, not an empty list.
    EXPECT_EQ(Run({"history"}), 1);
    EXPECT_NE(err_.str().find("cannot read the job history " + folder_ + "history.sqlite"), std::string::npos)
        << err_.str();
    {
        // The inner block ends the life of this object, and with it its use of the database,
        // before the tool opens the same file.
        JobHistory history;
        ASSERT_TRUE(history.Open(folder_ + JobHistory::kFileName));
        const long long now = QDateTime::currentMSecsSinceEpoch();
        // Ages are in milliseconds counted back from now, so the filter by age works on whatever
        // day the test runs: 10 days falls outside "2d", one hour and one minute fall inside. The
        // records go in oldest first, so the expected listing is the reverse of the order of
        // writing.
        for (auto [file, setting, outcome, age] : {std::tuple{"old.tif", "Fax", "printed", 10 * 86400000LL},
                                                   std::tuple{"bad.pdf", "Office", "failed", 3600000LL},
                                                   std::tuple{"new.png", "Office", "printed", 60000LL}}) {
            JobRecord record;
            record.file = file;
            record.setting = setting;
            record.outcome = outcome;
            record.type = "PNG";
            record.pages = 2;
            record.ended = now - age;
            ASSERT_TRUE(history.Record(record));
        }
    }
    struct Case {
        std::vector<std::string> args;
        int code;
        std::vector<const char*> files;  // in the order printed
    } cases[] = {
        {{"history"}, 0, {"new.png", "bad.pdf", "old.tif"}},
        {{"history", "--since", "2d"}, 0, {"new.png", "bad.pdf"}},
        {{"history", "--setting", "Office", "--outcome", "printed"}, 0, {"new.png"}},
        {{"history", "--limit", "1"}, 0, {"new.png"}},
        {{"history", "--outcome", "lost"}, 2, {}},
        {{"history", "--since", "last tuesday"}, 2, {}},
        {{"history", "--verbose"}, 2, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.args), c.code) << c.args.back();
        // Each search starts where the previous name was found. A file printed too early is
        // therefore not found again, which is how the order is checked.
        size_t at = 0;
        for (const char* file : c.files) {
            size_t found = out_.str().find(file, at);
            EXPECT_NE(found, std::string::npos) << c.args.back() << ": " << file << "\n" << out_.str();
            at = found == std::string::npos ? at : found;
        }
        // Names that should be missing are checked only where one file is expected: the filters in
        // those rows must leave out bad.pdf.
        if (c.files.size() == 1) {
            EXPECT_EQ(out_.str().find("bad.pdf"), std::string::npos) << out_.str();
        }
    }
    ASSERT_EQ(Run({"history", "--outcome", "failed", "--json"}), 0);
    QJsonObject reply = QJsonDocument::fromJson(QByteArray::fromStdString(out_.str())).object();
    EXPECT_EQ(reply.value("total").toInt(), 1);
    QJsonObject job = reply.value("jobs").toArray().at(0).toObject();
    EXPECT_EQ(job.value("file").toString(), "bad.pdf");
    EXPECT_EQ(job.value("pages").toInt(), 2);
    // The time has to be ISO text. A number would make toString() return an empty string, which is
    // no valid date.
    EXPECT_TRUE(QDateTime::fromString(job.value("ended").toString(), Qt::ISODate).isValid());
}

TEST_F(SettingsToolTest, ListShowAndCheckSpeakJsonOnRequest) {
    ASSERT_EQ(Run({"add", "Office", "Path=" + folder_, "TifPrinter=NONE"}), 0) << err_.str();
    // A code of -1 means the exit code is not compared with a fixed value. The row for Nobody
    // shows that with --json an error, too, is written to standard output as an object.
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* key;
    } cases[] = {
        {{"list", "--json"}, 0, "settings"},
        {{"show", "Office", "--json"}, 0, "fields"},
        {{"show", "Nobody", "--json"}, 1, "error"},
        {{"check", "--json"}, -1, "problems"},  // the code depends on the printers this machine has
    };
    for (const Case& c : cases) {
        int code = Run(c.args);
        if (c.code >= 0) {
            EXPECT_EQ(code, c.code) << c.args[0];
        }
        // The whole output has to parse as one document, so a stray line of plain text before or
        // after it fails here.
        QJsonParseError error;
        QJsonObject reply = QJsonDocument::fromJson(QByteArray::fromStdString(out_.str()), &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << out_.str();
        // "ok" and the exit code must agree, and this holds for check as well, whose code is not
        // known in advance.
        EXPECT_EQ(reply.value("ok").toBool(), code == 0) << c.args[0];
        EXPECT_TRUE(reply.contains(c.key)) << out_.str();
    }
    Run({"list", "--json"});
    EXPECT_EQ(out_.str(), "{\"ok\":true,\"settings\":[\"Office\"]}\n");
    Run({"show", "Office", "--json"});
    QJsonObject fields =
        QJsonDocument::fromJson(QByteArray::fromStdString(out_.str())).object().value("fields").toObject();
    // The folder comes back exactly as it was given, closing slash included.
    EXPECT_EQ(fields.value("Path").toString().toStdString(), folder_);
    EXPECT_EQ(fields.value("TifPrinter").toString(), "NONE");
}

// A socket this user may not use is named as such: "no server is running" would send an administrator
// looking for a server that runs.
TEST_F(SettingsToolTest, PermissionDeniedOnTheServerSocketIsSaidAsSuch) {
    // Only root can switch to another account, so RunAsNobody would end with code 99 for anyone
    // else.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to run the tool as another account";
    }
    const std::string program = folder_ + "program/";
    fs::create_directory(program);
    // An ordinary file is enough here, because the answer expected is about permission, and its
    // owner-only mode below denies the other account.
    std::ofstream(program + "kelvane.socket") << "";  // where the server of this folder listens
    // Others may pass through both folders but not list them. The account can thus reach the file,
    // and the refusal comes from the file itself.
    fs::permissions(folder_, fs::perms::owner_all | fs::perms::others_exec);
    fs::permissions(program, fs::perms::owner_all | fs::perms::others_exec);
    fs::permissions(program + "kelvane.socket", fs::perms::owner_read | fs::perms::owner_write);
    std::string message;
    EXPECT_EQ(RunAsNobody({"--program-folder", program, "queue"}, "", message), 1);
    EXPECT_EQ(
        message.rfind(
            "kelvane-settings: permission denied on the server's socket " + program + "kelvane.socket", 0),
        0u)
        << message;

    // Without the right to pass through the folder the file cannot even be reached, so the message
    // has to name the folder instead of the socket.
    fs::permissions(program, fs::perms::owner_all);
    // RunAsNobody appends. Without this the first message would still stand at the start of the
    // string and the check below would fail.
    message.clear();
    EXPECT_EQ(RunAsNobody({"--program-folder", program, "queue"}, "", message), 1);
    EXPECT_EQ(message.rfind("kelvane-settings: permission denied on the folder of the server's socket", 0),
              0u)
        << message;
}
