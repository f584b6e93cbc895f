#include "app/settings_tool.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

class SettingsToolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kelvane-tool-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern + "/";
    }
    void TearDown() override { fs::remove_all(folder_); }

    int Run(std::vector<std::string> args, const std::string& input = {}) {
        std::istringstream in(input);
        out_.str({});
        err_.str({});
        return RunSettingsTool(args, folder_, in, out_, err_);
    }

    std::string folder_;
    std::ostringstream out_, err_;
};

TEST_F(SettingsToolTest, AddShowSetListRemove) {
    EXPECT_EQ(Run({"add", "Office", "Path=/srv/in", "PngMoveDir=/srv/done", "WriteLogEntry=1"}), 0)
        << err_.str();
    EXPECT_TRUE(fs::exists(folder_ + "davodavovi.dat"));
    EXPECT_EQ(Run({"show", "Office"}), 0);
    std::string shown = out_.str();
    for (const char* line : {"Name=Office\n", "Path=/srv/in\n", "PngMoveDir=/srv/done\n", "WriteLogEntry=1\n",
                             "TifExtn=*.tif\n", "HTMLExtn=*.htm?\n", "JpgPrinter=default\n"}) {
        EXPECT_NE(shown.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 148);

    EXPECT_EQ(Run({"set", "Office", "TifPrinter=NONE"}), 0);
    EXPECT_EQ(Run({"add", "Second"}), 0);
    EXPECT_EQ(Run({"list"}), 0);
    EXPECT_EQ(out_.str(), "Office\nSecond\n");
    EXPECT_EQ(Run({"remove", "Office"}), 0);
    EXPECT_EQ(Run({"list"}), 0);
    EXPECT_EQ(out_.str(), "Second\n");
    EXPECT_EQ(Run({"show", "Office"}), 1);
}

TEST_F(SettingsToolTest, RefusesWhatTheDialogRefuses) {
    ASSERT_EQ(Run({"add", "Office", "Path=/srv/in"}), 0);
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"add", ""}, "Name must be filled in!"},
        {{"add", "Office"}, "Name must be unique!"},
        {{"set", "Office", "EmlUseSpecificDir=1", "EmlSpecificDir=/SRV/IN"},
         "Collection folder and email source must be different!"},
        {{"set", "Office", "UseJobs=1", "EMail=1"}, "UseJobs and EMail cannot both be set"},
        {{"set", "Office", "NoSuchField=1"}, "Unknown field: NoSuchField"},
        {{"set", "Office", "BmpWidth=5"}, "number out of range"},
        {{"set", "Office", "TifSkipPages=some"}, "expected none, odd, even or short"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.args), 1) << c.message;
        EXPECT_NE(err_.str().find(c.message), std::string::npos) << err_.str();
    }
    EXPECT_EQ(Run({"list"}), 0);
    EXPECT_EQ(out_.str(), "Office\n");  // nothing refused reached the file
    EXPECT_EQ(Run({"show", "Office"}), 0);
    EXPECT_NE(out_.str().find("UseJobs=0\n"), std::string::npos);
}

TEST_F(SettingsToolTest, ExportAndImportRoundTrip) {
    ASSERT_EQ(Run({"add", "A", "Path=/a", "JpgPrintMode=5"}), 0);
    ASSERT_EQ(Run({"add", "B", "Path=/b"}), 0);
    ASSERT_EQ(Run({"export"}), 0);
    std::string exported = out_.str();

    fs::remove(folder_ + "davodavovi.dat");
    EXPECT_EQ(Run({"import"}, exported), 0) << err_.str();
    EXPECT_EQ(Run({"export"}), 0);
    EXPECT_EQ(out_.str(), exported);

    EXPECT_EQ(Run({"import"}, "[A]\nPath=/changed\n[C]\nPath=/c\n"), 0);
    EXPECT_EQ(Run({"list"}), 0);
    EXPECT_EQ(out_.str(), "A\nB\nC\n");
    EXPECT_EQ(Run({"import"}, "[A]\nBmpWidth=1\n"), 1);
}

TEST_F(SettingsToolTest, GeneralSettingsAreWrittenTogether) {
    EXPECT_EQ(Run({"general", "PollSecs=5"}), 0) << err_.str();
    EXPECT_EQ(Run({"general"}), 0);
    EXPECT_EQ(out_.str(), "ErrorPath=\nPollSecs=5\nMaxInSpoolers=0\nLanguage=\n");
    EXPECT_EQ(Run({"general", "PollSecs=0"}), 1);
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_NE(out_.str().find("kelvane-settings"), std::string::npos);
}
