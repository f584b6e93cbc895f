/*
 * Answers questions about the server by copying what the settings list says into settings_, then
 * joining that copy with the queue, the printers' readiness and the folder checks. Each public
 * method reaches Refresh first, directly or through Queue or CheckFolders, so settings_ is filled
 * before it is read. Folder problems live in that copy and go when Refresh replaces it, so they
 * have to be computed after the last refresh and before they are read. The controller is held by
 * reference and must outlive this object.
 */
#include "app/server_status.h"

#include <QDateTime>
#include <QFile>

#include "core/dyn_string.h"
#include "core/version.h"
#include "platform/printers.h"
#include "queue/controller.h"
#include "queue/locked_name.h"
#include "settings/file_types.h"

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

bool Collected(const std::string& printer) {
    return printer != "NONE";
}

}  // namespace

ServerStatus::ServerStatus(Controller& controller, ServiceAccount account)
    : controller_(controller), account_(std::move(account)) {}

void ServerStatus::Refresh() {
    // Once a copy exists, a call during a pass returns at once and keeps it, so an answer given in
    // mid-pass shows the settings as of the last refresh.
    if (controller_.PassRunning() && refreshed_) {
        return;
    }
    refreshed_ = true;
    settings_.clear();
    SettingsLL& list = controller_.SettingsList();
    list.Rewind();
    while (auto* entry = static_cast<SettingsLLEntry*>(list.Next())) {
        Setting setting;
        setting.name = entry->GetField(SettingsLLEntry::Name);
        // The collection folder goes in first, so folders is never empty and its front is the
        // collection folder; AnyFolderUsable relies on both.
        setting.folders.push_back({"collection", entry->GetField(SettingsLLEntry::Path), {}});
        for (const FileType& type : AllFileTypes()) {
            std::string printer = entry->GetField(type.printer);
            // Stored even when it is NONE, so that Queue can tell a type the setting knows from
            // one it does not; only the destination is left out for such a type.
            setting.printers[type.name] = printer;
            if (!Collected(printer) || type.moveDir == FileType::kNone) {
                continue;
            }
            std::string destination = entry->GetField(type.moveDir);
            if (!destination.empty()) {
                setting.folders.push_back({type.name, destination, {}});
            }
        }
        settings_.push_back(std::move(setting));
    }
}

void ServerStatus::CheckFolders() {
    Refresh();
    for (Setting& setting : settings_) {
        for (Folder& folder : setting.folders) {
            folder.problem = FolderProblem(folder.path, account_);
        }
    }
}

// The reasons are tested in the order row, server, setting, printer, and the first that holds is
// the answer: a paused row on a stopped printer reads "paused". Answers from CUPS are kept in
// printerStates, so ten rows for one printer ask once. schedulerUp is -1 before CUPS was asked, 0
// once it was found down and 1 after a ready printer; only 0 changes the course. The stored states
// are string literals, so the pointers stay valid.
const char* ServerStatus::StateOf(const std::string& rowStatus, const std::string& printer, bool settingKnown,
                                  std::map<std::string, const char*>& printerStates, int& schedulerUp) {
    if (rowStatus != kStatusOk) {
        return "paused";
    }
    if (controller_.StopPrinting()) {
        return "printing-stopped";
    }
    if (!settingKnown) {
        return "no-setting";
    }
    const std::string& name = printer;
    // The built-in PDF printer, also as the default printer, is answered before CUPS is asked, so
    // it stays ready with the scheduler down.
    if (name == kBuiltinPdfPrinter || (name == "default" && DefaultPrinterName() == kBuiltinPdfPrinter)) {
        return "ready";
    }
    auto known = printerStates.find(name);
    if (known != printerStates.end()) {
        return known->second;
    }
    const char* state = "ready";
    if (schedulerUp == 0) {
        state = "unreachable";  // asked once per question: a scheduler that is down answers nobody
    } else {
        switch (CupsPrinterReadiness(name == "default" ? std::string() : name)) {
            case PrinterReadiness::Ready:
                schedulerUp = 1;
                break;
            case PrinterReadiness::SchedulerDown:
                schedulerUp = 0;
                state = "unreachable";
                break;
            case PrinterReadiness::Stopped:
                state = "printer-stopped";
                break;
            case PrinterReadiness::Rejecting:
                state = "rejecting";
                break;
        }
    }
    printerStates[name] = state;
    return state;
}

