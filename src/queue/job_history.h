// The job history: one record per finished job (times, the file as dropped with its size and SHA-256, the
// setting, type, printer, CUPS job id and pages, the outcome with its reason and where the file went) in
// an SQLite database in the program folder, and counters since the start for the metrics. A database that
// cannot be used is set aside and started anew with one error line; the history never stops printing.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

struct JobRecord {
    long long id = 0;      // given when recorded; newer jobs have larger ids
    long long queued = 0;  // milliseconds since the epoch; 0: not known
    long long started = 0;
    long long ended = 0;
    std::string file;    // the name the file was dropped with
    std::string folder;  // the collection folder
    long long size = -1;
    std::string sha256;  // lower-case hex; empty when the file could not be read
    std::string setting;
    std::string type;
    std::string printer;
    int cupsJob = 0;          // 0: no CUPS job (the built-in printer, or nothing printed)
    int pages = -1;           // -1: not known
    std::string outcome;      // "printed", "failed", "skipped"
    std::string reason;       // why, in words; empty for a plain print
    std::string disposition;  // "moved", "deleted", "set aside", "kept"
    std::string place;        // the folder it was moved to, or the path it was set aside as
};

struct HistoryFilter {
    long long since = 0;  // jobs that ended at or after this time (milliseconds since the epoch)
    std::string setting;  // empty: every setting
    std::string outcome;  // empty: every outcome
};

// Counters of the jobs recorded since the start.
struct JobStats {
    static constexpr double kDurationBounds[] = {0.1, 0.25, 0.5, 1, 2.5, 5, 10, 30, 60, 120, 300};
    static constexpr int kBuckets = sizeof(kDurationBounds) / sizeof(kDurationBounds[0]);

    std::map<std::tuple<std::string, std::string, std::string>, long long> jobs;  // outcome, type, setting
    std::map<std::string, long long> pages;                                       // by setting
    long long durationCount = 0;
    double durationSum = 0;
    long long durationBuckets[kBuckets] = {};  // jobs that took at most the bound (not cumulative)
};

class JobHistory {
  public:
    static constexpr const char* kFileName = "history.sqlite";
    // One error line (message, detail) for the error file.
    using ErrorLine = std::function<void(const std::string& message, const std::string& detail)>;

    explicit JobHistory(ErrorLine errorLine = {});
    ~JobHistory();
    JobHistory(const JobHistory&) = delete;
    JobHistory& operator=(const JobHistory&) = delete;

    // Opens or makes the database at `path` for writing. A file that is not a sound database is renamed
    // to `path` + ".damaged-" + the time and a new one is made, with one error line. False (history off,
    // with one error line) only when not even a new one can be made.
    bool Open(const std::string& path);
    // Opens an existing database for reading only (the settings tool); false with `problem` set otherwise.
    bool OpenForReading(const std::string& path, std::string& problem);
    bool IsOpen() const { return db_ != nullptr; }
    const std::string& Path() const { return path_; }

    // Stores the record and gives it its id; counts it in Stats() even when it cannot be stored. A database
    // found damaged here is set aside and started anew, and the record stored in the new one.
    bool Record(JobRecord& record);

    // Records matching `filter`, newest first, from `offset` on, at most `limit`.
    std::vector<JobRecord> Find(const HistoryFilter& filter, long long offset, int limit);
    long long Count(const HistoryFilter& filter);
    std::optional<JobRecord> Get(long long id);
    // Deletes at most `batch` records that ended before `before`; returns how many went.
    int Prune(long long before, int batch);

    const JobStats& Stats() const { return stats_; }

  private:
    bool OpenDatabase(const std::string& path, bool readOnly, std::string& problem);
    bool Prepare();
    void Close();
    // Renames the database (and its WAL files) aside and makes a new one; false when that fails too.
    bool StartAnew(const std::string& why);
    int Insert(const JobRecord& record);  // the SQLite result code
    void Tally(const JobRecord& record);

    ErrorLine errorLine_;
    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    JobStats stats_;
};
