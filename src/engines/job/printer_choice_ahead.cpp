/*
 * Starts a job on the setting's last ready answer while a new question to the scheduler runs on
 * another thread. The constructor settles the choice at once or leaves a future pending, and
 * registers the object for its thread, where ConfirmPrinterForJob finds it and blocks on that
 * future. The destructor restores the previous registration, so nested objects must end in reverse
 * order.
 */
#include "engines/job/printer_choice_ahead.h"

#include <cups/cups.h>

#include <memory>
#include <optional>
#include <utility>

#include "engines/job/printer_error.h"
#include "engines/job/scheduler_question_thread.h"

namespace {

thread_local PrinterChoiceAhead* jobAhead = nullptr;

}  // namespace

PrinterChoiceAhead::PrinterChoiceAhead(const std::string& setting) : saved_(jobAhead) {
    jobAhead = this;
    if (std::optional<PrinterChoice> known = ChoiceWithoutQuestion(setting)) {
        choice_ = std::move(*known);
        return;
    }
    std::optional<PrinterChoice> last = LastReadyAnswer(setting);
    if (!last) {
        choice_ = AskSchedulerAbout(setting);
        KeepForPass(choice_);
        return;
    }
    choice_ = std::move(*last);
    auto question =
        std::make_shared<std::packaged_task<PrinterChoice()>>([setting, user = std::string(cupsUser())] {
            // CUPS keeps the user per thread, so the job's user is carried over before asking.
            cupsSetUser(user.c_str());
            return AskSchedulerAbout(setting);
        });
    pending_ = question->get_future();
    state_ = State::Pending;
    AskOnSchedulerThread([question] { (*question)(); });
}

PrinterChoiceAhead::~PrinterChoiceAhead() {
    // An answer still to come is dropped; the question thread remembers it as the setting's last.
    jobAhead = saved_;
}

void PrinterChoiceAhead::Confirm() {
    if (state_ != State::Pending) {
        return;
    }
    answer_ = pending_.get();
    if (answer_.readiness == PrinterReadiness::Ready && answer_.printer == choice_.printer) {
        state_ = State::Answered;
        KeepForPass(answer_);
        return;
    }
    state_ = State::Overtaken;
    // Throws for an unready answer; the next throw is reached only when a ready answer names
    // another printer.
    CheckPrinterReady(answer_);
    throw PrinterWaiting(WaitReason::None, "The printer chosen for the job changed");
}

void ConfirmPrinterForJob() {
    if (jobAhead != nullptr) {
        jobAhead->Confirm();
    }
}
