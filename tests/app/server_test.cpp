// The server as an administrator meets it: its command line, its exit status when it cannot start, what
// it reports at start-up, the queue commands over its socket and the reload when the settings change on
// disk. The binaries are the ones built next to this test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "app/program_folder.h"
#include "app/queue_service.h"
#include "app/server_status.h"
#include "app/settings_tool.h"
#include "core/version.h"
#include "engines/job/job_events.h"
#include "platform/single_instance.h"
#include "queue/controller.h"
#include "queue/job_processor.h"
#include "settings/setting_fields.h"
#include "support/qt_application.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a folder of its own and a way to run the settings tool inside the test process.
// Tests that need a server either build its parts on this thread and call Tool, or start the real
// binary with Start and follow its output with WaitFor.
class ServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The sockets and processEvents need an application object before a test body runs.
        EnsureQtApplication<QCoreApplication>();
        // The path ends with a slash, so the tests append file names to it directly.
        folder_ = dir_.Slashed();
    }

    // Runs the settings tool on its own thread while this thread serves the socket, as a second process
    // would; returns its exit code.
    int Tool(const std::vector<std::string>& args, std::string& out) {
        std::ostringstream outStream, errStream;
        std::istringstream in;
        // Atomic because both threads use it while the client runs. The exit code can be a plain
        // int, as it is read only after join.
        std::atomic<bool> done{false};
        int code = -1;
        // The folder option goes in front of the caller's arguments, so every command is aimed at
        // this test's folder and not at an installed server.
        std::vector<std::string> full{"--program-folder", folder_};
        full.insert(full.end(), args.begin(), args.end());
        std::thread client([&] {
            code = RunSettingsTool(full, ProgramFolder{}, in, outStream, errStream);
            done = true;
        });
        QDeadlineTimer deadline(30000);
        while (!done && !deadline.hasExpired()) {
            // The tool waits for an answer that only this thread can give, so joining straight
            // away would leave both waiting for each other. The 20 ms limit lets the loop look at
            // the flag and the deadline again.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        client.join();
        // Standard output comes first and errors after it, so one string serves checks on both.
        // The tests that parse it as JSON therefore also need the error stream to be empty.
        out = outStream.str() + errStream.str();
        return code;
    }

    TempDir dir_{"kelvane-server"};
    std::string folder_;
};

QProcess::ProcessChannelMode kMerged = QProcess::MergedChannels;

// Starts a program built next to the tests with a clean environment of its own.
void Start(QProcess& process, const char* binary, const QStringList& args, const std::string& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the programs run without a display, and the display variables
    // are removed below so that none is picked up by chance.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // Configuration kept under the XDG directory lands in the test's folder instead of the home of
    // whoever runs the tests.
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(home));
    // A value inherited from the caller could otherwise choose the program folder in a case that
    // passes no option.
    environment.remove("KELVANE_PROGRAM_FOLDER");
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    process.setProcessEnvironment(environment);
    // With the channels merged, one readAll returns ordinary output and error messages together,
    // so the tests need not know which stream a message uses.
    process.setProcessChannelMode(kMerged);
    process.start(QString::fromUtf8(binary), args);
}

// Reads the process's output until it holds `text`; the deadline only keeps a broken build from hanging.
bool WaitFor(QProcess& process, QByteArray& seen, const char* text) {
    QDeadlineTimer deadline(30000);
    // `seen` grows over all calls for one process, so a text that arrived during an earlier wait
    // is found at once, without reading again.
    while (!seen.contains(text) && !deadline.hasExpired()) {
        // A process that has ended writes nothing more: what is still buffered is read once and
        // decides the result, instead of waiting out the deadline.
        if (process.state() == QProcess::NotRunning) {
            seen += process.readAll();
            return seen.contains(text);
        }
        // Short waits let the loop notice an exit or the deadline even when no output comes.
        process.waitForReadyRead(200);
        seen += process.readAll();
    }
    return seen.contains(text);
}

