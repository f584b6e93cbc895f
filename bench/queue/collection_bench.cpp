// One collection pass over a folder of 10,000 matching files, against the floor: a plain loop of rename()
// calls over the same number of files. Files are made (and given back their names) outside the timing.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/open_writers.h"
#include "queue/folder_monitor.h"
#include "settings/setting_fields.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 10000;

std::string MakeFolder() {
    std::string pattern = (fs::temp_directory_path() / "kelvane-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::abort();
    }
    return pattern;
}

void MakeFiles(const std::string& folder) {
    struct timeval old[2];
    ::gettimeofday(&old[0], nullptr);
    old[0].tv_sec -= 60;
    old[1] = old[0];
    for (int i = 0; i < kFiles; ++i) {
        std::string path = folder + "/scan" + std::to_string(i) + ".tif";
        std::ofstream(path) << "x";
        ::utimes(path.c_str(), old);
    }
}

void BM_RenameLoop(benchmark::State& state) {
    std::string folder = MakeFolder();
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(folder);
        fs::create_directory(folder);
        MakeFiles(folder);
        state.ResumeTiming();
        for (int i = 0; i < kFiles; ++i) {
            std::string name = folder + "/scan" + std::to_string(i);
            ::rename((name + ".tif").c_str(), (name + "_kv@lk_TIFF").c_str());
        }
    }
    fs::remove_all(folder);
    state.counters["files/s"] =
        benchmark::Counter(static_cast<double>(kFiles) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_CollectionPass(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    std::string folder = MakeFolder();
    SettingsLL settings;
    auto* setting = new SettingsLLEntry();
    ApplyNewSettingDefaults(*setting, "Courier New");
    setting->SetField(SettingsLLEntry::Name, "Bench");
    setting->SetField(SettingsLLEntry::Path, folder.c_str());
    settings.Append(setting);
    QueueModel queue;
    int statusTexts = 0;
    // A new monitor for each pass, made and dropped outside the timing: a pass starts from an empty queue,
    // whose server holds no claims yet (closing 10,000 claimed files belongs to their disposal).
    std::optional<FolderMonitor> monitor;
    for (auto _ : state) {
        state.PauseTiming();
        monitor.reset();
        queue.Clear();
        fs::remove_all(folder);
        fs::create_directory(folder);
        MakeFiles(folder);
        monitor.emplace(settings, queue,
                        MonitorHooks{[&](const std::string&) { ++statusTexts; },
                                     [] { QCoreApplication::processEvents(); }, nullptr, nullptr, nullptr,
                                     "Unlocking", nullptr});
        state.ResumeTiming();
        monitor->MonitorFolders(false);
        if (queue.Count() != kFiles) {
            state.SkipWithError("not every file was collected");
        }
    }
    fs::remove_all(folder);
    state.counters["files/s"] =
        benchmark::Counter(static_cast<double>(kFiles) * state.iterations(), benchmark::Counter::kIsRate);
}

// The question a pass asks /proc about the files it would collect (100 new files) while this process holds
// 10,000 queued files open for reading and writing, as a server holds its queue's claims: the snapshot of
// every writer a pass took before, against the scan that reads the access mode only of the candidates.
struct HeldQueue {
    HeldQueue() : folder(MakeFolder()) {
        for (int i = 0; i < kFiles; ++i) {
            const std::string path = folder + "/queued" + std::to_string(i);
            std::ofstream(path) << "x";
            held.push_back(::open(path.c_str(), O_RDWR | O_CLOEXEC));
        }
        for (int i = 0; i < 100; ++i) {
            const std::string path = folder + "/new" + std::to_string(i);
            std::ofstream(path) << "x";
            struct stat st {};
            ::stat(path.c_str(), &st);
            candidates.emplace_back(st.st_dev, st.st_ino);
        }
    }
    ~HeldQueue() {
        for (const int fd : held) {
            ::close(fd);
        }
        fs::remove_all(folder);
    }
    std::string folder;
    std::vector<int> held;
    std::vector<std::pair<dev_t, ino_t>> candidates;
};

void BM_WritersEveryFile(benchmark::State& state) {
    HeldQueue queue;
    for (auto _ : state) {
        const OpenWriters writers = OpenWriters::Scan();
        int heldOpen = 0;
        for (const auto& [device, inode] : queue.candidates) {
            heldOpen += writers.Contains(device, inode) ? 1 : 0;
        }
        benchmark::DoNotOptimize(heldOpen);
    }
}

void BM_WritersAmongCandidates(benchmark::State& state) {
    HeldQueue queue;
    for (auto _ : state) {
        const OpenWriters writers = OpenWriters::Among(queue.candidates);
        int heldOpen = 0;
        for (const auto& [device, inode] : queue.candidates) {
            heldOpen += writers.Contains(device, inode) ? 1 : 0;
        }
        benchmark::DoNotOptimize(heldOpen);
    }
}

}  // namespace

BENCHMARK(BM_WritersEveryFile)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_WritersAmongCandidates)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_RenameLoop)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_CollectionPass)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK_MAIN();
