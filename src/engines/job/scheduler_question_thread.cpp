/*
 * Queues callables under a mutex and runs them one at a time, in order of arrival, on a single
 * detached thread. Callers only append and signal, so they return without waiting for the result.
 */
#include "engines/job/scheduler_question_thread.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

class QuestionThread {
  public:
    QuestionThread() {
        std::thread([this] { Run(); }).detach();
    }

    void Add(std::function<void()> question) {
        {
            const std::lock_guard lock(mutex_);
            questions_.push_back(std::move(question));
        }
        added_.notify_one();
    }

  private:
    [[noreturn]] void Run() {
        for (;;) {
            std::function<void()> question;
            {
                std::unique_lock lock(mutex_);
                // The predicate is checked before sleeping, so a question added before the thread
                // gets here is not missed, and a spurious wake-up goes back to waiting.
                added_.wait(lock, [this] { return !questions_.empty(); });
                question = std::move(questions_.front());
                questions_.pop_front();
            }
            // Runs with the mutex released, so a slow question does not hold up callers of Add.
            question();
        }
    }

    std::mutex mutex_;
    std::condition_variable added_;
    std::deque<std::function<void()>> questions_;
};

}  // namespace

void AskOnSchedulerThread(std::function<void()> question) {
    // Never destroyed: the detached thread may still wait on it while the process exits.
    static QuestionThread* const thread = new QuestionThread;
    thread->Add(std::move(question));
}
