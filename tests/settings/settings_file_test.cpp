/*
 * Checks how a list of settings is written to its data file, read back and recovered at startup,
 * down to the exact bytes. The fixture gives a test its own folder and path; tests fill a
 * SettingsLL, save it or write raw bytes, load into a list and compare names, fields or file
 * content. LoadSettingsFile reports damage by throwing an int, SaveSettingsFile reports failure
 * with SettingsFileError, and LoadSettingsAtStartup returns a status and an error text instead.
 * Lists are walked with a cursor, so Rewind has to come before the first Next.
 */
#include "settings/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "settings/setting_fields.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

// gtest builds a new fixture object for each test, so each one gets its own TempDir and starts
// without a data file. SetUp has to set folder_ first, because path_ is derived from it.
class SettingsFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = dir_.Slashed();
        path_ = SettingsFilePath(folder_);
    }

    Bytes ReadBytes(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        // A file that cannot be opened yields no bytes, so a missing file and an empty one look
        // alike here.
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    void WriteBytes(const std::string& path, const Bytes& bytes) const {
        // Opening the stream this way truncates an existing file, so a case in a loop leaves
        // nothing behind for the next one.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Hands back the appended entry so that a test can set further fields on it. The pointer
    // refers to the object now in the list, and the tests do not delete it themselves.
    static SettingsLLEntry* AddSetting(SettingsLL& list, const char* name) {
        auto* entry = new SettingsLLEntry();
        entry->SetField(SettingsLLEntry::Name, name);
        list.Append(entry);
        return entry;
    }
    static std::vector<std::string> Names(SettingsLL& list) {
        std::vector<std::string> names;
        // Next continues from wherever the cursor stands, so without the rewind a list that was
        // already walked would give too few names. A null from Next ends the loop.
        list.Rewind();
        while (auto* entry = static_cast<SettingsLLEntry*>(list.Next())) {
            names.emplace_back(entry->GetField(SettingsLLEntry::Name));
        }
        return names;
    }

    TempDir dir_{"kelvane-settings"};
    std::string folder_;
    std::string path_;
};

// One setting "A" followed by one setting "B" as the data file holds them.
const Bytes kTwoSettings = {0xF0, 0xF2, 0x01, 0x04, 0x00, 0x00, 0x00, 0x02, 0x41, 0x01, 0x00, 0xF3,
                            0x01, 0x04, 0x00, 0x00, 0x00, 0x02, 0x42, 0x01, 0x00, 0xF3, 0xF1};

}  // namespace

TEST_F(SettingsFileTest, WritesTheDocumentedBytes) {
    SettingsLL list;
    SaveSettingsFile(list, path_);
    EXPECT_EQ(ReadBytes(path_), (Bytes{0xF0, 0xF2, 0xF1}));

    // One setting puts ten bytes between 0xF2 and 0xF1: nine for the item with the name and 0xF3
    // to end the entry. The file grows from 3 to 13 bytes.
    AddSetting(list, "A");
    SaveSettingsFile(list, path_);
    EXPECT_EQ(ReadBytes(path_),
              (Bytes{0xF0, 0xF2, 0x01, 0x04, 0x00, 0x00, 0x00, 0x02, 0x41, 0x01, 0x00, 0xF3, 0xF1}));
    EXPECT_EQ(fs::path(path_).filename(), "davodavovi.dat");
}

TEST_F(SettingsFileTest, ASettingHoldingAllFieldsSurvivesARoundTrip) {
    SettingsLL list;
    SettingsLLEntry* original = AddSetting(list, "Office");
    ApplyNewSettingDefaults(*original, "Courier New");
    for (const FieldInfo& field : AllSettingFields()) {
        // Name and id together make the value unique, for example HTMLExtn-81, so two fields
        // swapped on saving or loading would show up.
        std::string value = std::string(field.name) + "-" + std::to_string(field.id);
        original->SetField(field.id, value.c_str());
    }
    SaveSettingsFile(list, path_);

    SettingsLL loaded;
    LoadSettingsFile(loaded, path_);
    // Has to be an ASSERT, since the entry returned by Next is dereferenced below.
    ASSERT_EQ(loaded.Count(), 1);
    loaded.Rewind();
    auto* entry = static_cast<SettingsLLEntry*>(loaded.Next());
    EXPECT_EQ(entry->Fields().FieldCount(), 148);
    for (const FieldInfo& field : AllSettingFields()) {
        std::string expected = std::string(field.name) + "-" + std::to_string(field.id);
        EXPECT_EQ(entry->GetField(field.id), expected);
    }
}

