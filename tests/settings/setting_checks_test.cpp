// The checks every editor of settings makes before a setting is kept.
#include "settings/setting_checks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "settings/setting_fields.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(CheckSetting, FindsEachProblemInTheOrderShown) {
    TempDir dir;
    fs::create_directories(dir / "in");
    // The link gives the collection folder a second path, so comparing the path texts alone would
    // miss the match.
    fs::create_symlink(dir / "in", dir / "link");
    const std::string in = dir / "in";
    const std::string named =
        "PngMoveDir: The destination folder of PNG files must not be the collection folder";
    struct Case {
        const char* label;
        std::vector<std::pair<unsigned, std::string>> fields;  // over Name=New, Path=<in>
        std::vector<std::string> expected;                     // each problem's key, or its text's start
    };
    using E = SettingsLLEntry;
    // Setting names are compared with case, so "office" may stand beside "Office", but the e-mail
    // source matches the collection folder in other letters too. A trailing slash does not hide a
    // match either. The last row has two faults and expects both, the name first.
    const Case cases[] = {
        {"fine", {}, {}},
        {"no name", {{E::Name, ""}}, {"txtNameMustBeFilledIn"}},
        {"name of another setting", {{E::Name, "Office"}}, {"txtNameMustBeUnique"}},
        {"another setting's name in other letters", {{E::Name, "office"}}, {}},
        {"e-mail source is the collection folder in other letters",
         {{E::Path, "/srv/Mail"}, {E::EmlUseSpecificDir, "1"}, {E::EmlSpecificDir, "/srv/mail"}},
         {"txtCollectionFolderEMailSource"}},
        {"e-mail source not used", {{E::EmlSpecificDir, in}}, {}},
        {"move folder is the collection folder", {{E::PngMoveDir, in + "/"}}, {named}},
        {"move folder reaches the collection folder by a link", {{E::PngMoveDir, dir / "link"}}, {named}},
        {"move folder elsewhere", {{E::PngMoveDir, dir.Path()}}, {}},
        {"job files and e-mail",
         {{E::UseJobs, "1"}, {E::EMail, "1"}},
         {"UseJobs and EMail cannot both be set"}},
        {"no name and a move folder in the way",
         {{E::Name, ""}, {E::TifMoveDir, in}},
         {"txtNameMustBeFilledIn", "TifMoveDir: The destination folder of TIFF files"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SettingsLL list;
        // The list holds one other setting, which the name checks compare against.
        auto* office = new SettingsLLEntry;
        ApplyNewSettingDefaults(*office, "Courier New");
        office->SetField(E::Name, "Office");
        list.Append(office);
        SettingsLLEntry setting;
        ApplyNewSettingDefaults(setting, "Courier New");
        setting.SetField(E::Name, "New");
        setting.SetField(E::Path, in.c_str());
        // The row's fields are applied last, so they can replace the name and path set just above.
        for (const auto& [id, value] : c.fields) {
            setting.SetField(id, value.c_str());
        }
        // The null pointer says that the setting is new and replaces none in the list.
        const std::vector<SettingProblem> problems = CheckSetting(setting, list, nullptr);
        // Equal sizes are needed before the loop indexes expected, and they also catch a problem
        // reported in excess.
        ASSERT_EQ(problems.size(), c.expected.size());
        for (size_t i = 0; i < problems.size(); ++i) {
            const SettingProblem& p = problems[i];
            // rfind with position 0 matches only at the start of the text, so a row may give the
            // full key or just the beginning of a long message.
            EXPECT_TRUE(p.key == c.expected[i] || p.text.rfind(c.expected[i], 0) == 0)
                << p.key << " " << p.text;
        }
    }
}

TEST(CheckSetting, TheSettingBeingReplacedKeepsItsName) {
    SettingsLL list;
    auto* office = new SettingsLLEntry;
    office->SetField(SettingsLLEntry::Name, "Office");
    list.Append(office);
    SettingsLLEntry edited;
    edited.SetField(SettingsLLEntry::Name, "Office");
    // The entry being replaced is left out of the name comparison, so an edit may keep its own
    // name.
    EXPECT_TRUE(CheckSetting(edited, list, office).empty());
    // An entry that is itself in the list does not clash with itself, even when none is named as
    // replaced.
    EXPECT_TRUE(CheckSetting(*office, list, nullptr).empty());
    // The same name in a separate entry, with none replaced, is a duplicate and gives exactly one
    // problem.
    EXPECT_EQ(CheckSetting(edited, list, nullptr).size(), 1u);
}

}  // namespace