QJsonArray ServerStatus::Queue() {
    Refresh();
    QJsonArray rows;
    std::map<std::string, const char*> printerStates;
    int schedulerUp = -1;
    QueueModel& queue = controller_.Queue();
    for (int index = 0; index < queue.Count(); ++index) {
        const QueueRow& row = queue.Row(index);
        std::string printer;
        bool settingKnown = false;
        // A row whose setting is no longer in the list finds no match and keeps an empty printer
        // and settingKnown false, which StateOf turns into "no-setting" unless an earlier reason
        // holds.
        for (const Setting& setting : settings_) {
            if (setting.name == row.settings) {
                auto found = setting.printers.find(row.type);
                settingKnown = found != setting.printers.end();
                printer = settingKnown ? found->second : "";
                break;
            }
        }
        // modified is multiplied by 1000 for IsoTime, while queuedAt goes in as it is: 1700000000
        // becomes 1700000000000, computed in long long to leave room for it.
        rows.append(QJsonObject{
            {"id", static_cast<qint64>(row.id)},
            {"type", Q(row.type)},
            {"file", Q(row.file)},
            {"name", Q(row.originalName.empty() ? LockedName::Of(row).DisplayName() : row.originalName)},
            {"folder", Q(row.path)},
            {"setting", Q(row.settings)},
            {"printer", Q(printer)},
            {"status", Q(row.status)},
            {"state", StateOf(row.status, printer, settingKnown, printerStates, schedulerUp)},
            {"queued", IsoTime(row.queuedAt)},
            {"time", IsoTime(static_cast<long long>(row.modified) * 1000)},
        });
    }
    return rows;
}

QJsonObject ServerStatus::Status() {
    QJsonArray rows = Queue();
    CheckFolders();  // after Queue(), whose refresh of the settings would forget the folders' problems
    QJsonObject counts;
    // Starting each state at 0 lets a client find the states without rows too: two paused rows and
    // a ready one give paused 2, ready 1, the other states 0 and total 3.
    for (const char* state : kQueueStates) {
        counts.insert(state, 0);
    }
    for (const QJsonValue& row : rows) {
        QString state = row.toObject().value("state").toString();
        counts.insert(state, counts.value(state).toInt() + 1);
    }
    counts.insert("total", rows.size());
    QJsonArray settings;
    for (const Setting& setting : settings_) {
        QJsonArray folders;
        // One failing destination makes the setting unusable here, while in AnyFolderUsable the
        // collection folder alone decides.
        bool usable = true;
        for (const Folder& folder : setting.folders) {
            usable = usable && folder.problem.empty();
            QJsonObject entry{
                {"role", Q(folder.role)}, {"path", Q(folder.path)}, {"usable", folder.problem.empty()}};
            if (!folder.problem.empty()) {
                entry.insert("problem", Q(folder.problem));
            }
            folders.append(entry);
        }
        settings.append(QJsonObject{{"name", Q(setting.name)}, {"usable", usable}, {"folders", folders}});
    }
    std::vector<std::string> last = LastErrorLines(controller_.Errors().Path(), 1);
    return QJsonObject{
        {"running", true},
        {"version", KELVANE_VERSION},
        {"since", IsoTime(controller_.StartedAt())},
        {"programFolder", Q(controller_.StorageLocations().programFolder)},
        {"collecting", !controller_.StopCollecting()},
        {"printing", !controller_.StopPrinting()},
        {"queue", counts},
        {"lastError", last.empty() ? QJsonValue(QJsonValue::Null) : QJsonValue(Q(last.front()))},
        {"errorFile", Q(controller_.Errors().Path())},
        {"history", controller_.History().IsOpen() ? QJsonValue(Q(controller_.History().Path()))
                                                   : QJsonValue(QJsonValue::Null)},
        {"lastPass", IsoTime(controller_.LastPassEndedAt())},
        {"settings", settings},
    };
}

bool ServerStatus::AnyFolderUsable() {
    CheckFolders();
    for (const Setting& setting : settings_) {
        if (setting.folders.front().problem.empty()) {
            return true;  // a collection folder that works: files dropped there are printed
        }
    }
    return false;
}

QStringList ServerStatus::SettingNames() {
    Refresh();
    QStringList names;
    for (const Setting& setting : settings_) {
        names << Q(setting.name);
    }
    return names;
}
