// Choosing a job's printer without waiting for the scheduler's answer. Every job asks the scheduler whether
// its printer can take it, a round trip that costs about as long as drawing a small page and more on a busy
// machine. When the setting chose a CUPS printer that could take jobs the last time, the job starts drawing
// for that printer at once while the question runs on a thread of its own (scheduler_question_thread.h);
// nothing goes to CUPS before the answer has confirmed the printer (ConfirmPrinterForJob). An answer that
// chooses otherwise (another printer, or one that cannot take the job now) stops the job before it reached
// CUPS, and the job runs again on the answer, as it would have had it waited.
#pragma once

#include <future>
#include <string>

#include "engines/job/printer_setup.h"

class PrinterChoiceAhead {
  public:
    // Chooses for the setting's printer name as ChoosePrinter does, asking in the name of this thread's CUPS
    // user, but leaves the question running when it has the setting's last ready answer to start on.
    explicit PrinterChoiceAhead(const std::string& setting);
    ~PrinterChoiceAhead();
    PrinterChoiceAhead(const PrinterChoiceAhead&) = delete;
    PrinterChoiceAhead& operator=(const PrinterChoiceAhead&) = delete;

    // The choice to start the job on.
    const PrinterChoice& Choice() const { return choice_; }
    // True when the answer came before a document went to CUPS and chose otherwise than Choice(): the job
    // stopped (Waiting) and is to run again on Answer().
    bool Overtaken() const { return state_ == State::Overtaken; }
    const PrinterChoice& Answer() const { return answer_; }

  private:
    friend void ConfirmPrinterForJob();
    void Confirm();

    enum class State { Answered, Pending, Overtaken };
    PrinterChoice choice_;
    PrinterChoice answer_;
    State state_ = State::Answered;
    std::future<PrinterChoice> pending_;
    PrinterChoiceAhead* saved_;
};

// Called before a document goes to CUPS. Returns at once unless a PrinterChoiceAhead lives on this thread
// with its answer to come: then waits for the answer, and throws PrinterWaiting when it is not the printer
// the job started on, able to take jobs (PrinterChoiceAhead::Overtaken).
void ConfirmPrinterForJob();
