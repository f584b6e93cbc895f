/*
 * Checks NoProcessWrites, which is asked by folder descriptor, name, device and inode whether a
 * file is free of writers. The fixture creates doc.txt, notes its identity and opens its folder,
 * and the tests then hold the file in some way and ask through Free(). Holder forks a second
 * process for this, so writers here and elsewhere are both covered.
 */
#include "platform/write_lease.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "support/temp_dir.h"

namespace {

class WriteLeaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::ofstream(folder.File("doc.txt")) << "report";
        // The identity is taken once, so later questions compare whatever bears the name with this
        // device and inode.
        ASSERT_EQ(::stat(folder.File("doc.txt").c_str(), &st), 0);
        dirFd = ::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(dirFd, 0);
    }
    void TearDown() override { ::close(dirFd); }

    bool Free(const char* name = "doc.txt") const {
        return NoProcessWrites(dirFd, name, st.st_dev, st.st_ino);
    }

    TempDir folder;
    struct stat st {};
    int dirFd = -1;
};

// Another process that opens the file with `flags` and keeps it open until it is killed.
class Holder {
  public:
    Holder(const std::string& path, int flags) {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            const int fd = ::open(path.c_str(), flags);
            const char byte = fd >= 0 ? 'y' : 'n';
            (void)!::write(ready[1], &byte, 1);
            ::pause();
            ::_exit(0);
        }
        char byte = 0;
        // Blocks until the child has tried its open, so no question is asked too early. A failed
        // open sends 'n' and fails the next check.
        EXPECT_EQ(::read(ready[0], &byte, 1), 1);
        EXPECT_EQ(byte, 'y');
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~Holder() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }

  private:
    pid_t pid_ = -1;
};

TEST_F(WriteLeaseTest, OnlyAFileNobodyWritesIsConfirmed) {
    const std::string path = folder.File("doc.txt");
    struct Case {
        const char* label;
        std::function<int()> open;  // a descriptor of this process held during the question, or -1
        bool free;
    };
    const Case cases[] = {
        {"closed", [] { return -1; }, true},
        {"read by this process", [&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }, true},
        {"written by this process", [&] { return ::open(path.c_str(), O_WRONLY | O_CLOEXEC); }, false},
        {"read and written by this process", [&] { return ::open(path.c_str(), O_RDWR | O_CLOEXEC); }, false},
    };
    for (const Case& c : cases) {
        const int fd = c.open();
        EXPECT_EQ(Free(), c.free) << c.label;
        if (fd >= 0) {
            ::close(fd);
        }
    }
    EXPECT_TRUE(Free()) << "every descriptor closed again";
}

TEST_F(WriteLeaseTest, AnotherProcessWritingIsSeenAndOneReadingIsNot) {
    {
        // The destructor kills and reaps the child at the end of the block, so its descriptor is
        // gone before the next question.
        Holder writer(folder.File("doc.txt"), O_WRONLY | O_APPEND);
        EXPECT_FALSE(Free());
    }
    {
        Holder reader(folder.File("doc.txt"), O_RDONLY);
        EXPECT_TRUE(Free());
    }
    EXPECT_TRUE(Free());
}

TEST_F(WriteLeaseTest, AWritableMappingCountsAsAWriterAfterItsDescriptorIsClosed) {
    const int fd = ::open(folder.File("doc.txt").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Six bytes is the length of "report". A shared writable mapping keeps the open file in use
    // after close, until munmap.
    void* map = ::mmap(nullptr, 6, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ASSERT_NE(map, MAP_FAILED);
    ::close(fd);
    EXPECT_FALSE(Free());
    ::munmap(map, 6);
    EXPECT_TRUE(Free());
}

TEST_F(WriteLeaseTest, AnotherFileUnderTheNameOrALinkIsNoAnswer) {
    ASSERT_EQ(::symlink(folder.File("doc.txt").c_str(), folder.File("link.txt").c_str()), 0);
    // The link leads to doc.txt, whose identity matches and which nobody writes, yet the answer is
    // no: links are not followed.
    EXPECT_FALSE(Free("link.txt"));
    EXPECT_FALSE(Free("missing.txt"));
    std::ofstream(folder.File("other.txt")) << "another";
    struct stat other {};
    ASSERT_EQ(::stat(folder.File("other.txt").c_str(), &other), 0);
    // doc.txt is free, but its inode is not the one asked about. The next line asks with the
    // matching name and gets a yes.
    EXPECT_FALSE(NoProcessWrites(dirFd, "doc.txt", other.st_dev, other.st_ino)) << "put in its place";
    EXPECT_TRUE(NoProcessWrites(dirFd, "other.txt", other.st_dev, other.st_ino));
}

}  // namespace
