// File helpers: copy outcomes, and the short path name of a program argument.
#include "core/file_utils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(FileUtilsTest, CopyReplacesTheDestinationByteForByte) {
    TempDir dir;
    std::string small = dir.Write("small", "abc");
    std::string large = dir.Write("large", std::string(2000, 'x'));
    // The destination must be cut to the new size, or 1997 bytes of the old content would follow
    // "abc".
    EXPECT_EQ(CopyInBlocks(small.c_str(), large.c_str()), 0);
    EXPECT_EQ(TempDir::Read(large), "abc");

    std::string empty = dir.Write("empty", "");
    std::string fresh = dir.File("fresh");
    // An empty source still creates the destination.
    EXPECT_EQ(CopyInBlocks(empty.c_str(), fresh.c_str()), 0);
    ASSERT_TRUE(fs::exists(fresh));
    EXPECT_EQ(fs::file_size(fresh), 0u);

    // Several blocks, every byte value.
    std::string content;
    for (int i = 0; i < 300000; ++i) {
        // As 7 is odd, each full run of 256 bytes holds every value once, and i / 256 shifts the
        // next run by one: index 0 gives 0 and index 256 gives 1. A neighbouring run in the wrong
        // place therefore shows.
        content += static_cast<char>((i * 7 + i / 256) & 0xFF);
    }
    std::string binary = dir.Write("binary", content);
    EXPECT_EQ(CopyInBlocks(binary.c_str(), fresh.c_str()), 0);
    EXPECT_EQ(TempDir::Read(fresh), content);
}

TEST(FileUtilsTest, DestinationIsCreatedReadableAndWritable) {
    TempDir dir;
    std::string source = dir.Write("source", "x");
    // The mask is fixed so the expected mode does not depend on the user's setting: 0666 without
    // 022 is 0644.
    mode_t old = umask(022);
    int result = CopyInBlocks(source.c_str(), dir.File("copy").c_str());
    // The mask belongs to the whole process, so it is restored before an assertion can leave the
    // test.
    umask(old);
    ASSERT_EQ(result, 0);
    struct stat info;
    ASSERT_EQ(stat(dir.File("copy").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST(RunProgramTest, ShortPathNameIsTheCanonicalPath) {
    TempDir dir;
    fs::create_directories(dir.File("long folder name/inner"));
    std::string file = dir.Write("long folder name/inner/report file.tif", "x");
    fs::create_symlink(dir.File("long folder name"), dir.File("link"));
    std::string canonical = fs::canonical(file).string();

    RunProgram run;
    EXPECT_EQ(run.ShortPathName(file.c_str()), canonical);
    // The symbolic link and the ".." are both resolved, giving the same path as the direct name.
    EXPECT_EQ(run.ShortPathName(dir.File("link/inner/../inner/report file.tif").c_str()), canonical);
    // A path that does not exist gives an empty string, as does an empty argument.
    EXPECT_EQ(run.ShortPathName(dir.File("missing").c_str()), "");
    EXPECT_EQ(run.ShortPathName(""), "");
}

}  // namespace