TEST_F(SettingsFileTest, DamagedStreamsParseAsFarAsTheDamage) {
    struct Case {
        const char* label;
        Bytes bytes;
        // True when loading must throw; the entries listed in names must be in the list even then.
        bool fails;
        std::vector<std::string> names;  // settings in the list afterwards
    } cases[] = {
        {"two settings", kTwoSettings, false, {"A", "B"}},
        {"tail after the end marker",
         [] {
             Bytes b = kTwoSettings;
             b.insert(b.end(), {1, 2, 3, 0xF3});
             return b;
         }(),
         false,
         {"A", "B"}},
        {"extra entry end between entries",
         [] {
             Bytes b = kTwoSettings;
             // Byte 11 already ends the first entry, so a second 0xF3 at index 12 closes an entry
             // without items. It loads as a setting with an empty name between A and B.
             b.insert(b.begin() + 12, 0xF3);
             return b;
         }(),
         false,
         {"A", "", "B"}},
        {"two items in one entry keep the second",
         {0xF0, 0xF2, 0x01, 0x04, 0, 0,    0,   0x02, 'A', 0x01, 0,
          0x01, 0x04, 0,    0,    0, 0x02, 'C', 0x01, 0,   0xF3, 0xF1},
         false,
         {"C"}},
        {"item of another type",
         [] {
             Bytes b = kTwoSettings;
             // Index 12 is the type byte of the second entry's item. The entry has been started by
             // then, so it stays in the list without a name.
             b[12] = 0x02;
             return b;
         }(),
         true,
         {"A", ""}},
        {"first byte wrong",
         [] {
             Bytes b = kTwoSettings;
             b[0] = 0x00;
             return b;
         }(),
         true,
         {}},
        {"item running past the end",
         [] {
             Bytes b = kTwoSettings;
             // Index 13 is the low byte of the item's length. Raising it from 4 to 0x40 makes the
             // item claim 64 bytes, more than the 23-byte file has left.
             b[13] = 0x40;
             return b;
         }(),
         true,
         {"A", ""}},
        {"no end marker", Bytes(kTwoSettings.begin(), kTwoSettings.end() - 1), true, {"A", "B"}},
        {"empty file", {}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        WriteBytes(path_, c.bytes);
        SettingsLL list;
        // No case expects this name afterwards, not even the empty file, so loading must drop the
        // previous content before parsing can fail.
        AddSetting(list, "old");
        bool failed = false;
        try {
            LoadSettingsFile(list, path_);
        } catch (int code) {
            // Damage is reported as the int 1 whatever its kind; an exception of another type
            // would escape and fail the test.
            EXPECT_EQ(code, 1);
            failed = true;
        }
        EXPECT_EQ(failed, c.fails);
        EXPECT_EQ(Names(list), c.names);
    }
}

TEST_F(SettingsFileTest, StartupWithoutADataFileCreatesAnEmptyOne) {
    SettingsLL list;
    std::string error;
    EXPECT_EQ(LoadSettingsAtStartup(list, path_, error), StartupLoad::Created);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(ReadBytes(path_), (Bytes{0xF0, 0xF2, 0xF1}));
    // A missing file is not damage, so no copy may be set aside.
    EXPECT_FALSE(fs::exists(path_ + ".damaged"));
}

TEST_F(SettingsFileTest, StartupWithADamagedFileKeepsACopyAndWritesBackWhatWasRead) {
    Bytes damaged = kTwoSettings;
    damaged[12] = 0x07;  // the second setting's item has a foreign type
    WriteBytes(path_, damaged);

    SettingsLL list;
    std::string error;
    EXPECT_EQ(LoadSettingsAtStartup(list, path_, error), StartupLoad::Repaired);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadBytes(path_ + ".damaged"), damaged);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"A", ""}));

    // Loads the rewritten file with the strict loader. Had the damaged bytes still been in place,
    // this call would throw and end the test.
    SettingsLL reloaded;
    LoadSettingsFile(reloaded, path_);
    EXPECT_EQ(Names(reloaded), (std::vector<std::string>{"A", ""}));

    // A second damage keeps its own copy; the first one's stays as it was.
    Bytes second = damaged;
    // One extra byte makes the second damaged file differ from the first, so the comparisons below
    // can tell which copy holds which content.
    second.push_back(0x42);
    WriteBytes(path_, second);
    SettingsLL again;
    EXPECT_EQ(LoadSettingsAtStartup(again, path_, error), StartupLoad::Repaired);
    EXPECT_EQ(ReadBytes(path_ + ".damaged"), damaged);
    EXPECT_EQ(ReadBytes(path_ + ".damaged.2"), second);
}

TEST_F(SettingsFileTest, SavingReplacesTheFileWholeAndLeavesNoTemporaryFile) {
    SettingsLL list;
    AddSetting(list, "one");
    AddSetting(list, "two");
    AddSetting(list, "three");
    SaveSettingsFile(list, path_);
    ::chmod(path_.c_str(), 0640);

    // Two calls to Next pass over "one" and "two"; the third, inside Remove, returns "three". The
    // next save is therefore shorter than the file it replaces.
    list.Rewind();
    list.Next();
    list.Next();
    list.Remove(list.Next(), true);
    SaveSettingsFile(list, path_);

    SettingsLL reloaded;
    LoadSettingsFile(reloaded, path_);
    EXPECT_EQ(Names(reloaded), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(ReadBytes(path_).back(), 0xF1);  // nothing of the longer old content is left behind it
    // The mode 0640 set before the second save must survive the replacement of the file.
    EXPECT_EQ(fs::status(path_).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Counts whatever is in the folder: the data file alone gives 1, a leftover temporary file
    // would make it 2.
    int files = 0;
    for ([[maybe_unused]] const auto& item : fs::directory_iterator(folder_)) {
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST_F(SettingsFileTest, AFileThatCannotBeWrittenThrowsAndKeepsTheOldContent) {
    SettingsLL list;
    AddSetting(list, "kept");
    SaveSettingsFile(list, path_);
    Bytes before = ReadBytes(path_);

    AddSetting(list, "new");
    // The folder "missing" does not exist, so saving must fail rather than create it.
    EXPECT_THROW(SaveSettingsFile(list, folder_ + "missing/" + kSettingsFileName), SettingsFileError);
    // A "folder" that is really a file: the temporary file cannot be created.
    EXPECT_THROW(SaveSettingsFile(list, path_ + "/davodavovi.dat"), SettingsFileError);
    EXPECT_EQ(ReadBytes(path_), before);
    // A failed save leaves the list in memory as it was, with both "kept" and "new".
    EXPECT_EQ(list.Count(), 2);
}
