// A temporary program folder with a controller started on it, message boxes answered by the test, and a
// language file written on request: what the window and dialog tests share.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "queue/controller.h"
#include "settings/setting_fields.h"
#include "settings/settings_file.h"
#include "support/qt_application.h"
#include "support/temp_dir.h"
#include "ui/user_prompts.h"

// Gives each test its own program folder and lets it set up, start and observe a controller there.
// SetUp creates the folder, after which a test writes machine.ini and the settings file and only
// then calls Start, which builds the controller on those paths. Prompts from Answering replace
// real boxes by recording messages and questions in the fixture, so no test blocks on a dialog.
struct ShownMessage {
    QString caption;
    QString text;
    QMessageBox::Icon icon;
};

class UiFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // Widgets need a QApplication before the first of them is built.
        EnsureQtApplication<QApplication>();
        program_ = programDir_.Path();
        std::filesystem::create_directory(program_ + "/in");
    }
    // Destroys the controller while the folder and the recorded lists still exist; an override
    // must call this as well.
    void TearDown() override { controller_.reset(); }

    std::string DataFile() const { return program_ + "/" + kSettingsFileName; }

    // Writes the settings data file with one setting per name, each with the defaults of a new setting.
    void WriteSettings(const std::vector<std::string>& names) {
        SettingsLL list;
        for (const std::string& name : names) {
            auto* setting = new SettingsLLEntry();
            // Defaults go in first, so that the name and path set below are not overwritten by
            // them.
            ApplyNewSettingDefaults(*setting, "Courier New");
            setting->SetField(SettingsLLEntry::Name, name.c_str());
            setting->SetField(SettingsLLEntry::Path, (program_ + "/in").c_str());
            list.Append(setting);
        }
        SaveSettingsFile(list, DataFile());
    }

    void SetLanguage(const std::string& language) {
        Registry machine(program_ + "/machine.ini");
        // A failed ASSERT leaves only this function; the calling test carries on.
        ASSERT_TRUE(machine.OpenKey(Controller::kMachineKey, true));
        machine.WriteString("ErrorPath", program_);
        machine.WriteInteger("PollSecs", 1);
        machine.WriteInteger("MaxInSpoolers", 0);
        machine.WriteString("Language", language);
    }

    Controller& Start() {
        // The reference returned is valid until TearDown or the next call, which replaces the
        // controller.
        controller_ = std::make_unique<Controller>(
            Controller::Locations{program_ + "/", program_ + "/machine.ini", program_ + "/user.ini"});
        controller_->Start();
        return *controller_;
    }

    UserPrompts Answering() {
        // Both callbacks hold this, so they must not be called once the fixture is gone.
        return {[this](const QString& caption, const QString& text, QMessageBox::Icon icon) {
                    messages_.push_back({caption, text, icon});
                },
                [this](const QString& text) {
                    questions_.push_back(text);
                    return answer_;
                }};
    }

    // The texts of the messages shown so far, in order.
    QStringList ShownTexts() const {
        QStringList texts;
        for (const ShownMessage& m : messages_) {
            texts << m.text;
        }
        return texts;
    }

    std::vector<std::string> Names(SettingsLL& list) {
        std::vector<std::string> names;
        // Next moves a position kept in the list, so the walk starts with Rewind and ends at the
        // null after the last entry; an empty list gives no names.
        list.Rewind();
        while (auto* setting = static_cast<SettingsLLEntry*>(list.Next())) {
            names.push_back(setting->GetField(SettingsLLEntry::Name));
        }
        return names;
    }

    std::vector<std::string> NamesOnDisk() {
        // Loads into a fresh list, so the result shows what was saved and not what a controller
        // holds in memory.
        SettingsLL list;
        LoadSettingsFile(list, DataFile());
        return Names(list);
    }

    // Declared first and therefore destroyed last, after everything that may use the folder.
    TempDir programDir_{"kelvane-ui"};
    std::string program_;
    std::unique_ptr<Controller> controller_;
    std::vector<ShownMessage> messages_;
    std::vector<QString> questions_;
    bool answer_ = true;
};
