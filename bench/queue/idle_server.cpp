// The server's controller with job processing, as main() wires it but without a window, on a scratch
// program folder of SETTINGS settings (each collecting from a folder of its own, printing on KelvanePDF) with
// PollSecs 1. Two measurements, both printed to standard output:
//
//   bench_idle_server idle FOLDER SETTINGS SECONDS   the CPU time (user + system) the process spent idle
//                                                    for SECONDS after its start-up, in seconds
//   bench_idle_server drop FOLDER SETTINGS COUNT     COUNT times: a text file is written and closed into
//                                                    the first collection folder, and the time until it
//                                                    is printed (moved to done/ after KelvanePDF wrote
//                                                    it, as note.TXT) is printed, in seconds
//
// Used by run-idle-bench, which compares the first with a shell loop polling the same folders.
#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "queue/controller.h"
#include "queue/job_processor.h"
#include "settings/setting_fields.h"
#include "support/bench_program_folder.h"

namespace fs = std::filesystem;

namespace {

double CpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void WriteProgramFolder(const std::string& program, int settings) {
    SettingsLL list;
    for (int i = 0; i < settings; ++i) {
        const std::string folder = program + "in" + std::to_string(i);
        fs::create_directories(folder);
        auto* setting = new SettingsLLEntry();
        ApplyNewSettingDefaults(*setting, "Courier New");
        setting->SetField(SettingsLLEntry::Name, ("Setting" + std::to_string(i)).c_str());
        setting->SetField(SettingsLLEntry::Path, folder.c_str());
        setting->SetField(SettingsLLEntry::TxtPrinter, "KelvanePDF");
        setting->SetField(SettingsLLEntry::TxtMoveDir, (program + "done").c_str());
        list.Append(setting);
    }
    fs::create_directories(program + "done");
    SaveBenchProgramFolder(list, program);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s idle|drop FOLDER SETTINGS SECONDS|COUNT\n", argv[0]);
        return 2;
    }
    // Text is laid out with fonts, which need the GUI application (offscreen).
    QGuiApplication application(argc, argv);
    const std::string mode = argv[1];
    const std::string program = std::string(argv[2]) + "/";
    const int settings = std::atoi(argv[3]);
    const int amount = std::atoi(argv[4]);
    WriteProgramFolder(program, settings);

    Controller controller({program, program + "machine.ini", program + "user.ini"});
    JobProcessor processor(controller);
    controller.SetJobProcessor([&processor] { processor.ProcessJobs(); });
    controller.Start();

    if (mode == "idle") {
        // The first seconds hold the start-up's passes; the idle time is measured after them.
        QTimer::singleShot(2000, [&] {
            const double start = CpuSeconds();
            QTimer::singleShot(amount * 1000, [&, start] {
                std::printf("%.3f\n", CpuSeconds() - start);
                QCoreApplication::quit();
            });
        });
        return QCoreApplication::exec();
    }

    int dropped = 0;
    QElapsedTimer clock;
    QTimer watch;
    const auto drop = [&] {
        const std::string name = "note" + std::to_string(dropped);
        {
            std::ofstream file(program + "in0/" + name + ".txt");
            file << "A note to print.\n";
        }
        clock.start();
    };
    QObject::connect(&watch, &QTimer::timeout, [&] {
        std::error_code ignored;
        if (fs::exists(program + "done/note" + std::to_string(dropped) + ".TXT", ignored)) {
            std::printf("%.3f\n", clock.nsecsElapsed() / 1e9);
            std::fflush(stdout);
            if (++dropped == amount) {
                QCoreApplication::quit();
                return;
            }
            drop();
        }
    });
    QTimer::singleShot(1500, [&] {
        drop();
        watch.start(5);
    });
    return QCoreApplication::exec();
}
