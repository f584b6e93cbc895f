// A collection folder in a temporary directory, one setting collecting from it, and a queue.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "queue/folder_monitor.h"
#include "settings/setting_fields.h"
#include "support/qt_application.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

// Writes a file whose modification time lies `ageSeconds` in the past.
inline void WriteFile(const std::string& path, const std::string& content = "data", int ageSeconds = 60) {
    // The temporary stream closes at the end of this statement, so the content is written before
    // utimes runs; a later write would move the modification time back to now.
    std::ofstream(path, std::ios::binary) << content;
    struct timeval times[2];
    ::gettimeofday(&times[0], nullptr);
    times[0].tv_sec -= ageSeconds;
    // utimes takes the access time first and the modification time second; both get the same aged
    // value.
    times[1] = times[0];
    ::utimes(path.c_str(), times);
}

inline std::set<std::string> FilesIn(const std::string& folder) {
    std::set<std::string> names;
    // Goes one level deep, and subfolders count as names too. The set sorts them, so a comparison
    // does not depend on directory order.
    for (const auto& item : fs::directory_iterator(folder)) {
        names.insert(item.path().filename().string());
    }
    return names;
}

inline std::string ReadText(const std::string& path) {
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class CollectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EnsureQtApplication<QCoreApplication>();
        setting_ = AddSetting("Office", folder_.Path());
    }

    SettingsLLEntry* AddSetting(const char* name, const std::string& path) {
        auto* setting = new SettingsLLEntry();
        // Defaults go in first, so that the name and path set below are the ones that stay.
        ApplyNewSettingDefaults(*setting, "Courier New");
        setting->SetField(SettingsLLEntry::Name, name);
        setting->SetField(SettingsLLEntry::Path, path.c_str());
        settings_.Append(setting);
        return setting;
    }

    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (int i = 0; i < queue_.Count(); ++i) {
            const QueueRow& row = queue_.Row(i);
            // The row's date is left out, so expected rows do not depend on the clock.
            rows.push_back(row.type + " " + row.file + " " + row.path + " " + row.settings + " " +
                           row.status);
        }
        return rows;
    }

    TempDir folder_;
    SettingsLL settings_;
    QueueModel queue_;
    int maxInSpoolers_ = 0;
    int spoolerTotal_ = 0;
    int spoolerCounts_ = 0;
    std::vector<bool> timerStates_;
    // Must stay below settings_ and queue_: members are built in declaration order, and the
    // monitor is handed both.
    FolderMonitor monitor_{settings_, queue_,
                           MonitorHooks{nullptr, nullptr, [this](bool on) { timerStates_.push_back(on); },
                                        [this] {
                                            // Counts each query. A limit of 0 means no limit; with
                                            // a limit of 3, a total of 3 answers false and 4
                                            // answers true.
                                            ++spoolerCounts_;
                                            return maxInSpoolers_ != 0 && maxInSpoolers_ < spoolerTotal_;
                                        },
                                        nullptr, "Unlocking",
                                        [this](const char* message, const char* detail) {
                                            errors_.push_back(std::string(message) + " (" + detail + ")");
                                        }}};
    std::vector<std::string> errors_;
    SettingsLLEntry* setting_ = nullptr;
};
