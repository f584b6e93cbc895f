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

// A record prepared for a job under way is written at once and counts only once committed; committed, it is
// the same record Write makes. One whose file is not there reports it, and Commit then fails too.
TEST(DeliveryRecordTest, APreparedRecordCountsOnlyOnceCommitted) {
    TempDir folder;
    const std::string locked = folder / "report_kv@lk_PNG";
    WriteFile(locked, "dropped");
    std::string problem;
    {
        DeliveryRecord::Preparation preparation(locked);
        ASSERT_TRUE(preparation.Written(problem)) << problem;
        EXPECT_TRUE(fs::exists(DeliveryRecord::PathOf(locked) + ".tmp"));
        EXPECT_FALSE(DeliveryRecord::Delivered(locked));
        ASSERT_TRUE(preparation.Wait(problem)) << problem;
        ASSERT_TRUE(DeliveryRecord::Commit(locked, problem)) << problem;
        EXPECT_TRUE(DeliveryRecord::Delivered(locked));
        EXPECT_TRUE(preparation.Wait(problem)) << "waiting again changes nothing";
    }
    EXPECT_EQ(FilesIn(folder.Path()),
              (std::set<std::string>{"report_kv@lk_PNG", ".report_kv@lk_PNG.delivered"}));

    // Never delivered: removed while its flush may still run, nothing is left.
    const std::string failed = folder / "failed_kv@lk_PNG";
    WriteFile(failed);
    {
        DeliveryRecord::Preparation preparation(failed);
        DeliveryRecord::Remove(failed);
    }
    EXPECT_FALSE(fs::exists(DeliveryRecord::PathOf(failed) + ".tmp"));

    const std::string gone = folder / "gone_kv@lk_PNG";
    DeliveryRecord::Preparation preparation(gone);
    EXPECT_FALSE(preparation.Written(problem));
    EXPECT_NE(problem.find("is not there"), std::string::npos) << problem;
    problem.clear();
    EXPECT_FALSE(preparation.Wait(problem));
    EXPECT_NE(problem.find("is not there"), std::string::npos) << problem;
    EXPECT_FALSE(DeliveryRecord::Commit(gone, problem));
    EXPECT_FALSE(DeliveryRecord::Delivered(gone));
}
