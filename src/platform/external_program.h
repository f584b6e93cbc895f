// Other programs (lp, soffice) started from an argument vector, never through a shell, so that no file name
// can change what the command does: one run waited for under a time limit, or one long-lived process.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class ExternalProgram {
  public:
    struct Result {
        bool started = false;   // false: the program could not be started (`output` says why)
        bool timedOut = false;  // killed at the time limit
        int exitCode = -1;      // exit status; -1 when it ended by a signal
        std::string output;     // what it wrote to standard output and standard error
        bool Succeeded() const { return started && !timedOut && exitCode == 0; }
    };

    // The program found through PATH as execvp would find it (a name with "/" is taken as it is); empty when
    // there is no such executable.
    static std::string Find(const std::string& name);

    // Runs arguments[0] (searched on PATH) with the arguments and waits for it, at most `timeLimitMs`; a
    // program still running then is killed. Standard input is /dev/null.
    static Result Run(const std::vector<std::string>& arguments, int timeLimitMs);

    // A process that is started now and runs on until Stop(): in its own process group, so that Stop also
    // ends the children it started, with all output discarded.
    explicit ExternalProgram(const std::vector<std::string>& arguments);
    // Stops the process.
    ~ExternalProgram();
    ExternalProgram(const ExternalProgram&) = delete;
    ExternalProgram& operator=(const ExternalProgram&) = delete;

    // False when it could not be started; `Error()` then says why.
    bool Started() const { return pid_ > 0 || exited_; }
    const std::string& Error() const { return error_; }
    // True while the process has not ended. Reaps it once it has.
    bool Running();
    // Waits up to `timeLimitMs` for the process to end by itself; true when it has.
    bool WaitForExit(int timeLimitMs);
    // SIGTERM to its process group, SIGKILL after `graceMs`; waits for it to end.
    void Stop(int graceMs = 10000);

  private:
    pid_t pid_ = -1;
    bool exited_ = false;
    std::string error_;
};
