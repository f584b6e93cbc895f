/*
 * Runs JobHistory against a real database file in a temporary folder and checks what can be read
 * back. Records go in through Record and come out through Find, Count and Get, while Prune removes
 * old ones and Stats keeps totals of its own. Stored results need a successful Open first; the
 * totals do not. Complaints arrive through the callback given at construction, so the tests can
 * check how many were made.
 */
#include "queue/job_history.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Times are in milliseconds. The start is set 1500 before the end, so a job ending at 200000 began
// at 198500 and lasted 1.5 s, which the duration test relies on.
JobRecord Job(const std::string& file, const std::string& setting, const std::string& outcome,
              long long ended) {
    JobRecord record;
    record.file = file;
    record.setting = setting;
    record.outcome = outcome;
    record.type = "PNG";
    record.started = ended - 1500;
    record.ended = ended;
    return record;
}

// Members are destroyed in reverse order, so the history goes before the error list its callback
// writes to and before the folder that holds its file. The callback captures this, so a History
// must stay where it was built.
struct History {
    TempDir dir{"kelvane-history"};
    std::vector<std::string> errors;
    JobHistory history{[this](const std::string& message, const std::string& detail) {
        errors.push_back(message + " (" + detail + ")");
    }};
    std::string Path() const { return dir / JobHistory::kFileName; }
};

std::vector<std::string> Files(const std::vector<JobRecord>& records) {
    std::vector<std::string> files;
    files.reserve(records.size());
    for (const JobRecord& record : records) {
        files.push_back(record.file);
    }
    return files;
}

}  // namespace

TEST(JobHistory, RecordsAreFoundNewestFirstByFilterAndPage) {
    History h;
    ASSERT_TRUE(h.history.Open(h.Path()));
    JobRecord full = Job("<img src=x onerror=alert(1)>.txt", "Office", "printed", 1000000);
    full.queued = 990000;
    full.folder = "/srv/in";
    full.size = 4;
    full.sha256 = "3a6eb0790f39ac87c94f3856b2dd2c5d110e6811602261a9a923d3bb23adc8b7";
    full.printer = "Laser";
    full.cupsJob = 17;
    full.pages = 3;
    full.disposition = "moved";
    full.place = "/srv/done";
    // Record has to leave the row's key in the record it is given: the test never sets full.id,
    // yet looks the job up by it below.
    ASSERT_TRUE(h.history.Record(full));
    for (auto [file, setting, outcome, ended] :
         {std::tuple{"b", "Fax", "failed", 2000000LL}, std::tuple{"c", "Office", "printed", 3000000LL},
          std::tuple{"d", "Office", "failed", 4000000LL}}) {
        JobRecord record = Job(file, setting, outcome, ended);
        ASSERT_TRUE(h.history.Record(record));
    }

    // A filter holds the earliest end time, the setting and the outcome; 0 or an empty text leaves
    // that condition out. The time limit is inclusive, as c ended at exactly 3000000 and is found.
    // Conditions are joined by "and": in the last case the first job is too old, b has another
    // setting and d failed, which leaves c.
    struct Case {
        const char* label;
        HistoryFilter filter;
        std::vector<std::string> files;
    } cases[] = {
        {"all", {}, {"d", "c", "b", full.file}},
        {"setting", {0, "Office", ""}, {"d", "c", full.file}},
        {"outcome", {0, "", "failed"}, {"d", "b"}},
        {"since", {3000000, "", ""}, {"d", "c"}},
        {"all three", {2000000, "Office", "printed"}, {"c"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Files(h.history.Find(c.filter, 0, 10)), c.files) << c.label;
        EXPECT_EQ(h.history.Count(c.filter), static_cast<long long>(c.files.size())) << c.label;
    }
    // Skips one and takes two: from d, c, b and the first job, that is c and b.
    EXPECT_EQ(Files(h.history.Find({}, 1, 2)), (std::vector<std::string>{"c", "b"}));

    std::optional<JobRecord> read = h.history.Get(full.id);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->file, full.file);
    EXPECT_EQ(read->queued, 990000);
    EXPECT_EQ(read->size, 4);
    EXPECT_EQ(read->sha256, full.sha256);
    EXPECT_EQ(read->cupsJob, 17);
    EXPECT_EQ(read->pages, 3);
    EXPECT_EQ(read->place, "/srv/done");
    // An unknown key is an empty result, not an error, so the error list checked next stays empty.
    EXPECT_EQ(h.history.Get(12345), std::nullopt);
    EXPECT_TRUE(h.errors.empty());

    // The settings tool reads what the server writes while it runs.
    JobHistory reader;
    std::string problem;
    ASSERT_TRUE(reader.OpenForReading(h.Path(), problem)) << problem;
    EXPECT_EQ(reader.Count({}), 4);
}

