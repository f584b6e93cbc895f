/*
 * Stores finished jobs in an SQLite table, reads them back by filter or id, and keeps running
 * counters in memory. Opening for writing checks the file, sets up the schema and prepares one
 * INSERT statement that Record reuses for each job. When opening fails, or an insert reports
 * damage, StartAnew renames the files aside and opens a fresh database under the same path.
 * Queries prepare their own short-lived statements and give empty results when there is no
 * connection.
 */
#include "queue/job_history.h"

#include <sqlite3.h>

#include <cstdio>
#include <ctime>

namespace {

// Run at each opening for writing, so every statement must be harmless when its table or index
// exists. AUTOINCREMENT keeps SQLite from giving a pruned job's id to a later one.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS jobs ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, queued INTEGER, started INTEGER, ended INTEGER NOT NULL,"
    " file TEXT NOT NULL, folder TEXT, size INTEGER, sha256 TEXT, setting TEXT, type TEXT, printer TEXT,"
    " cups_job INTEGER, pages INTEGER, outcome TEXT NOT NULL, reason TEXT, disposition TEXT, place TEXT);"
    "CREATE INDEX IF NOT EXISTS jobs_ended ON jobs(ended);"
    "CREATE INDEX IF NOT EXISTS jobs_setting ON jobs(setting, id);"
    "CREATE INDEX IF NOT EXISTS jobs_outcome ON jobs(outcome, id);";

// ReadRow reads these by position, so the order here and its column numbers must change together.
constexpr const char* kColumns =
    "id, queued, started, ended, file, folder, size, sha256, setting, type, printer, cups_job, pages, "
    "outcome,"
    " reason, disposition, place";

// The filter's WHERE clause; its parameters are ?1 (since), ?2 (setting), ?3 (outcome).
constexpr const char* kWhere =
    " WHERE ended >= ?1 AND (?2 = '' OR setting = ?2) AND (?3 = '' OR outcome = ?3)";

// Extended result codes carry the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267, and
// 267 & 0xff gives 11, SQLITE_CORRUPT.
bool IsDamage(int code) {
    code &= 0xff;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

// A NULL column gives a null pointer, from which a std::string must not be built; it becomes an
// empty string.
std::string Text(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text ? reinterpret_cast<const char*>(text) : "";
}

JobRecord ReadRow(sqlite3_stmt* s) {
    JobRecord r;
    r.id = sqlite3_column_int64(s, 0);
    r.queued = sqlite3_column_int64(s, 1);
    r.started = sqlite3_column_int64(s, 2);
    r.ended = sqlite3_column_int64(s, 3);
    r.file = Text(s, 4);
    r.folder = Text(s, 5);
    // NULL stands for an unknown size, which the record holds as -1; read as a plain integer it
    // would come back as 0, a real size.
    r.size = sqlite3_column_type(s, 6) == SQLITE_NULL ? -1 : sqlite3_column_int64(s, 6);
    r.sha256 = Text(s, 7);
    r.setting = Text(s, 8);
    r.type = Text(s, 9);
    r.printer = Text(s, 10);
    r.cupsJob = sqlite3_column_int(s, 11);
    r.pages = sqlite3_column_type(s, 12) == SQLITE_NULL ? -1 : sqlite3_column_int(s, 12);
    r.outcome = Text(s, 13);
    r.reason = Text(s, 14);
    r.disposition = Text(s, 15);
    r.place = Text(s, 16);
    return r;
}

// Fills ?1 to ?3 of kWhere, so a query that adds parameters of its own has to number them from ?4.
void BindFilter(sqlite3_stmt* s, const HistoryFilter& filter) {
    sqlite3_bind_int64(s, 1, filter.since);
    sqlite3_bind_text(s, 2, filter.setting.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 3, filter.outcome.c_str(), -1, SQLITE_TRANSIENT);
}

// A statement that is finalized however the scope is left.
struct Statement {
    sqlite3_stmt* s = nullptr;
    Statement(sqlite3* db, const std::string& sql) {
        if (db) {
            sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
        }
    }
    ~Statement() { sqlite3_finalize(s); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
};

std::string TimeSuffix() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%S", &local);
    return text;
}

}  // namespace

JobHistory::JobHistory(ErrorLine errorLine) : errorLine_(std::move(errorLine)) {}

JobHistory::~JobHistory() {
    Close();
}

// The insert statement belongs to the connection and goes first. Both pointers are cleared, so
// closing twice, or without an open database, does no harm.
void JobHistory::Close() {
    sqlite3_finalize(insert_);
    insert_ = nullptr;
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool JobHistory::OpenDatabase(const std::string& path, bool readOnly, std::string& problem) {
    Close();
    path_ = path;
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    // NOMUTEX leaves out SQLite's own lock on the connection, so two threads must not use this
    // object's database at the same time.
    int code = sqlite3_open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    auto fail = [&](const char* what) {
        // The message is taken before Close, which frees the handle it is read from. SQLite may
        // leave no handle at all, and then the result code supplies the text.
        problem = std::string(what) + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code));
        Close();
        return false;
    };
    if (code != SQLITE_OK) {
        return fail("cannot open");
    }
    sqlite3_busy_timeout(db_, 2000);
    {
        // A file that is not a database fails its first read; a damaged one fails the quick check.
        Statement check(db_, "PRAGMA quick_check");
        if (!check.s) {
            return fail("not a database");
        }
        code = sqlite3_step(check.s);
        if (code != SQLITE_ROW || Text(check.s, 0) != "ok") {
            problem = code == SQLITE_ROW ? "damaged: " + Text(check.s, 0)
                                         : std::string("damaged: ") + sqlite3_errmsg(db_);
            // Finalized by hand so that Close has no statement left holding the connection open;
            // the null keeps the destructor from finalizing it again.
            sqlite3_finalize(check.s);
            check.s = nullptr;
            Close();
            return false;
        }
    }
    // Reading needs neither the schema nor the insert statement, and a read-only connection could
    // not create the tables.
    if (readOnly) {
        return true;
    }
    // WAL with NORMAL synchronisation: a commit is a write to the log, not a wait for the disk; a power
    // cut may lose the last records but never damages the older ones.
    if (sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr) !=
            SQLITE_OK ||
        sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        return fail("cannot set up");
    }
    // Comes after the schema, because SQLite cannot prepare an INSERT into a table that does not
    // exist yet.
    if (!Prepare()) {
        return fail("cannot prepare");
    }
    return true;
}

