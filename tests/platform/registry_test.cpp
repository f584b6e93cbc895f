/*
 * Runs Registry against ini files in temporary folders and checks both the text on disk and the
 * values read back. A key has to be opened before values are read or written. Each successful
 * write reaches the file at once, while reads answer from what the instance already holds, so
 * another instance sees a change only after calling OpenKey again. Integers are stored as "dword:"
 * and eight hex digits, which keeps their type apart from strings.
 */
#include "platform/registry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The first part of this path becomes the ini section and the rest a prefix of the value names, as
// the hand-written file in HandEditedIntegersAreRead shows.
const char kKey[] = "\\SOFTWARE\\TARNWICK\\DavodavOvi";

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class RegistryTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    // The "hive" subfolder is not made by the fixture, so the first write has to create it along
    // with the file.
    std::string FilePath() const { return dir_.path().toStdString() + "/hive/kelvane-machine.ini"; }

    QTemporaryDir dir_;
};

TEST_F(RegistryTest, AbsentKeyOpensOnlyWithCreate) {
    Registry registry(FilePath());
    EXPECT_FALSE(registry.OpenKey(kKey, false));
    EXPECT_FALSE(registry.HasCurrentKey());
    // A failed open leaves no current key, and then even a read throws instead of answering with a
    // default.
    EXPECT_THROW(registry.ReadInteger("PollSecs"), RegistryError);
    EXPECT_THROW(registry.WriteInteger("PollSecs", 1), RegistryError);

    ASSERT_TRUE(registry.OpenKey(kKey, true));
    EXPECT_FALSE(registry.ValueExists("PollSecs"));
    // A key holding nothing is not stored.
    EXPECT_FALSE(Registry(FilePath()).OpenKey(kKey, false));
}

TEST_F(RegistryTest, ValuesKeepTheirTypeAcrossTheFile) {
    {
        Registry registry(FilePath());
        ASSERT_TRUE(registry.OpenKey(kKey, true));
        registry.WriteInteger("PollSecs", 10);
        // A negative number is stored as its 32-bit two's complement pattern: -1 becomes ffffffff
        // and must come back as -1, not as 4294967295.
        registry.WriteInteger("MaxInSpoolers", -1);
        registry.WriteString("ErrorPath", "/var/log/kelvane, errors");
        // This string looks just like the stored form of the integer 10 and must still come back
        // as text.
        registry.WriteString("Language", "dword:0000000a");
        registry.WriteString("Empty", "");
    }
    const std::string text = ReadText(FilePath());
    EXPECT_NE(text.find("PollSecs=dword:0000000a"), std::string::npos) << text;
    EXPECT_NE(text.find("MaxInSpoolers=dword:ffffffff"), std::string::npos) << text;

    Registry registry(FilePath());
    // Outer backslashes do not matter.
    ASSERT_TRUE(registry.OpenKey("SOFTWARE\\TARNWICK\\DavodavOvi\\", false));
    EXPECT_EQ(registry.ReadInteger("PollSecs"), 10);
    EXPECT_EQ(registry.ReadInteger("MaxInSpoolers"), -1);
    EXPECT_EQ(registry.ReadString("ErrorPath"), "/var/log/kelvane, errors");
    EXPECT_EQ(registry.ReadString("Language"), "dword:0000000a");
    // ReadString gives an empty string for a missing value too, so only ValueExists can tell a
    // stored empty string from none.
    EXPECT_TRUE(registry.ValueExists("Empty"));
    EXPECT_EQ(registry.ReadString("Empty"), "");
    // A parent of a stored key can be opened although it has no values of its own; a sibling that
    // was never written cannot.
    EXPECT_TRUE(registry.OpenKey("\\SOFTWARE", false));
    EXPECT_FALSE(registry.OpenKey("\\SOFTWARE\\OTHER", false));
}

TEST_F(RegistryTest, AbsentOrWronglyTypedValuesBehaveLikeTheWindowsRegistry) {
    Registry registry(FilePath());
    ASSERT_TRUE(registry.OpenKey(kKey, true));
    registry.WriteInteger("PollSecs", 5);
    registry.WriteString("ErrorPath", "12");

    // The two types differ here: a missing integer throws, a missing string reads as empty. A
    // value of the other type throws either way, even the string "12", which could be parsed as a
    // number.
    EXPECT_THROW(registry.ReadInteger("Missing"), RegistryError);
    EXPECT_EQ(registry.ReadString("Missing"), "");
    EXPECT_THROW(registry.ReadInteger("ErrorPath"), RegistryError);
    EXPECT_THROW(registry.ReadString("PollSecs"), RegistryError);
    // Rewriting a value changes its type.
    registry.WriteString("PollSecs", "5");
    EXPECT_EQ(registry.ReadString("PollSecs"), "5");
    EXPECT_THROW(registry.ReadInteger("PollSecs"), RegistryError);
}

