// A server as the program runs one, for the end-to-end tests: the settings data file with one setting, a
// controller started on the program folder with its error file there, and real job processing plugged in.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "queue/controller.h"
#include "queue/job_processor.h"
#include "settings/settings_file.h"
#include "settings/settings_ll.h"

// `programFolder` ends with "/"; `setting` is handed over to the settings list that is saved. Every status
// text goes to `onStatus`.
inline void StartServer(const std::string& programFolder, SettingsLLEntry* setting,
                        std::unique_ptr<Controller>& controller, std::unique_ptr<JobProcessor>& processor,
                        std::function<void(const std::string&)> onStatus) {
    SettingsLL list;
    list.Append(setting);
    SaveSettingsFile(list, SettingsFilePath(programFolder));

    controller = std::make_unique<Controller>(
        Controller::Locations{programFolder, programFolder + "machine.ini", programFolder + "user.ini"});
    controller->Start();
    controller->Errors().SetErrorPath(programFolder);
    processor = std::make_unique<JobProcessor>(*controller);
    JobProcessor* jobs = processor.get();
    controller->SetJobProcessor([jobs] { jobs->ProcessJobs(); });
    QObject::connect(
        controller.get(), &Controller::statusChanged,
        [onStatus = std::move(onStatus)](const QString& text, bool) { onStatus(text.toStdString()); });
}

// A collection tick as the timer gives it, and the passes the server runs at once after one that stopped at
// its claim limit: everything the folders hold that can be collected is queued when it returns.
inline void CollectEverything(Controller& controller) {
    do {
        controller.tmrMonitorFoldersTimer();
    } while (controller.Monitor().Unfinished());
}
