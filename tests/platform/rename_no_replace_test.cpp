/*
 * Puts two implementations of a rename that never overwrites, RenameNoReplace and RenameByLink,
 * through the same checks. Each test gets the function to call from its parameter, so a new
 * implementation needs only another entry in the list at the end. A refusal must leave the files
 * as they were and its reason in errno, and when two threads race for one name, exactly one may
 * succeed.
 */
#include "platform/rename_no_replace.h"

#include <unistd.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <latch>
#include <sstream>
#include <string>
#include <thread>

namespace {

using RenameFunction = bool (*)(const std::string&, const std::string&);

struct Variant {
    const char* label;
    RenameFunction rename;
};

// GoogleTest prints a parameter through this operator; without it, messages would show the
// struct's raw bytes.
std::ostream& operator<<(std::ostream& out, const Variant& v) {
    return out << v.label;
}

std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

// Both the renameat2 path and the link()+unlink() fallback must keep the Windows contract.
class RenameNoReplaceTest : public ::testing::TestWithParam<Variant> {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    std::string Path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }
    void Write(const std::string& name, const std::string& text) { std::ofstream(Path(name)) << text; }

    QTemporaryDir dir_;
};

TEST_P(RenameNoReplaceTest, MovesTheFileWhenTheTargetIsFree) {
    Write("a.tif", "A");
    ASSERT_TRUE(GetParam().rename(Path("a.tif"), Path("a_kv@lk_TIFF")));
    EXPECT_FALSE(Exists(Path("a.tif")));
    EXPECT_EQ(Read(Path("a_kv@lk_TIFF")), "A");
}

TEST_P(RenameNoReplaceTest, RefusesAnExistingTargetAndChangesNothing) {
    Write("x.tif", "first");
    Write("x.tiff", "second");
    // A successful call need not reset errno, so it is cleared first; otherwise a value left from
    // earlier could satisfy the check below.
    errno = 0;
    EXPECT_FALSE(GetParam().rename(Path("x.tiff"), Path("x.tif")));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(Read(Path("x.tif")), "first");
    EXPECT_EQ(Read(Path("x.tiff")), "second");
}

TEST_P(RenameNoReplaceTest, FailsForAMissingSource) {
    errno = 0;
    EXPECT_FALSE(GetParam().rename(Path("gone"), Path("target")));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(Exists(Path("target")));
}

TEST_P(RenameNoReplaceTest, OfTwoConcurrentRenamesToOneNameExactlyOneWins) {
    // Whether the two calls really overlap depends on timing, so one round proves little and the
    // race is repeated.
    for (int round = 0; round < 200; ++round) {
        const std::string first = Path("first"), second = Path("second"), target = Path("target");
        Write("first", "1");
        Write("second", "2");
        // The latch holds each thread until both have arrived, so that thread start-up time does
        // not decide the winner.
        std::latch start(2);
        std::atomic<int> wins{0};
        bool firstWon = false;
        auto contender = [&](const std::string& from, bool* won) {
            start.arrive_and_wait();
            *won = GetParam().rename(from, target);
            wins += *won ? 1 : 0;
        };
        // Each flag is written by one thread and read only after the joins, so a plain bool is
        // enough; the counter is shared by both threads and therefore atomic.
        bool secondWon = false;
        std::thread a(contender, first, &firstWon);
        std::thread b(contender, second, &secondWon);
        a.join();
        b.join();

        ASSERT_EQ(wins.load(), 1) << "round " << round;
        EXPECT_EQ(Read(target), firstWon ? "1" : "2");
        // Inequality of the two flags means that the winner's source is gone and the loser's is
        // still there.
        EXPECT_NE(Exists(first), firstWon);
        EXPECT_NE(Exists(second), secondWon);
        // The names are used again in the next round, which needs a free target. Unlinking the
        // winner's source, already gone, just fails without effect.
        unlink(first.c_str());
        unlink(second.c_str());
        unlink(target.c_str());
    }
}

// The label becomes part of the test name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Both, RenameNoReplaceTest,
                         ::testing::Values(Variant{"RenameNoReplace", &RenameNoReplace},
                                           Variant{"RenameByLink", &RenameByLink}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
