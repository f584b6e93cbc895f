/*
 * Checks the words of the queue command, sends them to the server as one request line and prints
 * the JSON answer as a table, a short sentence or unchanged. Usage errors return 2 before the
 * server is asked, so a mistyped command changes nothing. With --json the answer goes to `out`
 * even when the server refused, and the refusal is still explained on `err`.
 */
#include "app/queue_command.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <ostream>
#include <set>

#include "app/server_client.h"
#include "app/text_table.h"

namespace {

void PrintQueueTable(const QJsonArray& rows, std::ostream& out) {
    // The keys and the headings below are matched by position, so a new column has to go into both
    // lists at the same place.
    static const char* kKeys[] = {"id", "type", "file", "folder", "setting", "printer", "state", "time"};
    std::vector<std::vector<std::string>> table{
        {"ID", "TYPE", "FILE", "FOLDER", "SETTING", "PRINTER", "STATE", "TIME"}};
    for (const QJsonValue& value : rows) {
        QJsonObject row = value.toObject();
        std::vector<std::string> cells;
        for (const char* key : kKeys) {
            QJsonValue cell = row.value(key);
            // QJsonValue::toString gives an empty text for a number, so numbers such as the id are
            // converted on their own. A missing key ends up as an empty cell.
            cells.push_back(cell.isDouble() ? std::to_string(cell.toInteger())
                                            : cell.toString().toStdString());
        }
        table.push_back(cells);
    }
    // One line means that just the headings are there.
    if (table.size() == 1) {
        out << "The queue is empty.\n";
        return;
    }
    PrintTextTable(out, table);
}

}  // namespace

int RunQueueCommand(const std::vector<std::string>& args, const ProgramFolder& folder, std::ostream& out,
                    std::ostream& err) {
    const char* kTry = "Try 'kelvane-settings --help'.\n";
    bool json = false;
    std::vector<std::string> words;
    for (const std::string& arg : args) {
        if (arg == "--json") {
            json = true;
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            err << "kelvane-settings: queue: unknown option " << arg << "\n" << kTry;
            return 2;
        } else {
            words.push_back(arg);
        }
    }
    std::string command = words.empty() ? "list" : words[0];
    static const std::set<std::string> kCommands{"list", "pause", "resume", "remove"};
    if (!kCommands.count(command)) {
        err << "kelvane-settings: unknown queue command: " << command << "\n" << kTry;
        return 2;
    }
    // "list" stands alone, and the other commands take exactly one more word, a row id or "all".
    // The word itself is not checked here; the server judges it.
    if ((command == "list" && words.size() > 1) || (command != "list" && words.size() != 2)) {
        err << "kelvane-settings: queue " << command
            << (command == "list" ? " takes no row" : " needs a row id or all") << "\n"
            << kTry;
        return 2;
    }
    ServerAnswer answer = AskServer(folder, "queue " + command + (words.size() > 1 ? " " + words[1] : ""));
    if (!answer.answered) {
        err << "kelvane-settings: " << answer.problem << "\n";
        return 1;
    }
    // Text that is not a JSON object parses to an empty object, whose missing "ok" reads as false,
    // so it is treated as a refusal.
    QJsonObject reply = QJsonDocument::fromJson(QByteArray::fromStdString(answer.text)).object();
    if (json) {
        out << answer.text << "\n";
    }
    if (!reply.value("ok").toBool()) {
        err << "kelvane-settings: queue " << command << ": " << reply.value("error").toString().toStdString()
            << "\n";
        return 1;
    }
    if (json) {
        return 0;
    }
    if (command != "list") {
        // The server counts the rows it acted on: 1 prints "1 row paused.", 0 prints "0 rows
        // paused."
        int done = reply.value("done").toInt();
        std::string past = command == "pause" ? "paused" : command == "resume" ? "resumed" : "removed";
        out << done << (done == 1 ? " row " : " rows ") << past << ".\n";
        return 0;
    }
    PrintQueueTable(reply.value("rows").toArray(), out);
    return 0;
}