TEST_F(RegistryTest, HandEditedIntegersAreRead) {
    // Reading is looser than writing: fewer than eight digits and capital letters are accepted, so
    // 1E gives 1 * 16 + 14 = 30. Text that is not hexadecimal throws when the value is read, but
    // does not stop the key from opening.
    std::ofstream(dir_.path().toStdString() + "/edited.ini")
        << "[SOFTWARE]\nTARNWICK\\DavodavOvi\\PollSecs=dword:1E\nTARNWICK\\DavodavOvi\\Bad=dword:xyz\n";
    Registry registry(dir_.path().toStdString() + "/edited.ini");
    ASSERT_TRUE(registry.OpenKey(kKey, false));
    EXPECT_EQ(registry.ReadInteger("PollSecs"), 30);
    EXPECT_THROW(registry.ReadInteger("Bad"), RegistryError);
}

TEST_F(RegistryTest, WritesReplaceTheFileAndAreSeenByOtherInstances) {
    // Both instances are built before the file exists, so the reader can learn of the key only
    // through its later OpenKey calls.
    Registry reader(FilePath());
    Registry writer(FilePath());
    ASSERT_TRUE(writer.OpenKey(kKey, true));
    writer.WriteInteger("PollSecs", 1);
    struct stat before;
    ASSERT_EQ(stat(FilePath().c_str(), &before), 0);

    ASSERT_TRUE(reader.OpenKey(kKey, false));
    EXPECT_EQ(reader.ReadInteger("PollSecs"), 1);
    writer.WriteInteger("PollSecs", 2);
    struct stat after;
    ASSERT_EQ(stat(FilePath().c_str(), &after), 0);
    // A new inode: the file was written under another name and renamed over the old one.
    EXPECT_NE(before.st_ino, after.st_ino);

    ASSERT_TRUE(reader.OpenKey(kKey, false));
    EXPECT_EQ(reader.ReadInteger("PollSecs"), 2);

    // Another process (the settings program) replaces the file: opening the key again rereads it.
    const std::string text = ReadText(FilePath());
    const std::string other = FilePath() + ".other";
    // The added line has no section header of its own; it belongs to whichever section the file
    // ends with, which must be SOFTWARE for the key to match.
    std::ofstream(other) << text << "TARNWICK\\DavodavOvi\\Language=English\n";
    ASSERT_EQ(rename(other.c_str(), FilePath().c_str()), 0);
    // Replacing the file does not disturb an instance with an open key: it still answers from what
    // it loaded before, where Language is missing.
    EXPECT_EQ(reader.ReadString("Language"), "");
    ASSERT_TRUE(reader.OpenKey(kKey, false));
    EXPECT_EQ(reader.ReadString("Language"), "English");
}

TEST_F(RegistryTest, AFailedWriteThrowsAndLeavesNoValue) {
    // A plain file in place of a folder makes the write fail for root as well, which a folder
    // without write permission would not.
    std::ofstream(dir_.path().toStdString() + "/blocker") << "a file where the folder should be";
    Registry registry(dir_.path().toStdString() + "/blocker/kelvane-machine.ini");
    ASSERT_TRUE(registry.OpenKey(kKey, true));
    EXPECT_THROW(registry.WriteInteger("PollSecs", 3), RegistryError);
    // The value must also be gone from memory, or the next successful write would carry PollSecs=3
    // into the file.
    EXPECT_FALSE(registry.ValueExists("PollSecs"));

    // Once the file can be written, later writes work and the failed one stays lost.
    ASSERT_EQ(unlink((dir_.path().toStdString() + "/blocker").c_str()), 0);
    registry.WriteInteger("MaxInSpoolers", 4);
    const std::string text = ReadText(dir_.path().toStdString() + "/blocker/kelvane-machine.ini");
    EXPECT_NE(text.find("MaxInSpoolers=dword:00000004"), std::string::npos) << text;
    EXPECT_EQ(text.find("PollSecs"), std::string::npos) << text;
}

TEST(RegistryPathTest, HivesHaveTheirDefaultFiles) {
    // The program folder may be given with or without its final slash; both give the same path.
    EXPECT_EQ(Registry::DefaultPath(Registry::Hive::LocalMachine, "/opt/kelvane/"),
              "/opt/kelvane/kelvane-machine.ini");
    EXPECT_EQ(Registry::DefaultPath(Registry::Hive::LocalMachine, "/opt/kelvane"),
              "/opt/kelvane/kelvane-machine.ini");

    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // The value is copied because setenv may invalidate the pointer from getenv; afterwards that
    // pointer is only compared with null.
    const std::string saved = old != nullptr ? old : "";
    setenv("XDG_CONFIG_HOME", config.path().toUtf8().constData(), 1);
    EXPECT_EQ(Registry::DefaultPath(Registry::Hive::CurrentUser, "/opt/kelvane/"),
              config.path().toStdString() + "/kelvane/kelvane-user.ini");
    if (old != nullptr) {
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
}

}  // namespace