// Three TIFF files of the setting Office, locked in `folder` and queued; their queue ids by name.
std::map<std::string, unsigned long long> QueueLockedTiffs(Controller& controller,
                                                           const std::string& folder) {
    std::map<std::string, unsigned long long> ids;
    for (const char* file : {"fax", "letter", "photo"}) {
        QueueRow row;
        row.type = "TIFF";
        row.file = file;
        row.path = folder;
        row.settings = "Office";
        controller.Queue().Append(row);
        // The id is read back from the last row, where Append put the new one. Tests address rows
        // by this id, because positions shift when a row is removed.
        ids[file] = controller.Queue().Row(controller.Queue().Count() - 1).id;
        // For "fax" this makes fax_kv@lk_TIFF. The folder must end with a slash, and the temporary
        // stream closes the file at the end of the statement.
        std::ofstream(folder + file + "_kv@lk_TIFF") << "locked";
    }
    return ids;
}

}  // namespace

TEST_F(ServerTest, QueueCommandsOverTheSocketActOnTheRunningQueue) {
    Controller controller({folder_, folder_ + "machine.ini", folder_ + "user.ini"});
    QueueLockedTiffs(controller, folder_);
    // The socket has the name that a chosen program folder yields, which is where the tool looks
    // when it is given this folder.
    SingleInstance instance(QString::fromStdString(folder_ + "kelvane.socket"), nullptr, true);
    ASSERT_TRUE(instance.BecomePrimary());
    ServerStatus status(controller, ServiceAccount::Current());
    QueueService service(controller, status);
    // The answer is worked out on this thread while Tool turns the event loop, so the controller
    // can be examined between commands without a lock.
    instance.SetAnswerer([&service](const QString& line) { return service.Answer(line); });

    std::string out;
    ASSERT_EQ(Tool({"queue", "--json"}, out), 0) << out;
    QJsonObject reply = QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
    EXPECT_TRUE(reply.value("ok").toBool());
    QJsonArray rows = reply.value("rows").toArray();
    ASSERT_EQ(rows.size(), 3);
    QJsonObject first = rows[0].toObject();
    EXPECT_EQ(first.value("type").toString(), "TIFF");
    EXPECT_EQ(first.value("file").toString(), "fax");
    EXPECT_EQ(first.value("folder").toString().toStdString(), folder_);
    EXPECT_EQ(first.value("setting").toString(), "Office");
    EXPECT_EQ(first.value("status").toString(), "Ok");
    EXPECT_EQ(first.value("state").toString(), "no-setting");  // no setting named Office in this folder
    EXPECT_TRUE(QDateTime::fromString(first.value("queued").toString(), Qt::ISODate).isValid())
        << first.value("queued").toString().toStdString();
    // The id of the row for letter; it still names that row after others have moved, and names
    // nothing once the row is gone.
    const std::string secondId = std::to_string(rows[1].toObject().value("id").toInteger());

    ASSERT_EQ(Tool({"queue", "pause", secondId}, out), 0) << out;
    EXPECT_EQ(out, "1 row paused.\n");
    EXPECT_EQ(controller.Queue().Row(1).status, "Paused");
    EXPECT_EQ(controller.Queue().Row(0).status, "Ok");

    ASSERT_EQ(Tool({"queue", "pause", "all"}, out), 0);
    // The row for letter was paused already and is counted all the same: the number covers the
    // rows addressed, not just those whose status changed.
    EXPECT_EQ(out, "3 rows paused.\n");
    ASSERT_EQ(Tool({"queue", "resume", "all"}, out), 0);
    EXPECT_EQ(controller.Queue().Row(2).status, "Ok");

    ASSERT_EQ(Tool({"queue", "remove", secondId}, out), 0) << out;
    EXPECT_EQ(controller.Queue().Count(), 2);
    EXPECT_FALSE(fs::exists(folder_ + "letter_kv@lk_TIFF"));  // removed with its row, as the window does
    EXPECT_TRUE(fs::exists(folder_ + "fax_kv@lk_TIFF"));

    ASSERT_EQ(Tool({"queue"}, out), 0);
    // The three spaces after FILE fit a column five wide, the length of photo, plus the gap of two
    // seen after ID and TYPE.
    EXPECT_EQ(out.rfind("ID  TYPE  FILE   FOLDER", 0), 0u) << out;
    EXPECT_NE(out.find(" fax "), std::string::npos);
    EXPECT_NE(out.find(" photo "), std::string::npos);
    EXPECT_EQ(out.find("letter"), std::string::npos);

    // The same id a second time: the command fails with 1 and the two remaining rows stay, so a
    // repeated request cannot hit a neighbour.
    EXPECT_EQ(Tool({"queue", "remove", secondId}, out), 1);
    EXPECT_NE(out.find("no row with id " + secondId), std::string::npos) << out;
    EXPECT_EQ(controller.Queue().Count(), 2);
}

