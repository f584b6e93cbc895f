#include "platform/file_search.h"

#include "platform/file_mask.h"
#include "platform/open_writers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class FindFilesTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    std::string Path(const std::string& name) const { return folder() + "/" + name; }
    std::string folder() const { return dir_.path().toStdString(); }

    // A file last modified `secondsAgo` seconds ago.
    void MakeFile(const std::string& name, int secondsAgo = 3600) {
        std::ofstream(Path(name)) << name;
        SetAge(name, secondsAgo);
    }

    void SetAge(const std::string& name, int secondsAgo) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        timespec times[2] = {now, now};
        times[1].tv_sec -= secondsAgo;
        ASSERT_EQ(utimensat(AT_FDCWD, Path(name).c_str(), times, 0), 0);
    }

    QTemporaryDir dir_;
};

TEST_F(FindFilesTest, TakesMatchingVisibleRegularFilesSortedWithoutRegardToCase) {
    for (const char* name : {"b.txt", "A.txt", "AB.txt", "a_b.TXT", "c.tif", ".hidden.txt"}) {
        MakeFile(name);
    }
    ASSERT_EQ(mkdir(Path("dir.txt").c_str(), 0755), 0);
    ASSERT_EQ(symlink(Path("b.txt").c_str(), Path("link.txt").c_str()), 0);
    ASSERT_EQ(symlink(Path("dir.txt").c_str(), Path("dirlink.txt").c_str()), 0);

    // By upper-cased name as NTFS lists a folder: "AB" comes before "A_B" ('B' < '_').
    EXPECT_THAT(FindFiles(folder(), "*.txt"), ElementsAre("A.txt", "AB.txt", "a_b.TXT", "b.txt", "link.txt"));
    EXPECT_THAT(FindFiles(folder() + "/", "*.TXT"),
                ElementsAre("A.txt", "AB.txt", "a_b.TXT", "b.txt", "link.txt"));
    EXPECT_THAT(FindFiles(folder(), "c.*"), ElementsAre("c.tif"));
    EXPECT_THAT(FindFiles(folder(), "*.pdf"), IsEmpty());
    EXPECT_THAT(FindFiles(folder(), ""), IsEmpty());
}

TEST_F(FindFilesTest, MissingOrEmptyFolderGivesNothing) {
    EXPECT_THAT(FindFiles(Path("missing"), "*.*"), IsEmpty());
    EXPECT_THAT(FindFiles("", "*.*"), IsEmpty());
    MakeFile("plain.txt");
    EXPECT_THAT(FindFiles(Path("plain.txt"), "*.*"), IsEmpty());
}

