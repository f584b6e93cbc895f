#include "queue/delivery_record.h"

#include <functional>

#include "queue_fixture.h"

namespace {

struct StaleCase {
    const char* label;
    std::function<void(const std::string& locked)> after;  // what happens to the file after its delivery
    bool delivered;                                        // the record still stands for the file there
};

}  // namespace

// A record stands only for the file it was written for: gone, or replaced by a new file dropped under the
// same name, the record is stale, says nothing about the file there now, and the clean-up removes it.
TEST(DeliveryRecordTest, ARecordStandsOnlyForItsOwnFile) {
    const StaleCase cases[] = {
        {"file still there", [](const std::string&) {}, true},
        {"file moved away", [](const std::string& locked) { fs::remove(locked); }, false},
        {"new file under the same name",
         [](const std::string& locked) {
             fs::remove(locked);
             WriteFile(locked, "a new file with other content", 5);
         },
         false},
    };
    for (const StaleCase& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir folder;
        const std::string locked = folder / "invoice_kv@lk_TXT";
        WriteFile(locked, "dropped");
        std::string problem;
        ASSERT_TRUE(DeliveryRecord::Write(locked, problem)) << problem;
        EXPECT_EQ(FilesIn(folder.Path()),
                  (std::set<std::string>{"invoice_kv@lk_TXT", ".invoice_kv@lk_TXT.delivered"}));
        c.after(locked);
        EXPECT_EQ(DeliveryRecord::Delivered(locked), c.delivered);
        EXPECT_EQ(DeliveryRecord::RemoveStale(folder.Path()), c.delivered ? 0 : 1);
        EXPECT_EQ(fs::exists(DeliveryRecord::PathOf(locked)), c.delivered);
    }
}

TEST(DeliveryRecordTest, HiddenFilesOfOthersAndLongNamesAreHandled) {
    TempDir folder;
    WriteFile(folder / ".notes.delivered", "someone else's file");
    const std::string locked = folder / (std::string(240, 'x') + "_kv@lk_TIFF");
    WriteFile(locked);
    std::string problem;
    ASSERT_TRUE(DeliveryRecord::Write(locked, problem)) << problem;
    EXPECT_LE(fs::path(DeliveryRecord::PathOf(locked)).filename().string().size(), 255u);
    EXPECT_TRUE(DeliveryRecord::Delivered(locked));
    EXPECT_EQ(DeliveryRecord::RemoveStale(folder.Path()), 0);
    EXPECT_TRUE(fs::exists(folder / ".notes.delivered"));

    DeliveryRecord::Remove(locked);
    EXPECT_FALSE(DeliveryRecord::Delivered(locked));
    EXPECT_EQ(FilesIn(folder.Path()),
              (std::set<std::string>{".notes.delivered", fs::path(locked).filename().string()}));
    // Prepared for a delivery that never came, its file gone since: cleared away too.
    const std::string late = folder / "late_kv@lk_TXT";
    WriteFile(late);
    ASSERT_TRUE(DeliveryRecord::Prepare(late, problem)) << problem;
    EXPECT_FALSE(DeliveryRecord::Delivered(late));
    fs::remove(late);
    EXPECT_EQ(DeliveryRecord::RemoveStale(folder.Path()), 1);
    EXPECT_EQ(FilesIn(folder.Path()).size(), 2u);
}
