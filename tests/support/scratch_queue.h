// A CUPS queue of one test's own on the private scheduler (a file device that discards what it gets),
// made when the test starts using it and removed when it ends, so that no other test ever sees it
// stopped, rejecting or gone; and the administration commands (lpadmin, cupsdisable...) that change it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

// Runs a CUPS administration command line; the test fails when it does not succeed.
inline void RunCupsAdmin(const std::string& command) {
    const std::string line = "PATH=\"$PATH:/usr/sbin:/sbin\" " + command + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(line.c_str()), 0) << line;
}

class ScratchQueue {
  public:
    explicit ScratchQueue(std::string name) : name_(std::move(name)) {
        RunCupsAdmin("lpadmin -p " + name_ + " -v file:///dev/null -E");
    }
    // The test may have removed the queue itself: not finding it then is no failure.
    ~ScratchQueue() {
        std::system(("PATH=\"$PATH:/usr/sbin:/sbin\" lpadmin -x " + name_ + " 2>/dev/null").c_str());
    }
    ScratchQueue(const ScratchQueue&) = delete;
    ScratchQueue& operator=(const ScratchQueue&) = delete;

    const std::string& Name() const { return name_; }

  private:
    std::string name_;
};