TEST_F(FindFilesTest, LeavesOutFilesThisProcessHoldsOpenForWriting) {
    MakeFile("writing.txt");
    MakeFile("reading.txt");
    MakeFile("closed.txt");
    const int writer = open(Path("writing.txt").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    const int reader = open(Path("reading.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_GE(reader, 0);

    const OpenWriters writers = OpenWriters::Scan();
    close(writer);
    close(reader);

    FileSearchOptions options;
    options.writers = &writers;
    EXPECT_THAT(FindFiles(folder(), "*.txt", options), ElementsAre("closed.txt", "reading.txt"));
    // The snapshot is what counts, not what is open now; without it nothing is left out.
    EXPECT_THAT(FindFiles(folder(), "*.txt"), ElementsAre("closed.txt", "reading.txt", "writing.txt"));
}

TEST_F(FindFilesTest, OpenWritersSeesReadWriteDescriptorsOfRenamedFiles) {
    MakeFile("rw.txt");
    const int fd = open(Path("rw.txt").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(rename(Path("rw.txt").c_str(), Path("moved.txt").c_str()), 0);
    struct stat st;
    ASSERT_EQ(stat(Path("moved.txt").c_str(), &st), 0);

    const OpenWriters writers = OpenWriters::Scan();
    close(fd);
    EXPECT_TRUE(writers.Contains(st.st_dev, st.st_ino));
    EXPECT_FALSE(OpenWriters::Scan().Contains(st.st_dev, st.st_ino));
}

TEST_F(FindFilesTest, OpenWritersOnDemandLooksWhenFirstAsked) {
    MakeFile("later.txt");
    struct stat st;
    ASSERT_EQ(stat(Path("later.txt").c_str(), &st), 0);
    // Made before the file is opened, asked after: the snapshot is taken at the question.
    const OpenWriters writers = OpenWriters::OnDemand();
    const int fd = open(Path("later.txt").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(writers.Contains(st.st_dev, st.st_ino));
    close(fd);
    EXPECT_TRUE(writers.Contains(st.st_dev, st.st_ino));  // once taken, it stays
    EXPECT_FALSE(OpenWriters::OnDemand().Contains(st.st_dev, st.st_ino));
}

// The search that asks /proc only about the files it would take: a file this process holds open for writing
// is left out and counted as held back, one it only reads is taken.
TEST_F(FindFilesTest, LeavesOutWritersAskingOnlyAboutItsOwnFiles) {
    MakeFile("writing.txt");
    MakeFile("reading.txt");
    MakeFile("other.dat");
    const int writer = open(Path("writing.txt").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    const int reader = open(Path("reading.txt").c_str(), O_RDONLY | O_CLOEXEC);
    const int otherWriter = open(Path("other.dat").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_GE(reader, 0);
    ASSERT_GE(otherWriter, 0);
    int heldBack = 0;
    FileSearchOptions options;
    options.leaveOutWriters = true;
    options.heldBack = &heldBack;

    EXPECT_THAT(FindFiles(folder(), "*.txt", options), ElementsAre("reading.txt"));
    EXPECT_EQ(heldBack, 1);

    // Among: only the candidates are answered for; other files written meanwhile are not looked at.
    struct stat writing {
    }, reading{}, other{};
    ASSERT_EQ(stat(Path("writing.txt").c_str(), &writing), 0);
    ASSERT_EQ(stat(Path("reading.txt").c_str(), &reading), 0);
    ASSERT_EQ(stat(Path("other.dat").c_str(), &other), 0);
    const OpenWriters among =
        OpenWriters::Among({{writing.st_dev, writing.st_ino}, {reading.st_dev, reading.st_ino}});
    EXPECT_TRUE(among.Contains(writing.st_dev, writing.st_ino));
    EXPECT_FALSE(among.Contains(reading.st_dev, reading.st_ino));
    EXPECT_FALSE(among.Contains(other.st_dev, other.st_ino));
    EXPECT_TRUE(OpenWriters::Scan().Contains(other.st_dev, other.st_ino));
    EXPECT_EQ(OpenWriters::Among({}).size(), 0u);
    close(writer);
    close(reader);
    close(otherWriter);

    heldBack = 0;
    EXPECT_THAT(FindFiles(folder(), "*.txt", options), ElementsAre("reading.txt", "writing.txt"));
    EXPECT_EQ(heldBack, 0);
}

// A limit returns the first files in the search's order, links besides (so that links cannot keep files
// from their turn), and says whether it cut any off; more masks narrow the search further.
TEST_F(FindFilesTest, ALimitTakesTheFirstFilesAndMoreMasksNarrowTheSearch) {
    for (const char* name : {"c.eml", "a.eml", "b.eml", "x.dat"}) {
        MakeFile(name);
    }
    ASSERT_EQ(symlink(Path("c.eml").c_str(), Path("0.eml").c_str()), 0);
    const std::vector<FileMask> datOrA = {FileMask("*.dat"), FileMask("a.*")};
    const struct {
        const char* label;
        const char* mask;
        size_t limit;
        const std::vector<FileMask>* anyOf;
        std::vector<std::string> names;
        bool cutOff;
    } cases[] = {
        {"limit below the count", "*.eml", 2, nullptr, {"0.eml", "a.eml", "b.eml"}, true},
        {"limit at the count", "*.eml", 3, nullptr, {"0.eml", "a.eml", "b.eml", "c.eml"}, false},
        {"more masks", "*", SIZE_MAX, &datOrA, {"a.eml", "x.dat"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        bool cutOff = !c.cutOff;
        FileSearchOptions options;
        options.leaveOutWriters = true;
        options.limit = c.limit;
        options.cutOff = &cutOff;
        options.anyOf = c.anyOf;
        EXPECT_EQ(FindFiles(folder(), c.mask, options), c.names);
        EXPECT_EQ(cutOff, c.cutOff);
    }
}

// What the one look at each entry learnt comes with the name: a link is marked as one (and listed as what
// it points to, which collection reports), a folder or a link to one is not listed.
TEST_F(FindFilesTest, EntriesCarryWhatTheSearchLearnt) {
    MakeFile("plain.txt", 100);
    ASSERT_EQ(symlink(Path("plain.txt").c_str(), Path("link.txt").c_str()), 0);
    ASSERT_EQ(mkdir(Path("sub").c_str(), 0755), 0);
    ASSERT_EQ(symlink(Path("sub").c_str(), Path("sublink.txt").c_str()), 0);
    ASSERT_EQ(symlink(Path("missing").c_str(), Path("dangling.txt").c_str()), 0);
    struct stat plain {};
    ASSERT_EQ(stat(Path("plain.txt").c_str(), &plain), 0);

    const std::vector<FoundFile> files = FindFileEntries(folder(), "*");

    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].name, "link.txt");
    EXPECT_TRUE(files[0].link);
    EXPECT_EQ(files[1].name, "plain.txt");
    EXPECT_FALSE(files[1].link);
    for (const FoundFile& file : files) {
        EXPECT_EQ(file.device, plain.st_dev) << file.name;
        EXPECT_EQ(file.inode, plain.st_ino) << file.name;
        EXPECT_EQ(file.modified, plain.st_mtime) << file.name;
    }
}

TEST_F(FindFilesTest, LeavesOutRecentlyModifiedFilesUntilTheyAreOldEnough) {
    MakeFile("old.txt");
    MakeFile("new.txt", 1);
    FileSearchOptions options;
    options.minAgeSeconds = 2;
    EXPECT_THAT(FindFiles(folder(), "*.txt", options), ElementsAre("old.txt"));

    SetAge("new.txt", 3);
    EXPECT_THAT(FindFiles(folder(), "*.txt", options), ElementsAre("new.txt", "old.txt"));

    SetAge("new.txt", 0);
    options.minAgeSeconds = 0;
    EXPECT_THAT(FindFiles(folder(), "*.txt", options), ElementsAre("new.txt", "old.txt"));
}

TEST_F(FindFilesTest, AStampFarInTheFutureDoesNotHoldAFileBack) {
    MakeFile("ahead.txt", -3600);
    MakeFile("slightly-ahead.txt", -1);
    EXPECT_THAT(FindFiles(folder(), "*.txt"), ElementsAre("ahead.txt"));
}

}  // namespace
