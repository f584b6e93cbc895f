/*
 * Runs the status, history and collecting or printing switch commands of the settings tool.
 * RunServerCommand picks the handler: status and the switches go through Ask to the running
 * server, while history opens the job history file in the program folder itself and so works
 * without a server. The handlers return the exit code: 0 for success, 1 for a failure or refusal,
 * 2 for a usage error and 3 when no server runs.
 */
#include "app/server_commands.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <map>
#include <ostream>

#include "app/server_client.h"
#include "app/status_json.h"
#include "app/text_table.h"
#include "queue/job_history.h"

namespace {

const char* kTry = "Try 'kelvane-settings --help'.\n";

// Gives a JSON value as text for people: numbers as whole numbers, null or a missing key as "-",
// so that a gap in the answer stays visible.
std::string S(const QJsonValue& value) {
    if (value.isDouble()) {
        return std::to_string(value.toInteger());
    }
    if (value.isNull() || value.isUndefined()) {
        return "-";
    }
    return value.toString().toStdString();
}

// Asks the running server; false, with the message written, when none answers.
// `noServer` tells a server that does not run (exit code 3) from one this user may not reach.
bool Ask(const std::string& request, const ProgramFolder& folder, QJsonObject& reply, std::string& raw,
         std::ostream& err, bool& noServer) {
    ServerAnswer answer = AskServer(folder, request);
    if (!answer.answered) {
        err << "kelvane-settings: " << answer.problem << "\n";
        // Tests the start of the message from WhyNoAnswer: "no server is running..." sets the
        // flag, "permission denied on the server's socket..." does not, although it contains the
        // word server.
        noServer = answer.problem.rfind("no server", 0) == 0;
        return false;
    }
    raw = answer.text;
    reply = QJsonDocument::fromJson(QByteArray::fromStdString(raw)).object();
    return true;
}

// Prints the server's status as its raw JSON line or as text. When no server runs, --json still
// puts a JSON object on `out`, so a script can parse the result, and the message goes to `err` as
// well.
int Status(bool json, const ProgramFolder& folder, std::ostream& out, std::ostream& err) {
    QJsonObject reply;
    std::string raw;
    bool noServer = false;
    if (!Ask("status", folder, reply, raw, err, noServer)) {
        if (json && noServer) {
            out << R"({"ok":false,"running":false,"error":"no server is running"})"
                << "\n";
        }
        return noServer ? 3 : 1;
    }
    if (json) {
        out << raw << "\n";
        return reply.value("ok").toBool() ? 0 : 1;
    }
    auto onOff = [&](const char* key) { return reply.value(key).toBool() ? "on" : "stopped"; };
    out << "Server:     running since " << S(reply.value("since")) << " (version "
        << S(reply.value("version")) << ")\n";
    out << "Collecting: " << onOff("collecting") << "\nPrinting:   " << onOff("printing") << "\n";
    QJsonObject queue = reply.value("queue").toObject();
    out << "Queue:      " << queue.value("total").toInt()
        << (queue.value("total").toInt() == 1 ? " job" : " jobs");
    std::string parts;
    for (const char* state : kQueueStates) {
        // States without jobs are left out: counts of 0, 2 and 1 give two parts joined by one
        // comma, and an empty queue gets no brackets.
        if (int count = queue.value(state).toInt(); count > 0) {
            parts += (parts.empty() ? "" : ", ") + std::to_string(count) + " " + state;
        }
    }
    out << (parts.empty() ? "" : " (" + parts + ")") << "\n";
    // Null means that there was no error and prints "none"; a missing key is not null and prints
    // "-".
    out << "Last error: " << (reply.value("lastError").isNull() ? "none" : S(reply.value("lastError")))
        << "\n";
    out << "Settings:\n";
    for (const QJsonValue& value : reply.value("settings").toArray()) {
        QJsonObject setting = value.toObject();
        out << "  " << S(setting.value("name")) << ": "
            << (setting.value("usable").toBool() ? "usable" : "NOT usable") << "\n";
        for (const QJsonValue& f : setting.value("folders").toArray()) {
            QJsonObject entry = f.toObject();
            // Only folders with a problem get a line, below their setting.
            if (!entry.value("usable").toBool()) {
                out << "    " << S(entry.value("role")) << " folder " << S(entry.value("path")) << " "
                    << S(entry.value("problem")) << "\n";
            }
        }
    }
    return 0;
}

// Turns the command around into the server's request: "stop-collecting" gives `what` "collecting"
// and sends "collecting stop". The command must be one of the four switch commands; anything that
// does not begin with "stop-" is sent as a start.
int Switch(const std::string& command, const ProgramFolder& folder, std::ostream& out, std::ostream& err) {
    const bool stop = command.rfind("stop-", 0) == 0;
    const std::string what = command.substr(command.find('-') + 1);
    QJsonObject reply;
    std::string raw;
    bool noServer = false;
    if (!Ask(what + (stop ? " stop" : " start"), folder, reply, raw, err, noServer)) {
        return noServer ? 3 : 1;
    }
    if (!reply.value("ok").toBool()) {
        err << "kelvane-settings: " << S(reply.value("error")) << "\n";
        return 1;
    }
    std::string noun = what == "collecting" ? "Collecting" : "Printing";
    out << noun << (stop ? " stopped.\n" : " started.\n");
    return 0;
}

int History(const std::vector<std::string>& args, const ProgramFolder& folder, std::ostream& out,
            std::ostream& err) {
    HistoryFilter filter;
    bool json = false;
    long long limit = 50;
    // Starts at 1 because args[0] is the command "history" itself.
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option == "--json") {
            json = true;
            continue;
        }
        if (option != "--since" && option != "--setting" && option != "--outcome" && option != "--limit") {
            err << "kelvane-settings: history: unknown argument: " << option << "\n" << kTry;
            return 2;
        }
        // Has to come before the increment below, which would otherwise read past the last
        // argument in "history --limit".
        if (i + 1 >= args.size()) {
            err << "kelvane-settings: history: " << option << " needs a value\n" << kTry;
            return 2;
        }
        const std::string& value = args[++i];
        // The current time is passed in so that a span such as 7d can be counted back from now.
        if (option == "--since" && !ParseSince(value, QDateTime::currentMSecsSinceEpoch(), filter.since)) {
            err << "kelvane-settings: history: --since " << value
                << ": expected a date (2026-12-01), a date and time (2026-12-01T08:30) or a span (7d, 12h, "
                   "30m)\n";
            return 2;
        }
        if (option == "--setting") {
            filter.setting = value;
        } else if (option == "--outcome") {
            if (value != "printed" && value != "failed" && value != "skipped") {
                err << "kelvane-settings: history: --outcome " << value
                    << ": expected printed, failed or skipped\n";
                return 2;
            }
            filter.outcome = value;
        } else if (option == "--limit") {
            bool ok = false;
            limit = QString::fromStdString(value).toLongLong(&ok);
            // `ok` is false for text that is not a whole number. The upper bound also keeps the
            // later cast to int from overflowing.
            if (!ok || limit < 1 || limit > 1000000) {
                err << "kelvane-settings: history: --limit " << value << ": expected 1 to 1000000\n";
                return 2;
            }
        }
    }
    // The folder's path ends with "/", so the file name can follow directly.
    const std::string path = folder.path + JobHistory::kFileName;
    JobHistory history;
    std::string problem;
    if (!history.OpenForReading(path, problem)) {
        err << "kelvane-settings: cannot read the job history " << path << ": " << problem << "\n";
        return 1;
    }
    // Counts the matches without the limit. With 120 matches and the default limit of 50, the JSON
    // carries 50 jobs and a total of 120, and the table ends with "50 of 120 jobs shown".
    const long long total = history.Count(filter);
    std::vector<JobRecord> jobs = history.Find(filter, 0, static_cast<int>(limit));
    if (json) {
        QJsonArray array;
        for (const JobRecord& job : jobs) {
            array.append(HistoryJson(job));
        }
        QJsonObject reply{{"ok", true}, {"total", total}, {"offset", 0}, {"jobs", array}};
        out << QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString() << "\n";
        return 0;
    }
    if (jobs.empty()) {
        // Zero and empty texts are the filter's unset values, so an empty result without options
        // means the history holds nothing.
        bool filtered = filter.since != 0 || !filter.setting.empty() || !filter.outcome.empty();
        out << (filtered ? "No job matches.\n" : "The job history is empty.\n");
        return 0;
    }
    std::vector<std::vector<std::string>> table{
        {"ID", "ENDED", "OUTCOME", "SETTING", "TYPE", "PRINTER", "PAGES", "FILE"}};
    for (const JobRecord& job : jobs) {
        // A negative page count stands for unknown and prints "-", while 0 prints as 0.
        table.push_back({std::to_string(job.id), S(IsoTime(job.ended)), job.outcome, job.setting, job.type,
                         job.printer, job.pages >= 0 ? std::to_string(job.pages) : "-", job.file});
    }
    PrintTextTable(out, table);
    if (total > static_cast<long long>(jobs.size())) {
        out << jobs.size() << " of " << total << " jobs shown (newest first; --limit shows more).\n";
    }
    return 0;
}

}  // namespace

