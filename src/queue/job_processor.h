// Job processing: works through the queue from the top, prints every "Ok" row with its type's engine on the
// printer of the setting that collected it, then moves or deletes the file, logs it and removes the row.
// Rows whose type has no engine yet, or whose setting is gone, stay in the queue untouched.
#pragma once

#include <functional>
#include <string>

#include "queue/controller.h"
#include "settings/file_types.h"

class JobProcessor {
  public:
    // Prints one locked file; `footerOn` is the type's file-name footer setting.
    using PrintFunction =
        std::function<void(const FileType& type, SettingsLLEntry& setting, const std::string& lockedPath,
                           const std::string& displayPath, bool footerOn)>;
    using HasEngineFunction = std::function<bool(const FileType& type, SettingsLLEntry& setting)>;

    struct Retry {
        int attempts = 60;
        int waitMilliseconds = 1000;
    };

    // Prints through the print engines.
    explicit JobProcessor(Controller& controller);
    JobProcessor(Controller& controller, HasEngineFunction hasEngine, PrintFunction print, Retry retry);

    void ProcessJobs(bool calledFromEMailStep);

  private:
    // Moves the file to its destination folder (retrying), or deletes it when there is none.
    void Dispose(const QueueRow& row, const FileType& type, SettingsLLEntry& setting,
                 const std::string& lockedPath, bool print);

    Controller& controller_;
    HasEngineFunction hasEngine_;
    PrintFunction print_;
    Retry retry_;
};