// Queue commands that arrive over the socket while a job prints are served between jobs: the document
// under way is neither cut nor followed by false error lines, and a row removed meanwhile is never printed.
TEST_F(ServerTest, QueueCommandsDuringAJobAreAppliedBetweenJobs) {
    Controller controller({folder_, folder_ + "machine.ini", folder_ + "user.ini"});
    // Error lines go to the test's folder, which is where the check for kelvane_errors.err looks
    // at the end.
    controller.Errors().SetErrorPath(folder_);
    auto* setting = new SettingsLLEntry();
    ApplyNewSettingDefaults(*setting, "Courier New");
    // The queued rows name this setting, so here, unlike in the test before, they can be
    // processed.
    setting->SetField(SettingsLLEntry::Name, "Office");
    setting->SetField(SettingsLLEntry::Path, folder_.c_str());
    controller.SettingsList().Append(setting);
    std::map<std::string, unsigned long long> ids = QueueLockedTiffs(controller, folder_);
    SingleInstance instance(QString::fromStdString(folder_ + "kelvane.socket"), nullptr, true);
    ASSERT_TRUE(instance.BecomePrimary());
    ServerStatus status(controller, ServiceAccount::Current());
    QueueService service(controller, status);
    instance.SetAnswerer([&service](const QString& line) { return service.Answer(line); });

    // Declared outside the callback so that the connections stay open after it returns; their
    // answers are read only when all jobs are done.
    std::vector<std::unique_ptr<QLocalSocket>> clients;
    std::vector<std::string> printed;
    // The two callbacks take the place of the printing engine: the first agrees to everything, the
    // second records the document's name and reports it as printed.
    JobProcessor processor(
        controller, [](const FileType&, SettingsLLEntry&) { return true; },
        [&](const FileType&, SettingsLLEntry&, const std::string& locked, const std::string& display, bool) {
            const std::string name = fs::path(display).filename().string();
            // Only the first job sends requests, while all three rows are still queued.
            if (name == "fax.TIFF") {
                // The request is in the socket before the engine turns the event loop, as it does per page.
                for (const char* file : {"fax", "letter"}) {
                    auto client = std::make_unique<QLocalSocket>();
                    client->connectToServer(QString::fromStdString(folder_ + "kelvane.socket"));
                    // The connection can be made before the server side turns its event loop,
                    // since the system holds it for the listening socket until then.
                    EXPECT_TRUE(client->waitForConnected(5000));
                    client->write(QByteArray("queue remove ") + QByteArray::number(ids[file]) + "\n");
                    // The bytes must have left the client before the loop below turns, otherwise
                    // the test would not show that a waiting request is held back.
                    EXPECT_TRUE(client->waitForBytesWritten(5000));
                    clients.push_back(std::move(client));
                }
                for (int page = 0; page < 3; ++page) {
                    ProcessEventsInsideJob();
                }
                // Both removals have arrived by now, yet fax, letter and photo are all still
                // queued and the locked file of the running job is in place.
                EXPECT_EQ(controller.Queue().Count(), 3);
                EXPECT_TRUE(fs::exists(locked));
            }
            printed.push_back(name);
            return JobResult::Printed();
        },
        JobProcessor::Retry{3, 1});
    processor.ProcessJobs();

    // With three rows, fax is printed and its row goes; then the waiting requests are served,
    // finding no fax and removing letter; photo is printed last and the queue is empty.
    EXPECT_EQ(printed, (std::vector<std::string>{"fax.TIFF", "photo.TIFF"}));
    EXPECT_EQ(controller.Queue().Count(), 0);
    EXPECT_FALSE(fs::exists(folder_ + "letter_kv@lk_TIFF"));
    // Neither a folder for failed files nor an error file may appear: a row removed by request is
    // not a failed job.
    EXPECT_FALSE(fs::exists(folder_ + "failed"));
    EXPECT_FALSE(fs::exists(folder_ + "kelvane_errors.err"));
    ASSERT_EQ(clients.size(), 2u);
    std::vector<std::string> answers;
    for (auto& client : clients) {
        QDeadlineTimer deadline(10000);
        while (!client->canReadLine() && !deadline.hasExpired()) {
            // Server and clients share this thread, so both sides need a turn: the event loop lets
            // the server write, and waitForReadyRead lets the client take in the bytes.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            client->waitForReadyRead(20);
        }
        // The clients were stored in sending order, so answer 0 belongs to fax and answer 1 to
        // letter.
        answers.push_back(client->readLine().toStdString());
    }
    // The printed row was gone by the time its remove was served; the next row was removed unprinted.
    EXPECT_NE(answers[0].find("no row with id " + std::to_string(ids["fax"])), std::string::npos)
        << answers[0];
    EXPECT_NE(answers[1].find("\"done\":1"), std::string::npos) << answers[1];
}