// Tells whether RunServerCommand handles this command. A name added here also needs a branch
// there, as whatever is not history or status ends up in Switch.
bool IsServerCommand(const std::string& command) {
    static const char* kCommands[] = {"status",           "history",       "stop-collecting",
                                      "start-collecting", "stop-printing", "start-printing"};
    // The search compares each entry with a std::string, so the text counts and not the pointer.
    return std::find(std::begin(kCommands), std::end(kCommands), command) != std::end(kCommands);
}

// `args` holds the command first, then its options; an empty list makes at() throw. The command
// should have passed IsServerCommand.
int RunServerCommand(const std::vector<std::string>& args, const ProgramFolder& folder, std::ostream& out,
                     std::ostream& err) {
    const std::string& command = args.at(0);
    // Leaves before the loop below because history parses options of its own, which the loop would
    // refuse.
    if (command == "history") {
        return History(args, folder, out, err);
    }
    bool json = false;
    for (size_t i = 1; i < args.size(); ++i) {
        // --json is accepted for status alone; a switch command takes no arguments, so
        // "stop-printing --json" returns 2 without asking the server.
        if (command == "status" && args[i] == "--json") {
            json = true;
        } else {
            err << "kelvane-settings: " << command << ": unknown argument: " << args[i] << "\n" << kTry;
            return 2;
        }
    }
    if (command == "status") {
        return Status(json, folder, out, err);
    }
    return Switch(command, folder, out, err);
}
