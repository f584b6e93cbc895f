/*
 * Checks PlaceFile on real temporary folders, both when it succeeds and when it cannot. A table
 * sets up what already stands at the wanted name, places a file by move or copy, and then looks at
 * the returned path, the source and the earlier entry. The second test covers failures, which are
 * reported as an empty path and must leave source and destination as they were.
 */
#include "platform/file_placement.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace fs = std::filesystem;

// Whatever stands at the wanted name stays as it was; the file takes the first free name.
TEST(PlaceFile, NeverReplacesWhatIsThere) {
    struct Case {
        const char* label;
        PlaceMode mode;
        int firstNumber;
        const char* taken;     // what stands at "report.pdf" before: "" nothing, "file", "link", "folder"
        const char* expected;  // the name the file gets
    };
    const Case cases[] = {
        {"free name, moved", PlaceMode::Move, kFromTwo, "", "report.pdf"},
        {"taken by a file", PlaceMode::Move, kFromTwo, "file", "report_2.pdf"},
        {"taken by a link", PlaceMode::Move, kFromTwo, "link", "report_2.pdf"},
        {"taken by a folder", PlaceMode::Move, kFromTwo, "folder", "report_2.pdf"},
        {"numbered from one", PlaceMode::Move, kFromOne, "file", "report_1.pdf"},
        {"copied", PlaceMode::Copy, kFromTwo, "file", "report_2.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Fresh folders for each case, so numbers taken in one row do not affect the next.
        TempDir in, out, elsewhere;
        const std::string source = in.Write("report_kv@lk_PDF", "printed");
        const std::string target = elsewhere.Write("target", "not ours");
        const std::string taken = c.taken;
        if (taken == "file") {
            out.Write("report.pdf", "earlier");
        } else if (taken == "link") {
            // The link points to an existing file in a third folder, so writing through it would
            // change "not ours" and be caught below.
            fs::create_symlink(target, out / "report.pdf");
        } else if (taken == "folder") {
            fs::create_directory(out / "report.pdf");
        }
        // The number goes before the extension and starts at firstNumber: with report.pdf taken,
        // kFromTwo gives report_2.pdf and kFromOne report_1.pdf.
        EXPECT_EQ(PlaceFile(source, out.Path(), "report.pdf", c.mode, c.firstNumber), out / c.expected);
        EXPECT_EQ(TempDir::Read(out / c.expected), "printed");
        // A move must remove the source and a copy must keep it.
        EXPECT_EQ(fs::exists(source), c.mode == PlaceMode::Copy);
        EXPECT_EQ(TempDir::Read(target), "not ours");
        if (taken == "file") {
            EXPECT_EQ(TempDir::Read(out / "report.pdf"), "earlier");
        }
        // No temporary copy is left behind.
        for (const auto& entry : fs::directory_iterator(out.Path())) {
            // rfind with position 0 matches only at the start, so a result of 0 would mean the
            // name begins with this prefix.
            EXPECT_NE(entry.path().filename().string().rfind(".kelvane-move-", 0), 0u);
        }
    }
}

TEST(PlaceFile, AFileThatCannotBePlacedStaysWhereItIs) {
    TempDir in;
    const std::string source = in.Write("a_kv@lk_PNG", "data");
    EXPECT_EQ(PlaceFile(source, in / "no-such-folder", "a.png"), "");
    EXPECT_EQ(TempDir::Read(source), "data");
    // A source that is gone, or is a folder, leaves nothing in the destination.
    TempDir out;
    fs::create_directory(in / "folder");
    EXPECT_EQ(PlaceFile(in / "gone", out.Path(), "a.png", PlaceMode::Copy), "");
    EXPECT_EQ(PlaceFile(in / "folder", out.Path(), "a.png", PlaceMode::Copy), "");
    // An entry of whatever name would fail this, including a half-made temporary copy.
    EXPECT_TRUE(fs::is_empty(out.Path()));
    EXPECT_TRUE(fs::is_directory(in / "folder"));
}