// The status as the tool prints it and as JSON, and the window's two switches worked from the tool.
TEST_F(ServerTest, StatusAndSwitchesOverTheSocket) {
    std::istringstream none;
    std::ostringstream ignored;
    // No server listens yet, so the tool changes the data file itself, and LoadSettings below
    // reads the result. The folder "missing" is never created, which gives the status a problem to
    // report.
    ASSERT_EQ(
        RunSettingsTool({"add", "Office", "Path=" + folder_ + "missing"}, folder_, none, ignored, ignored),
        0);
    Controller controller({folder_, folder_ + "machine.ini", folder_ + "user.ini"});
    controller.LoadSettings();
    controller.Errors().SetErrorPath(folder_);
    // Puts an error on record, so that lastError in the status has something to show.
    controller.Errors().WriteErrorLine("Something failed.", "/srv/in/x.tif");
    for (const char* file : {"fax", "letter"}) {
        QueueRow row;
        row.type = "TIFF";
        row.file = file;
        row.path = folder_;
        row.settings = "Office";
        controller.Queue().Append(row);
    }
    // Row 1 is letter, so one job is paused and fax is the one left to follow the printing switch.
    controller.Queue().SetStatus(1, kStatusPaused);
    SingleInstance instance(QString::fromStdString(folder_ + "kelvane.socket"), nullptr, true);
    ASSERT_TRUE(instance.BecomePrimary());
    ServerStatus status(controller, ServiceAccount::Current());
    QueueService service(controller, status);
    instance.SetAnswerer([&service](const QString& line) { return service.Answer(line); });

    std::string out;
    ASSERT_EQ(Tool({"stop-printing"}, out), 0) << out;
    EXPECT_EQ(out, "Printing stopped.\n");
    EXPECT_TRUE(controller.StopPrinting());
    ASSERT_EQ(Tool({"status", "--json"}, out), 0) << out;
    QJsonObject reply = QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
    EXPECT_TRUE(reply.value("running").toBool());
    EXPECT_TRUE(reply.value("collecting").toBool());
    EXPECT_FALSE(reply.value("printing").toBool());
    QJsonObject queue = reply.value("queue").toObject();
    // The two jobs fall into different classes: letter counts as paused in its own right, and fax
    // as held by the stopped printing.
    EXPECT_EQ(queue.value("total").toInt(), 2);
    EXPECT_EQ(queue.value("paused").toInt(), 1);
    EXPECT_EQ(queue.value("printing-stopped").toInt(), 1);
    EXPECT_TRUE(reply.value("lastError").toString().contains("Something failed.")) << out;
    QJsonObject setting = reply.value("settings").toArray().at(0).toObject();
    EXPECT_EQ(setting.value("name").toString(), "Office");
    EXPECT_FALSE(setting.value("usable").toBool());
    QJsonObject folder = setting.value("folders").toArray().at(0).toObject();
    EXPECT_EQ(folder.value("role").toString(), "collection");
    EXPECT_EQ(folder.value("problem").toString(), "does not exist");

    // The switches are now turned the other way round, so the text below shows that each works
    // alone: collecting stopped, printing on, and fax counted as ready again.
    ASSERT_EQ(Tool({"start-printing"}, out), 0) << out;
    ASSERT_EQ(Tool({"stop-collecting"}, out), 0) << out;
    EXPECT_TRUE(controller.StopCollecting());
    ASSERT_EQ(Tool({"status"}, out), 0) << out;
    EXPECT_NE(out.find("Collecting: stopped\nPrinting:   on\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Queue:      2 jobs (1 ready, 1 paused)"), std::string::npos) << out;
    EXPECT_NE(out.find("collection folder " + folder_ + "missing does not exist"), std::string::npos) << out;
}