TEST(JobHistory, ADamagedDatabaseIsSetAsideAndStartedAnewWithOneErrorLine) {
    History h;
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before Open looks at the file.
        std::ofstream(h.Path(), std::ios::binary) << std::string(8192, 'x');  // not a database at all
    }
    ASSERT_TRUE(h.history.Open(h.Path()));
    ASSERT_EQ(h.errors.size(), 1u);
    // The end of the new name is left open here; just the part up to "damaged-" is fixed.
    EXPECT_NE(h.errors[0].find("it was set aside as " + h.Path() + ".damaged-"), std::string::npos)
        << h.errors[0];
    JobRecord record = Job("a", "Office", "printed", 1000);
    EXPECT_TRUE(h.history.Record(record));
    EXPECT_EQ(h.history.Count({}), 1);
    int aside = 0;
    for (const auto& entry : fs::directory_iterator(h.dir.Path())) {
        if (entry.path().filename().string().rfind("history.sqlite.damaged-", 0) == 0) {
            ++aside;
            EXPECT_EQ(fs::file_size(entry.path()), 8192u);  // kept as it was, for a person to look at
        }
    }
    EXPECT_EQ(aside, 1);
}

TEST(JobHistory, AHistoryThatCannotBeMadeStillCountsAndNeverThrows) {
    History h;
    EXPECT_FALSE(h.history.Open(h.dir / "no-such-folder/history.sqlite"));
    EXPECT_EQ(h.errors.size(), 1u);
    JobRecord record = Job("a", "Office", "printed", 5000);
    EXPECT_FALSE(h.history.Record(record));
    // The totals live apart from the database: the job is counted although Record returned false.
    EXPECT_EQ(h.history.Stats().jobs.at({"printed", "PNG", "Office"}), 1);
    EXPECT_TRUE(h.history.Find({}, 0, 10).empty());
}

TEST(JobHistory, PruningTakesOnlyJobsEndedBeforeTheLimitInBatches) {
    History h;
    ASSERT_TRUE(h.history.Open(h.Path()));
    for (long long ended = 1; ended <= 10; ++ended) {
        JobRecord record = Job("f" + std::to_string(ended), "Office", "printed", ended * 1000);
        ASSERT_TRUE(h.history.Record(record));
    }
    // Seven jobs end before 8000 and a call removes at most four, so the calls return 4, 3 and 0.
    // The limit itself is excluded: f8 ended at exactly 8000 and stays.
    EXPECT_EQ(h.history.Prune(8000, 4), 4);
    EXPECT_EQ(h.history.Prune(8000, 4), 3);
    EXPECT_EQ(h.history.Prune(8000, 4), 0);
    EXPECT_EQ(Files(h.history.Find({}, 0, 10)), (std::vector<std::string>{"f10", "f9", "f8"}));
}

TEST(JobHistory, StatsCountJobsPagesAndDurations) {
    History h;
    JobRecord quick = Job("a", "Office", "printed", 10000);
    quick.started = 9950;  // 0.05 s
    quick.pages = 2;
    JobRecord slow = Job("b", "Office", "printed", 100000);
    slow.started = 97000;  // 3 s
    slow.pages = 5;
    JobRecord failed = Job("c", "Fax", "failed", 200000);
    for (JobRecord* record : {&quick, &slow, &failed}) {
        h.history.Record(*record);
    }
    const JobStats& stats = h.history.Stats();
    EXPECT_EQ(stats.jobs.at({"printed", "PNG", "Office"}), 2);
    EXPECT_EQ(stats.jobs.at({"failed", "PNG", "Fax"}), 1);
    EXPECT_EQ(stats.pages.at("Office"), 7);
    EXPECT_EQ(stats.durationCount, 3);
    // A duration is counted in one bucket, the first whose limit it fits. Were the buckets
    // cumulative, index 4 would hold 2 and index 5 would hold 3.
    EXPECT_EQ(stats.durationBuckets[0], 1);  // <= 0.1 s
    EXPECT_EQ(stats.durationBuckets[4], 1);  // <= 2.5 s: the failed job's 1.5 s
    EXPECT_EQ(stats.durationBuckets[5], 1);  // <= 5 s
}
