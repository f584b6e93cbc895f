/*
 * Turns a setting's printer name into a choice and applies it, with the job's device settings, to
 * the printer object. A choice is looked for first in the job's own choice, then in the built-in
 * name, then in the answers the pass keeps, and only after these is the scheduler asked. The job
 * and pass scopes are thread-local pointers that their objects set and restore, so they must end
 * in reverse order on the thread that made them. The last ready answers are shared by all threads
 * under a mutex.
 */
#include "engines/job/printer_setup.h"

#include <exception>
#include <map>
#include <mutex>
#include <string>

#include "core/dyn_string.h"
#include "engines/job/device_mode.h"
#include "engines/job/printer_error.h"

namespace {

// The message of the exception being handled.
std::string CurrentMessage() {
    // Rethrows the exception in flight to learn its type, so this may only be called inside a
    // catch block; elsewhere the bare throw would end the process.
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

thread_local const PrinterChoice* jobChoice = nullptr;
thread_local PrinterAnswersForPass* passAnswers = nullptr;

// The last answer of every setting name that chose a CUPS printer able to take jobs, from any thread.
struct LastAnswers {
    std::mutex mutex;
    std::map<std::string, PrinterChoice> ready;
};

LastAnswers& LastAnswersOfSettings() {
    static LastAnswers last;
    return last;
}

}  // namespace

std::optional<PrinterChoice> ChoiceWithoutQuestion(const std::string& setting) {
    // The setting name must match too: a job that asks for a second printer under another name
    // gets its own answer, not the job's choice.
    if (jobChoice != nullptr && jobChoice->setting == setting) {
        return *jobChoice;
    }
    if (setting == kBuiltinPdfPrinter) {
        PrinterChoice choice;
        choice.setting = setting;
        choice.printer = kBuiltinPdfPrinter;
        return choice;
    }
    if (passAnswers != nullptr) {
        if (const PrinterChoice* kept = passAnswers->Reuse(setting)) {
            return *kept;
        }
    }
    return std::nullopt;
}

PrinterChoice AskSchedulerAbout(const std::string& setting) {
    PrinterChoice choice;
    choice.setting = setting;
    const bool byDefault = setting == "default";
    // An empty name asks for the system default, so the setting "default" is translated here and
    // the word itself is never looked up as a queue.
    const CupsDestination destination = FindCupsDestination(byDefault ? std::string() : setting);
    choice.readiness = destination.readiness;
    if (destination.readiness == PrinterReadiness::SchedulerDown) {
        // Never the built-in printer in place of a CUPS one: the job goes, or waits, for the scheduler.
        choice.printer = byDefault ? std::string() : setting;
    } else {
        choice.printer = destination.name.empty() ? kBuiltinPdfPrinter : destination.name;
    }
    // The lock is taken only after the scheduler has answered, so a slow round trip does not hold
    // up other threads that read or store answers.
    LastAnswers& last = LastAnswersOfSettings();
    const std::lock_guard lock(last.mutex);
    if (choice.readiness == PrinterReadiness::Ready && choice.printer != kBuiltinPdfPrinter) {
        last.ready[setting] = choice;
    } else {
        // An answer that is not ready also removes the older ready one; otherwise the next job
        // would start drawing for a printer known to be unable to take it.
        last.ready.erase(setting);
    }
    return choice;
}

std::optional<PrinterChoice> LastReadyAnswer(const std::string& setting) {
    LastAnswers& last = LastAnswersOfSettings();
    const std::lock_guard lock(last.mutex);
    const auto found = last.ready.find(setting);
    // Returns a copy made under the lock, since another thread may replace or erase the entry as
    // soon as the lock is released.
    return found != last.ready.end() ? std::optional(found->second) : std::nullopt;
}

void KeepForPass(const PrinterChoice& choice) {
    if (passAnswers != nullptr && choice.readiness == PrinterReadiness::Ready) {
        passAnswers->Keep(choice);
    }
}

void CheckPrinterReady(const PrinterChoice& choice) {
    switch (choice.readiness) {
        case PrinterReadiness::Ready:
            return;
        case PrinterReadiness::SchedulerDown:
            throw PrinterWaiting(WaitReason::SchedulerDown, "The print scheduler cannot be reached");
        case PrinterReadiness::Stopped:
            throw PrinterWaiting(WaitReason::PrinterStopped, "The printer is stopped");
        case PrinterReadiness::Rejecting:
            throw PrinterWaiting(WaitReason::PrinterRejecting, "The printer does not accept jobs");
    }
}

PrinterChoice ChoosePrinter(const std::string& setting) {
    if (std::optional<PrinterChoice> known = ChoiceWithoutQuestion(setting)) {
        return *known;
    }
    PrinterChoice choice = AskSchedulerAbout(setting);
    KeepForPass(choice);
    return choice;
}

PrinterAnswersForPass::PrinterAnswersForPass(std::chrono::milliseconds maxAge, int maxUses)
    : maxAge_(maxAge), maxUses_(maxUses), saved_(passAnswers) {
    passAnswers = this;
}

PrinterAnswersForPass::~PrinterAnswersForPass() {
    passAnswers = saved_;
}

const PrinterChoice* PrinterAnswersForPass::Reuse(const std::string& setting) {
    auto found = answers_.find(setting);
    if (found == answers_.end()) {
        return nullptr;
    }
    Answer& answer = found->second;
    // Uses count reuses, not the job that asked: with maxUses 50 the answer is handed out fifty
    // times after that job, and the next call erases it. Reaching maxAge exactly also expires it,
    // so a maxAge of 0 reuses nothing.
    if (answer.uses >= maxUses_ || std::chrono::steady_clock::now() - answer.askedAt >= maxAge_) {
        answers_.erase(found);
        return nullptr;
    }
    ++answer.uses;
    // Points into the map: valid until this setting's answer is erased or the pass ends, and
    // overwritten in place by a later Keep, so the caller copies it.
    return &answer.choice;
}

void PrinterAnswersForPass::Keep(const PrinterChoice& choice) {
    // Replaces an older answer for the same setting and starts its age and use count afresh.
    answers_[choice.setting] = Answer{choice, std::chrono::steady_clock::now(), 0};
}

ChosenForJob::ChosenForJob(const PrinterChoice& choice) : saved_(jobChoice) {
    // Only the address is kept, so the choice must outlive this object and stay in place.
    jobChoice = &choice;
}

ChosenForJob::~ChosenForJob() {
    jobChoice = saved_;
}

std::string PrinterChosenForJob() {
    return jobChoice != nullptr && jobChoice->readiness == PrinterReadiness::Ready ? jobChoice->printer
                                                                                   : std::string();
}

void SelectPtr(Printer& printer, const std::string& name) {
    const PrinterChoice choice = ChoosePrinter(name);
    // Without a scheduler the printer object keeps what Select makes of an empty name.
    printer.Select(choice.readiness == PrinterReadiness::SchedulerDown ? std::string() : choice.printer);
}

void SetPtr(Printer& printer, ErrorReporter& errors, const std::string& name, int orientation, int widthMm,
            int heightMm, bool color, bool setPaperSize) {
    try {
        SelectPtr(printer, name);
        // Read after the printer is selected and before the first write, so that ReSetPtr gets
        // back the settings as they stood before this job's changes.
        printer.Saved() = ReadDeviceMode(printer.Device());
        WriteOrientation(printer.Device(), orientation != 0 ? DeviceMode::kLandscape : DeviceMode::kPortrait);
        if (setPaperSize) {
            // The paper size is passed in tenths of a millimetre: a width of 127 mm becomes 1270.
            WritePaper(printer.Device(), DeviceMode::kUserPaper, widthMm * 10, heightMm * 10);
        }
        WriteColor(printer.Device(), color);
    } catch (...) {
        errors.WriteErrorLine(CurrentMessage().c_str(), name.c_str());
        DynString line;
        line.Format(
            "SetPtr - Printer = %s, Orientation = %d, Width = %d, Height = %d, Color = %d, SetPaperSize = %d",
            name.c_str(), orientation, widthMm, heightMm, color ? 1 : 0, setPaperSize ? 1 : 0);
        errors.WriteErrorLine("SetPtr", line.Text());
    }
}

void ReSetPtr(Printer& printer, ErrorReporter& errors) {
    try {
        const DeviceMode saved = printer.Saved();
        WriteOrientation(printer.Device(), saved.orientation);
        WritePaper(printer.Device(), saved.paperSize, saved.paperWidth, saved.paperLength);
        WriteColor(printer.Device(), saved.color);
    } catch (...) {
        errors.WriteErrorLine(CurrentMessage().c_str(), "");
        errors.WriteErrorLine("ReSetPtr", "failed");
    }
}