TEST_F(ServerTest, StatusWithoutAServerSaysSoAndExitsWithThree) {
    std::string out;
    // Status 3 sets a missing server apart from a refused command, which gives 1, and from wrong
    // usage, which gives 2. The switch commands use it as well.
    EXPECT_EQ(Tool({"status"}, out), 3);
    EXPECT_NE(out.find("no server is running for the program folder " + folder_), std::string::npos) << out;
    EXPECT_EQ(Tool({"stop-printing"}, out), 3);
}

TEST_F(ServerTest, HelpAndVersionStartNothing) {
    for (const char* option : {"--help", "--version"}) {
        QProcess process;
        // The named folder does not exist, so an exit status of 0 also shows that these options
        // are answered before the folder is needed.
        Start(process, KELVANE_SERVER_BINARY,
              {"--program-folder", QString::fromStdString(folder_ + "none"), option}, folder_);
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0) << option;
        QByteArray output = process.readAll();
        // Index 2 is the first letter after the two dashes: h for --help, v for --version.
        EXPECT_TRUE(
            output.contains(option[2] == 'h' ? "Usage: kelvane" : "kelvane (Kelvane Pro) " KELVANE_VERSION))
            << output.toStdString();
        EXPECT_FALSE(output.contains("starting")) << option;
    }
}

TEST_F(ServerTest, StartUpFailureEndsWithANonZeroStatus) {
    struct Case {
        QStringList args;
        // 1 means the command line was understood but the server could not start; 2 means the
        // command line itself was wrong.
        int code;
        const char* message;
    } cases[] = {
        {{"--program-folder", QString::fromStdString(folder_ + "missing")},
         1,
         "start-up failed: program folder "},
        {{"--no-such-option"}, 2, "kelvane: unknown option: --no-such-option"},
    };
    for (const Case& c : cases) {
        QProcess process;
        Start(process, KELVANE_SERVER_BINARY, c.args, folder_);
        ASSERT_TRUE(process.waitForFinished(30000));
        // An exit code has meaning only after a normal exit, so a crash must be ruled out first.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.code) << c.message;
        EXPECT_TRUE(process.readAll().contains(c.message)) << c.message;
    }
}