// Leaves out id, which SQLite assigns. The placeholders count from 1 in column order, so parameter
// n here is also column n in ReadRow, where id takes column 0.
bool JobHistory::Prepare() {
    return sqlite3_prepare_v2(
               db_,
               "INSERT INTO jobs (queued, started, ended, file, folder, size, sha256, setting, type,"
               " printer, cups_job, pages, outcome, reason, disposition, place)"
               " VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
               -1, &insert_, nullptr) == SQLITE_OK;
}

bool JobHistory::Open(const std::string& path) {
    std::string problem;
    if (OpenDatabase(path, false, problem)) {
        return true;
    }
    path_ = path;
    return StartAnew(problem);
}

bool JobHistory::OpenForReading(const std::string& path, std::string& problem) {
    return OpenDatabase(path, true, problem);
}

// Closes first, so the old connection is done with the files before they are renamed. A reopening
// that fails ends here with the error line and is not tried again.
bool JobHistory::StartAnew(const std::string& why) {
    Close();
    const std::string aside = path_ + ".damaged-" + TimeSuffix();
    bool moved = std::rename(path_.c_str(), aside.c_str()) == 0;
    // The log files follow the database under its new name, as in
    // "history.sqlite.damaged-20240305T140709-wal", so that the new database does not meet an old
    // log. They may not exist, so failures are ignored.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::rename((path_ + suffix).c_str(), (aside + suffix).c_str());
    }
    std::string problem;
    bool opened = OpenDatabase(path_, false, problem);
    if (errorLine_) {
        if (opened) {
            errorLine_("The job history could not be used (" + why + "); it was set aside" +
                           (moved ? " as " + aside : std::string()) + " and started anew.",
                       path_);
        } else {
            errorLine_("The job history cannot be used (" + why + ", then " + problem +
                           "); jobs are printed without it.",
                       path_);
        }
    }
    return opened;
}

