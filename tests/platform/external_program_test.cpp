// Starting other programs from an argument vector: output and exit code come back, arguments reach the
// program untouched by any shell, a missing program and a program past its time limit are reported, and
// stopping a long-lived process ends the children it started too.
#include "platform/external_program.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

bool ProcessExists(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

TEST(ExternalProgramTest, RunReturnsOutputAndExitCodeAndPassesArgumentsLiterally) {
    const ExternalProgram::Result result = ExternalProgram::Run(
        {"sh", "-c", "printf '%s|' \"$@\"; echo err >&2; exit 3", "sh", "$(touch x); a b", "-d", "*"}, 10000);
    EXPECT_TRUE(result.started);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_FALSE(result.Succeeded());
    EXPECT_EQ(result.output, "$(touch x); a b|-d|*|err\n");
    EXPECT_FALSE(std::filesystem::exists("x"));

    EXPECT_TRUE(ExternalProgram::Run({"true"}, 10000).Succeeded());
}

TEST(ExternalProgramTest, AProgramThatIsNotThereIsNotStarted) {
    for (const char* name : {"kelvane-no-such-program", "/nonexistent/folder/program"}) {
        EXPECT_EQ(ExternalProgram::Find(name), "") << name;
        const ExternalProgram::Result result = ExternalProgram::Run({name, "x"}, 10000);
        EXPECT_FALSE(result.started) << name;
        EXPECT_NE(result.output.find(name), std::string::npos) << result.output;
        ExternalProgram process({name});
        EXPECT_FALSE(process.Started()) << name;
        EXPECT_FALSE(process.Running()) << name;
    }
    EXPECT_EQ(ExternalProgram::Find("sh").back(), 'h');
    EXPECT_EQ(ExternalProgram::Find("sh").front(), '/');
}

TEST(ExternalProgramTest, AProgramPastItsTimeLimitIsKilled) {
    // The program reports its pid first, so that the test can see it is gone afterwards.
    const ExternalProgram::Result result = ExternalProgram::Run({"sh", "-c", "echo $$; exec sleep 60"}, 1000);
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.timedOut);
    EXPECT_FALSE(result.Succeeded());
    const pid_t pid = static_cast<pid_t>(std::atol(result.output.c_str()));
    ASSERT_GT(pid, 0);
    EXPECT_FALSE(ProcessExists(pid));
}

TEST(ExternalProgramTest, StopEndsTheProcessAndTheChildrenItStarted) {
    const std::string pidFile = std::filesystem::temp_directory_path() / "kelvane-external-program-child";
    std::filesystem::remove(pidFile);
    ExternalProgram process({"sh", "-c", "sleep 60 & echo $! > \"$0\"; wait", pidFile});
    ASSERT_TRUE(process.Started());
    pid_t child = 0;
    for (int i = 0; i < 500 && child == 0; ++i) {  // until the shell has written the file
        if (std::filesystem::exists(pidFile) && std::filesystem::file_size(pidFile) > 0) {
            child =
                static_cast<pid_t>(std::atol(ExternalProgram::Run({"cat", pidFile}, 10000).output.c_str()));
        } else {
            ExternalProgram::Run({"sleep", "0.01"}, 10000);
        }
    }
    ASSERT_GT(child, 0);
    EXPECT_TRUE(process.Running());

    process.Stop();

    EXPECT_FALSE(process.Running());
    // The sleep was the shell's child, not ours: it went with the process group.
    bool gone = false;
    for (int i = 0; i < 500 && !gone; ++i) {
        gone = !ProcessExists(child) ||
               ExternalProgram::Run({"sh", "-c", "ps -o stat= -p \"$0\" | grep -q Z", std::to_string(child)},
                                    10000)
                   .Succeeded();
    }
    EXPECT_TRUE(gone);
    std::filesystem::remove(pidFile);
}

TEST(ExternalProgramTest, AProcessThatEndsByItselfIsNoLongerRunning) {
    ExternalProgram process({"true"});
    ASSERT_TRUE(process.Started());
    EXPECT_TRUE(process.WaitForExit(10000));
    EXPECT_FALSE(process.Running());
    EXPECT_TRUE(process.Started());
}

}  // namespace
