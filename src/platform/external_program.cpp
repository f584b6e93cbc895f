/*
 * Starts programs with posix_spawn and collects them with waitpid, in two ways. Run captures
 * output through a pipe and alternates between emptying it, checking for the exit and a short poll
 * until the program ends or the deadline passes. An ExternalProgram object instead keeps a process
 * in its own group, and its Running, WaitForExit and Stop all work on `pid_`. That field is
 * positive only while a child is still to be reaped, and `exited_` remembers that there was one.
 */
#include "platform/external_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Longest pause between two looks at the child, so an exit or a passed deadline is noticed about
// this much late at worst.
constexpr int kPollMs = 20;

// The pointers borrow the strings' own storage, so `arguments` must stay alive and unchanged until
// the spawn call returns. The closing null pointer marks the end of the list for the new program.
std::vector<char*> ArgumentVector(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    return argv;
}

bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    // Folders usually carry the execute bit too, hence the test for a regular file. stat follows
    // symbolic links, so a linked program is accepted.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Owns the file actions and attributes of one posix_spawn call.
class SpawnSetup {
  public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    // A copy would destroy the same spawn objects twice.
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

// Reaps the child when it has ended; stores its exit code. `block` waits for it.
bool Reap(pid_t pid, int& exitCode, bool block) {
    int status = 0;
    pid_t done;
    do {
        done = ::waitpid(pid, &status, block ? 0 : WNOHANG);
    } while (done < 0 && errno == EINTR);
    // With WNOHANG a result of 0 means the child is still running, which gives false. An error
    // counts as ended and leaves `exitCode` as the caller set it.
    if (done != pid) {
        return done < 0;  // ECHILD: nothing left to wait for
    }
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

// Returns at end of file, on an error, or when a non-blocking descriptor has nothing more for now.
// On a blocking descriptor it would wait until every writer had closed the pipe, which is why Run
// switches its read end to O_NONBLOCK first.
void Drain(int fd, std::string& output) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            output.append(buffer, static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return;
        }
    }
}

}  // namespace

std::string ExternalProgram::Find(const std::string& name) {
    if (name.empty()) {
        return {};
    }
    if (name.find('/') != std::string::npos) {
        return IsExecutableFile(name) ? name : std::string();
    }
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t begin = 0;
    // `<=` lets an empty last entry count. For "/bin:" the first round ends at 4 and sets `begin`
    // to 5, the string's size; one more round sees an empty folder, read as ".", and `begin`
    // becomes 6.
    while (begin <= folders.size()) {
        size_t end = folders.find(':', begin);
        if (end == std::string::npos) {
            end = folders.size();
        }
        std::string folder = folders.substr(begin, end - begin);
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
        if (IsExecutableFile(candidate)) {
            return candidate;
        }
        begin = end + 1;
    }
    return {};
}

ExternalProgram::Result ExternalProgram::Run(const std::vector<std::string>& arguments, int timeLimitMs) {
    Result result;
    const std::string program = arguments.empty() ? std::string() : Find(arguments.front());
    if (program.empty()) {
        result.output =
            (arguments.empty() ? std::string("(none)") : arguments.front()) + ": program not found";
        return result;
    }
    int pipeFds[2];
    // With O_CLOEXEC neither pipe end itself survives into the new program; the copies that dup2
    // makes on standard output and error do not inherit the flag and stay open.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        result.output = std::string("pipe: ") + std::strerror(errno);
        return result;
    }
    SpawnSetup setup;
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, pipeFds[1], STDERR_FILENO);
    std::vector<char*> argv = ArgumentVector(arguments);
    pid_t pid = -1;
    const int spawnError =
        ::posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
    ::close(pipeFds[1]);
    if (spawnError != 0) {
        ::close(pipeFds[0]);
        result.output = program + ": " + std::strerror(spawnError);
        return result;
    }
    result.started = true;
    ::fcntl(pipeFds[0], F_SETFL, ::fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK);

    // Waits for the program itself, not for the end of its output: a helper it leaves behind may keep the
    // pipe open for much longer.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeLimitMs);
    for (;;) {
        // Emptied in every round, because a child that fills the pipe would block in its write and
        // never exit.
        Drain(pipeFds[0], result.output);
        if (Reap(pid, result.exitCode, false)) {
            break;
        }
        // Tested only after Reap, so a program that has already ended is not reported as timed
        // out, even with a limit of 0.
        if (Clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            Reap(pid, result.exitCode, true);
            result.timedOut = true;
            break;
        }
        // New output ends the pause early.
        pollfd readable{pipeFds[0], POLLIN, 0};
        ::poll(&readable, 1, kPollMs);
    }
    // Picks up what was written between the last Drain and the exit.
    Drain(pipeFds[0], result.output);
    ::close(pipeFds[0]);
    return result;
}

ExternalProgram::ExternalProgram(const std::vector<std::string>& arguments) {
    const std::string program = arguments.empty() ? std::string() : Find(arguments.front());
    if (program.empty()) {
        error_ = (arguments.empty() ? std::string("(none)") : arguments.front()) + ": program not found";
        return;
    }
    SpawnSetup setup;
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Group 0 makes the child leader of a new group whose id equals its pid; Stop relies on this
    // when it signals `-group`.
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    std::vector<char*> argv = ArgumentVector(arguments);
    const int spawnError =
        ::posix_spawn(&pid_, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
    if (spawnError != 0) {
        // Keeps Running and Stop away from a process that does not exist, and makes Started()
        // false.
        pid_ = -1;
        error_ = program + ": " + std::strerror(spawnError);
    }
}

ExternalProgram::~ExternalProgram() {
    // Uses the default grace period, so destruction can block for about 10 seconds before SIGKILL
    // is sent.
    Stop();
}

bool ExternalProgram::Running() {
    if (pid_ <= 0) {
        return false;
    }
    int exitCode = 0;
    if (Reap(pid_, exitCode, false)) {
        // Once reaped, the pid may be given to an unrelated process, so it is forgotten at once
        // and no later signal can use it. `exited_` keeps Started() true.
        pid_ = -1;
        exited_ = true;
        return false;
    }
    return true;
}

bool ExternalProgram::WaitForExit(int timeLimitMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeLimitMs);
    // The process is checked before the clock, so a limit of 0 still makes one check.
    while (Running()) {
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    return true;
}

void ExternalProgram::Stop(int graceMs) {
    // This also reaps a child that has already ended, so the signals below go out only while
    // `pid_` is still ours.
    if (!Running()) {
        return;
    }
    const pid_t group = pid_;
    ::kill(-group, SIGTERM);
    if (!WaitForExit(graceMs)) {
        ::kill(-group, SIGKILL);
        int exitCode = 0;
        // SIGKILL cannot be caught or ignored, so this waits without a limit. The fields are then
        // set here, as Running would have done.
        Reap(pid_, exitCode, true);
        pid_ = -1;
        exited_ = true;
    }
}
