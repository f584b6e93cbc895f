// Bounded work per document: a document that finishes no page for a time limit is stopped with an error
// line naming the limit, so that one hostile or broken file cannot hold the server for ever; a long
// document that keeps finishing pages is never cut. The clock starts with each job (engine_frame.h) and is
// wound up again at every page the printer object begins; the engines check it in their own loops (a line
// of text, a page, a picture) and stop there.
//
// A library call that does not come back (a QTextDocument layout) cannot be stopped from outside without
// leaving the process in an unknown state, so the engines that hand documents to such calls bound what
// they hand over instead (rtf_text_document.h: table nesting, word length).
#pragma once

#include <chrono>
#include <functional>

#include "engines/job/printer_error.h"

// The default limit: no page finished for this long stops a document.
inline constexpr int kNoProgressLimitSeconds = 60;

class NoProgressError : public PrinterError {
  public:
    explicit NoProgressError(int limitSeconds);
};

// Starts the clock for a new job with `limitSeconds` (0 or less: no limit).
void StartProgressClock(int limitSeconds = kNoProgressLimitSeconds);
// A page was finished (or begun): the limit counts from now.
void NoteProgress();
// Throws NoProgressError when the limit has passed since the job started or its last page.
void CheckProgress();

// What the clock reads the time from: the steady clock, or a test's own (an empty function restores the
// steady clock).
void SetProgressTimeSource(std::function<std::chrono::steady_clock::time_point()> source);
