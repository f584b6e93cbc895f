// How long the event loop stands still while the server prints one large file: the controller with job
// processing, as main() wires it but without a window, on a scratch program folder whose one setting
// prints TIFF files on KelvanePDF. A 5 ms timer stands in for the window's repaints; the longest gap
// between two of its ticks from the file's drop to its print is the longest time a window would have
// shown nothing new.
//
//   bench_event_stall FOLDER FILE.tif   prints "job_seconds=J ticks=T longest_stall_ms=S ended_at_s=E"
//                                       (E: when, from the drop, the longest stall ended)
//
// Used by run-event-stall-bench with a 1,000-page fax from bench_make_fax_tiff.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <string>

#include "queue/controller.h"
#include "queue/job_processor.h"
#include "settings/setting_fields.h"
#include "support/bench_program_folder.h"

namespace fs = std::filesystem;

namespace {

void WriteProgramFolder(const std::string& program) {
    SettingsLL list;
    auto* setting = new SettingsLLEntry();
    ApplyNewSettingDefaults(*setting, "Courier New");
    setting->SetField(SettingsLLEntry::Name, "Fax");
    setting->SetField(SettingsLLEntry::Path, (program + "in").c_str());
    setting->SetField(SettingsLLEntry::TifPrinter, "KelvanePDF");
    setting->SetField(SettingsLLEntry::TifMoveDir, (program + "done").c_str());
    list.Append(setting);
    fs::create_directories(program + "in");
    fs::create_directories(program + "done");
    SaveBenchProgramFolder(list, program);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FOLDER FILE.tif\n", argv[0]);
        return 2;
    }
    QGuiApplication application(argc, argv);
    const std::string program = std::string(argv[1]) + "/";
    const fs::path source = argv[2];
    WriteProgramFolder(program);

    Controller controller({program, program + "machine.ini", program + "user.ini"});
    JobProcessor processor(controller);
    controller.SetJobProcessor([&processor] { processor.ProcessJobs(); });
    controller.Start();

    const fs::path done = fs::path(program) / "done" / "fax.TIFF";
    QElapsedTimer job;
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    qint64 longestEndedAt = 0;
    long ticks = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (sinceTick.nsecsElapsed() > longest) {
            longest = sinceTick.nsecsElapsed();
            longestEndedAt = job.nsecsElapsed();
        }
        sinceTick.start();
        ++ticks;
        std::error_code ignored;
        if (fs::exists(done, ignored)) {
            std::printf("job_seconds=%.2f ticks=%ld longest_stall_ms=%.1f ended_at_s=%.2f\n",
                        job.nsecsElapsed() / 1e9, ticks, longest / 1e6, longestEndedAt / 1e9);
            tick.stop();
            QCoreApplication::quit();
        }
    });
    QTimer::singleShot(500, [&] {
        std::error_code error;
        fs::copy_file(source, fs::path(program) / "in" / "fax.tif", error);
        if (error) {
            std::fprintf(stderr, "cannot copy %s: %s\n", source.c_str(), error.message().c_str());
            QCoreApplication::exit(1);
            return;
        }
        // Old enough for the next collection pass.
        fs::last_write_time(fs::path(program) / "in" / "fax.tif",
                            fs::file_time_type::clock::now() - std::chrono::seconds(10));
        job.start();
        sinceTick.start();
        tick.start(5);
    });
    return QCoreApplication::exec();
}