// Texts are bound by pointer without a copy, so the record must stay unchanged until the bindings
// are cleared below. Negative size and pages are stored as NULL.
int JobHistory::Insert(const JobRecord& r) {
    sqlite3_stmt* s = insert_;
    sqlite3_reset(s);
    sqlite3_bind_int64(s, 1, r.queued);
    sqlite3_bind_int64(s, 2, r.started);
    sqlite3_bind_int64(s, 3, r.ended);
    sqlite3_bind_text(s, 4, r.file.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 5, r.folder.c_str(), -1, SQLITE_STATIC);
    if (r.size >= 0) {
        sqlite3_bind_int64(s, 6, r.size);
    } else {
        sqlite3_bind_null(s, 6);
    }
    sqlite3_bind_text(s, 7, r.sha256.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 8, r.setting.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 9, r.type.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 10, r.printer.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_int(s, 11, r.cupsJob);
    if (r.pages >= 0) {
        sqlite3_bind_int(s, 12, r.pages);
    } else {
        sqlite3_bind_null(s, 12);
    }
    sqlite3_bind_text(s, 13, r.outcome.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 14, r.reason.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 15, r.disposition.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 16, r.place.c_str(), -1, SQLITE_STATIC);
    int code = sqlite3_step(s);
    sqlite3_clear_bindings(s);
    sqlite3_reset(s);
    // Damage is not reported here, since Record answers it with StartAnew, which writes its own
    // line.
    if (code != SQLITE_DONE && !IsDamage(code) && errorLine_) {
        errorLine_(std::string("A job could not be written to the job history: ") + sqlite3_errstr(code),
                   r.file);
    }
    return code;
}

// Tries at most twice, the second time in the fresh database, whose ids begin again at 1. If
// starting anew fails, the connection stays closed and later calls only count their jobs.
bool JobHistory::Record(JobRecord& record) {
    Tally(record);
    if (!db_) {
        return false;
    }
    int code = Insert(record);
    if (IsDamage(code) && StartAnew("damaged")) {
        code = Insert(record);
    }
    if (code != SQLITE_DONE) {
        return false;
    }
    record.id = sqlite3_last_insert_rowid(db_);
    return true;
}

void JobHistory::Tally(const JobRecord& record) {
    ++stats_.jobs[{record.outcome, record.type, record.setting}];
    if (record.pages > 0) {
        stats_.pages[record.setting] += record.pages;
    }
    // Jobs with no known start, or with an end before it because the clock was set back, have no
    // usable duration.
    if (record.started > 0 && record.ended >= record.started) {
        double seconds = static_cast<double>(record.ended - record.started) / 1000.0;
        ++stats_.durationCount;
        stats_.durationSum += seconds;
        // Takes the first bound that is large enough: 400 ms is 0.4 s, passes 0.1 and 0.25 and
        // counts under 0.5. A job over 300 s enters no bucket but is still in durationCount and
        // durationSum.
        for (int i = 0; i < JobStats::kBuckets; ++i) {
            if (seconds <= JobStats::kDurationBounds[i]) {
                ++stats_.durationBuckets[i];
                break;
            }
        }
    }
}

// Offset 20 with limit 10 gives the 21st to 30th newest matches. An error while stepping ends the
// list early, without a sign to the caller.
std::vector<JobRecord> JobHistory::Find(const HistoryFilter& filter, long long offset, int limit) {
    std::vector<JobRecord> records;
    Statement s(db_, std::string("SELECT ") + kColumns + " FROM jobs" + kWhere +
                         " ORDER BY id DESC LIMIT ?4 OFFSET ?5");
    if (!s.s) {
        return records;
    }
    BindFilter(s.s, filter);
    sqlite3_bind_int(s.s, 4, limit);
    sqlite3_bind_int64(s.s, 5, offset);
    while (sqlite3_step(s.s) == SQLITE_ROW) {
        records.push_back(ReadRow(s.s));
    }
    return records;
}

// Shares its WHERE clause with Find, so the total fits the pages; 0 can also mean that the query
// failed.
long long JobHistory::Count(const HistoryFilter& filter) {
    Statement s(db_, std::string("SELECT COUNT(*) FROM jobs") + kWhere);
    if (!s.s) {
        return 0;
    }
    BindFilter(s.s, filter);
    return sqlite3_step(s.s) == SQLITE_ROW ? sqlite3_column_int64(s.s, 0) : 0;
}

std::optional<JobRecord> JobHistory::Get(long long id) {
    Statement s(db_, std::string("SELECT ") + kColumns + " FROM jobs WHERE id = ?1");
    if (!s.s) {
        return std::nullopt;
    }
    sqlite3_bind_int64(s.s, 1, id);
    if (sqlite3_step(s.s) != SQLITE_ROW) {
        return std::nullopt;
    }
    // The row is copied into the record before the statement is finalized, which would invalidate
    // SQLite's text pointers.
    return ReadRow(s.s);
}

// The inner SELECT carries the limit because SQLite's DELETE accepts LIMIT only in special builds.
// A job that ended exactly at the given time stays. A result of 0 means nothing was old enough or
// the deletion failed.
int JobHistory::Prune(long long before, int batch) {
    Statement s(db_, "DELETE FROM jobs WHERE id IN (SELECT id FROM jobs WHERE ended < ?1 LIMIT ?2)");
    if (!s.s) {
        return 0;
    }
    sqlite3_bind_int64(s.s, 1, before);
    sqlite3_bind_int(s.s, 2, batch);
    return sqlite3_step(s.s) == SQLITE_DONE ? sqlite3_changes(db_) : 0;
}
