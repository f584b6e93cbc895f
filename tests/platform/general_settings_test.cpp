/*
 * Writes general settings to an ini file in a temporary folder and checks what comes back.
 * Fractions must arrive as whole numbers, a hive without the settings key must leave the caller's
 * struct untouched, and values missing under an existing key must come back as defaults. The hives
 * are made with WriteGeneralSettings, or with Registry directly where a test needs another key or
 * fewer values.
 */
#include "platform/general_settings.h"

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "support/temp_dir.h"

TEST(GeneralSettings, WrittenValuesAreReadBackAsWholeNumbers) {
    TempDir program;
    const std::string hive = program / "machine.ini";
    // The fractions are cut, not rounded: 30.7 is read back as 30 and 4.9 as 4, where rounding
    // would give 31 and 5.
    ASSERT_TRUE(WriteGeneralSettings(hive, {"/var/log/kelvane", 30.7, 4.9, "German"}));

    GeneralSettings read;
    ASSERT_TRUE(ReadGeneralSettings(hive, read));
    EXPECT_EQ(read.errorLogDir, "/var/log/kelvane");
    EXPECT_EQ(read.pollSecs, 30);
    EXPECT_EQ(read.maxInSpoolers, 4);
    EXPECT_EQ(read.language, "German");
}

TEST(GeneralSettings, WithoutTheKeyNothingIsRead) {
    TempDir program;
    const std::string hive = program / "machine.ini";
    {
        Registry registry(hive);
        ASSERT_TRUE(registry.OpenKey("\\SOFTWARE\\Other", true));
        // The value name is one the settings use, but it sits under another key, so a reader that
        // ignored the key would return /elsewhere.
        registry.WriteString("ErrorPath", "/elsewhere");
    }

    GeneralSettings values{"/kept", 5, 2, "French"};
    EXPECT_FALSE(ReadGeneralSettings(hive, values));
    EXPECT_EQ(values.errorLogDir, "/kept");
    EXPECT_EQ(values.pollSecs, 5);
    EXPECT_EQ(values.maxInSpoolers, 2);
    EXPECT_EQ(values.language, "French");
}

TEST(GeneralSettings, HistoryAndWebConsoleValuesRoundTripAndDefaultWhenAbsent) {
    TempDir program;
    const std::string hive = program / "machine.ini";
    GeneralSettings written;
    written.historyDays = 30;
    // Zero differs from the default port 8631, so this also shows that a stored zero is not taken
    // for an absent value.
    written.webPort = 0;
    written.webAddresses = "127.0.0.1, ::1";
    ASSERT_TRUE(WriteGeneralSettings(hive, written));
    GeneralSettings read;
    ASSERT_TRUE(ReadGeneralSettings(hive, read));
    EXPECT_EQ(read.historyDays, 30);
    EXPECT_EQ(read.webPort, 0);
    EXPECT_EQ(read.webAddresses, "127.0.0.1, ::1");

    // A hive written before these values existed leaves the defaults.
    const std::string older = program / "older.ini";
    {
        Registry registry(older);
        ASSERT_TRUE(registry.OpenKey(GeneralSettings::kMachineKey, true));
        registry.WriteString("ErrorPath", "/var/log");
        registry.WriteInteger("PollSecs", 2);
        registry.WriteInteger("MaxInSpoolers", 0);
        registry.WriteString("Language", "");
    }
    GeneralSettings defaults;
    ASSERT_TRUE(ReadGeneralSettings(older, defaults));
    EXPECT_EQ(defaults.historyDays, 90);
    EXPECT_EQ(defaults.webPort, 8631);
    EXPECT_EQ(defaults.webAddresses, "127.0.0.1");
}
