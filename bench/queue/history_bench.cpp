// The job history: writing one record into a history that grows to 100,000 jobs (each record its own
// commit, as the server writes them), and reading the newest page of 50 and a page filtered by setting
// from a full history, which is what the web console's history page asks first.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>

#include <filesystem>
#include <string>

#include "queue/job_history.h"

namespace fs = std::filesystem;

namespace {

constexpr int kJobs = 100000;

struct Folder {
    std::string path;
    Folder() {
        path = (fs::temp_directory_path() / "kelvane-history-bench-XXXXXX").string();
        if (!::mkdtemp(path.data())) {
            std::abort();
        }
    }
    ~Folder() { fs::remove_all(path); }
};

JobRecord Sample(int i) {
    // One job a second up to now: all of them inside the retention time, so that a server reading the
    // filled history does not prune them while it is measured.
    static const long long first = std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::system_clock::now().time_since_epoch())
                                       .count() -
                                   kJobs * 1000LL;
    JobRecord r;
    r.queued = first + i * 1000LL;
    r.started = r.queued + 200;
    r.ended = r.started + 1300;
    r.file = "scan-" + std::to_string(i) + ".tif";
    r.folder = "/srv/print/in";
    r.size = 48213 + i % 1000;
    r.sha256 = "3a6eb0790f39ac87c94f3856b2dd2c5d110e6811602261a9a923d3bb23adc8b7";
    r.setting = i % 3 == 0 ? "Fax" : "Office";
    r.type = "TIFF";
    r.printer = "Laser";
    r.cupsJob = i + 1;
    r.pages = 1 + i % 7;
    r.outcome = i % 50 == 0 ? "failed" : "printed";
    r.disposition = "moved";
    r.place = "/srv/print/done";
    return r;
}

// 100,000 records into one history, one commit each, as the server writes them; the time per iteration
// is the time per record.
void BM_RecordJob(benchmark::State& state) {
    Folder folder;
    JobHistory history;
    history.Open(folder.path + "/history.sqlite");
    int i = 0;
    for (auto _ : state) {
        JobRecord record = Sample(i++);
        benchmark::DoNotOptimize(history.Record(record));
    }
}
BENCHMARK(BM_RecordJob)->Iterations(kJobs)->Unit(benchmark::kMicrosecond);

// The first page of the history page (newest 50 and the total), unfiltered and filtered, from 100,000.
void BM_FirstPage(benchmark::State& state) {
    Folder folder;
    JobHistory history;
    history.Open(folder.path + "/history.sqlite");
    for (int i = 0; i < kJobs; ++i) {
        JobRecord record = Sample(i);
        history.Record(record);
    }
    HistoryFilter filter;
    if (state.range(0) == 1) {
        filter.setting = "Fax";
        filter.outcome = "failed";
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(history.Find(filter, 0, 50));
        benchmark::DoNotOptimize(history.Count(filter));
    }
}
BENCHMARK(BM_FirstPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

// With KELVANE_HISTORY_FILL=FILE, writes the 100,000 sample jobs into FILE and ends (run-web-console-bench
// fills a server's history so).
int main(int argc, char** argv) {
    if (const char* fill = std::getenv("KELVANE_HISTORY_FILL")) {
        JobHistory history;
        if (!history.Open(fill)) {
            return 1;
        }
        for (int i = 0; i < kJobs; ++i) {
            JobRecord record = Sample(i);
            history.Record(record);
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