// A running server: reports where it reads its settings and which folders cannot be used, answers the
// queue command, reloads settings that another program wrote, and ends with status 0 on SIGTERM.
TEST_F(ServerTest, RunningServerReportsAnswersAndReloadsChangedSettings) {
    // Written without a closing slash, while the server's messages are expected to show the folder
    // with one.
    const std::string program = folder_ + "program";
    fs::create_directory(program);
    std::istringstream none;
    std::ostringstream ignored;
    // The folder "in" is not created yet on purpose: the server must first report it missing and
    // later report it usable.
    ASSERT_EQ(RunSettingsTool({"add", "Office", "Path=" + folder_ + "in"}, program, none, ignored, ignored),
              0);
    // The error file in the test's own folder: an empty ErrorPath means the root folder.
    ASSERT_EQ(RunSettingsTool({"general", "ErrorPath=" + program}, program, none, ignored, ignored), 0);

    QProcess server;
    Start(server, KELVANE_SERVER_BINARY, {"--program-folder", QString::fromStdString(program)}, folder_);
    QByteArray seen;
    // Waiting for this line makes sure the socket answers before the tool is started below.
    ASSERT_TRUE(WaitFor(server, seen, "answering on")) << seen.toStdString();
    ASSERT_TRUE(WaitFor(server, seen, " does not exist")) << seen.toStdString();
    EXPECT_TRUE(seen.contains(("program folder " + program + "/ (--program-folder)").c_str()))
        << seen.toStdString();
    EXPECT_TRUE(seen.contains(("settings data file " + program + "/davodavovi.dat, 1 settings").c_str()));
    EXPECT_TRUE(
        seen.contains(("setting Office: collection folder " + folder_ + "in does not exist").c_str()));
    EXPECT_TRUE(seen.contains(("watching " + program + "/davodavovi.dat and ").c_str()));

    QProcess tool;
    Start(tool, KELVANE_TOOL_BINARY, {"--program-folder", QString::fromStdString(program), "queue"}, folder_);
    // The server is a process of its own here, so this thread may simply block; no event loop has
    // to be turned for the answer.
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 0);
    EXPECT_EQ(tool.readAll().toStdString(), "The queue is empty.\n");

    // Another program replaces the data file (here: edited in a folder of its own, then renamed into
    // place); no message reaches the server, only the watch can tell it.
    const std::string staging = folder_ + "staging";
    // The staging folder lies beside the program folder in the same temporary directory, so the
    // rename replaces the file in one step and the server cannot read it half written.
    fs::create_directory(staging);
    fs::copy_file(program + "/davodavovi.dat", staging + "/davodavovi.dat");
    ASSERT_EQ(RunSettingsTool({"set", "Office", "TifPrinter=NONE", "TxtPrinter=KelvanePDF"}, staging, none,
                              ignored, ignored),
              0);
    // Created before the new data file is moved in, so the folder is there whenever the reload
    // looks at it.
    fs::create_directory(folder_ + "in");
    fs::rename(staging + "/davodavovi.dat", program + "/davodavovi.dat");
    ASSERT_TRUE(WaitFor(server, seen, "the settings changed on disk; reloading")) << seen.toStdString();
    ASSERT_TRUE(WaitFor(server, seen, "is usable again")) << seen.toStdString();

    // A damaged file arrives (cut short): kept aside as at start, never written over, and the server goes
    // on with the settings it had, collecting and printing with them.
    std::string good;
    {
        // The inner block closes the stream before the file is replaced.
        std::ifstream in(program + "/davodavovi.dat", std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Half of the bytes, so 1000 would become 500: the beginning is intact and the rest is
    // missing.
    const std::string damaged = good.substr(0, good.size() / 2);
    // The temporary stream is flushed and closed at the end of this statement, so the rename moves
    // the complete damaged content.
    std::ofstream(staging + "/davodavovi.dat", std::ios::binary) << damaged;
    fs::rename(staging + "/davodavovi.dat", program + "/davodavovi.dat");
    ASSERT_TRUE(WaitFor(server, seen, "A copy of the damaged file was kept")) << seen.toStdString();
    auto contentOf = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(contentOf(program + "/davodavovi.dat.damaged"), damaged);
    // The file in place must still hold the damaged bytes, which shows that the server did not
    // save its settings over it.
    EXPECT_EQ(contentOf(program + "/davodavovi.dat"), damaged);
    std::ofstream(folder_ + "in/note.txt") << "printed with the settings in force\n";
    QDeadlineTimer printed(30000);
    // Existence is tested first because is_empty throws for a path that is not there. An entry in
    // this folder is the sign that the note went through collecting and printing.
    while (!fs::exists(program + "/printed") || fs::is_empty(program + "/printed")) {
        ASSERT_FALSE(printed.hasExpired()) << seen.toStdString();
        server.waitForReadyRead(200);
        // The output is gathered during the wait too, so a failure message shows everything the
        // server said up to then.
        seen += server.readAll();
    }
    EXPECT_FALSE(fs::exists(folder_ + "in/note.txt"));

    // On Unix terminate() sends SIGTERM. The normal exit checked below shows that the server
    // handled the signal and was not simply killed by it.
    server.terminate();
    ASSERT_TRUE(server.waitForFinished(30000));
    EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(server.exitCode(), 0);
}

// The settings tool's dry run as the administrator runs it, without a display: the PDF is written once,
// the file stays, and what cannot be done is said with the exit codes of the other commands.
TEST_F(ServerTest, PreviewWritesThePdfOnceAndLeavesTheFileAlone) {
    const std::string in = folder_ + "in";
    fs::create_directory(in);
    std::string out;
    ASSERT_EQ(Tool({"add", "Office", "Path=" + in}, out), 0) << out;
    const std::string file = in + "/memo.txt";
    std::ofstream(file) << "Quarterly memo\n";
    const QString pdf = QString::fromStdString(folder_ + "memo.pdf");
    const QString folder = QString::fromStdString(folder_);
    // The order matters: the second case expects a refusal because the first has already written
    // memo.pdf.
    struct Case {
        const char* label;
        QStringList args;
        int code;
        const char* says;
    } cases[] = {
        {"printed",
         {"preview", "Office", QString::fromStdString(file), "-o", pdf},
         0,
         "kelvane-settings: wrote "},
        {"never over a file",
         {"preview", "Office", QString::fromStdString(file), "-o", pdf},
         1,
         "kelvane-settings: setting Office: The file exists and is not written over"},
        {"no such setting",
         {"preview", "Offic", QString::fromStdString(file), "-o", pdf + "2"},
         1,
         "no setting named Offic; did you mean Office?"},
        {"no output named",
         {"preview", "Office", QString::fromStdString(file)},
         2,
         "kelvane-settings: preview needs -o OUT.pdf"},
    };
    // Each case is a separate process without a server, so the only thing carried from one to the
    // next is what lies on disk.
    for (const Case& c : cases) {
        QProcess process;
        Start(process, KELVANE_TOOL_BINARY, QStringList{"--program-folder", folder} + c.args, folder_);
        ASSERT_TRUE(process.waitForFinished(60000)) << c.label;
        const QByteArray output = process.readAll();
        EXPECT_EQ(process.exitCode(), c.code) << c.label << ": " << output.toStdString();
        EXPECT_TRUE(output.contains(c.says)) << c.label << ": " << output.toStdString();
    }
    QFile written(pdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // A PDF begins with these five bytes, so this tells a real document from an empty or foreign
    // file.
    EXPECT_EQ(written.read(5), "%PDF-");
    std::ifstream kept(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "Quarterly memo\n");
    // One entry, memo.txt itself: neither a lock file nor any other output was left in the
    // collection folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(in), fs::directory_iterator()), 1);
}
