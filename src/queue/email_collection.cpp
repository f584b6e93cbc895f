#include "queue/email_collection.h"

#include <QCoreApplication>

#include "engines/email/email_step.h"
#include "queue/controller.h"
#include "queue/queue_row.h"
#include "settings/file_types.h"

void CollectEMailFor(Controller& controller, SettingsLLEntry& setting,
                     std::vector<std::string>& pendingMoves) {
    EMailStepHooks hooks;
    hooks.showStatus = [&controller](const std::string& text) {
        controller.ShowStatus(QString::fromStdString(text));
        QCoreApplication::processEvents();
    };
    hooks.queuePages = [&controller](SettingsLLEntry& entry) {
        const std::string path = entry.GetField(SettingsLLEntry::Path);
        const std::string name = entry.GetField(SettingsLLEntry::Name);
        controller.Monitor().LocalMonitor(entry, *FindFileType("HTML"), path, name);
    };
    hooks.processJobs = [&controller] {
        const int before = controller.JobsFailed();
        controller.ProcessJobs(true);
        return controller.JobsFailed() == before;
    };
    hooks.formatDate = [](std::time_t date) { return QueueRow::DateTimeText(date); };
    CollectEMail(setting, pendingMoves, controller.Errors(), hooks);
}
