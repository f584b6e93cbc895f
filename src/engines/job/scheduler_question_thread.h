// One long-lived thread for the questions to the print scheduler that a job need not wait for at once.
// libcups keeps one connection per thread: the thread's connection lasts from one question to the next, where
// a thread per question would connect anew every time.
#pragma once

#include <functional>

// Runs `question` on the thread, after the questions handed over before it. The thread starts with the
// first question and lives as long as the process; a question must catch what it throws.
void AskOnSchedulerThread(std::function<void()> question);
