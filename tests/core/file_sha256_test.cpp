// The file digest of the job history: the standard SHA-256 test vectors (FIPS 180-2), a file longer than
// one read, and a file that cannot be read.
#include "core/file_sha256.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"

TEST(FileSha256Test, KnownDigestsAndSizes) {
    struct Case {
        const char* label;
        std::string content;
        const char* digest;
    };
    const Case cases[] = {
        {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"a million a's, several reads", std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        int64_t size = -1;
        std::string digest;
        ASSERT_TRUE(FileSha256(dir.Write("f", c.content), size, digest)) << c.label;
        EXPECT_EQ(digest, c.digest) << c.label;
        EXPECT_EQ(size, static_cast<int64_t>(c.content.size())) << c.label;
    }
}

TEST(FileSha256Test, AFileThatCannotBeOpenedGivesNothing) {
    TempDir dir;
    int64_t size = 7;
    std::string digest = "kept";
    EXPECT_FALSE(FileSha256(dir.File("missing"), size, digest));
    EXPECT_EQ(size, 7);
    EXPECT_EQ(digest, "kept");
}
