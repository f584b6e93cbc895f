#include "platform/general_settings.h"

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "support/temp_dir.h"

TEST(GeneralSettings, WrittenValuesAreReadBackAsWholeNumbers) {
    TempDir program;
    const std::string hive = program / "machine.ini";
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
        registry.WriteString("ErrorPath", "/elsewhere");
    }

    GeneralSettings values{"/kept", 5, 2, "French"};
    EXPECT_FALSE(ReadGeneralSettings(hive, values));
    EXPECT_EQ(values.errorLogDir, "/kept");
    EXPECT_EQ(values.pollSecs, 5);
    EXPECT_EQ(values.maxInSpoolers, 2);
    EXPECT_EQ(values.language, "French");
}
