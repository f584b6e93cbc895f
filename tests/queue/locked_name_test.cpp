/*
 * Checks how a collected file's name is turned into its locked name and back. ForFile builds the
 * name from a folder, a file and a type, Of rebuilds it from a queue row, and Parse reads it from
 * a name found in a folder; the three must agree on the same path. UnmarkedPath goes straight from
 * the locked path to the one shown to people.
 */
#include "queue/locked_name.h"

#include <gtest/gtest.h>

// The table of doc/locked-names.md: what a collected file is renamed to and what it is shown as.
TEST(LockedName, TheNamesOfACollectedFile) {
    // The last extension is cut off and the dots that remain become underscores: report.old.tif
    // gives report_old. The type comes from the caller and not from the extension, so scan.tif is
    // locked as TIFF, and README, which has no extension, as TXT.
    struct Case {
        const char* folder;
        const char* file;
        const char* type;
        const char* base;
        const char* locked;
        const char* display;
    } cases[] = {
        {"/in", "report.old.tif", "TIFF", "report_old", "/in/report_old_kv@lk_TIFF", "/in/report_old.TIFF"},
        {"/in", "a.b.c.txt", "TXT", "a_b_c", "/in/a_b_c_kv@lk_TXT", "/in/a_b_c.TXT"},
        {"/in", "README", "TXT", "README", "/in/README_kv@lk_TXT", "/in/README.TXT"},
        {"/in/", "fax.TIFF", "TIFF", "fax", "/in/fax_kv@lk_TIFF", "/in/fax.TIFF"},
        {"", "scan.tif", "TIFF", "scan", "/scan_kv@lk_TIFF", "/scan.TIFF"},
        {"/in.box", "page.html", "HTML", "page", "/in.box/page_kv@lk_HTML", "/in.box/page.HTML"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " " + c.file);
        LockedName name = LockedName::ForFile(c.folder, c.file, c.type);
        EXPECT_EQ(name.base, c.base);
        EXPECT_EQ(name.Path(), c.locked);
        EXPECT_EQ(name.DisplayPath(), c.display);
        EXPECT_EQ(UnmarkedPath(name.Path()), c.display);
        EXPECT_TRUE(CarriesLockMarker(name.FileName()));

        QueueRow row;
        row.path = c.folder;
        row.file = name.base;
        row.type = c.type;
        // The row holds the base and the type apart, and that must be enough to find the file
        // again on disk.
        EXPECT_EQ(LockedName::Of(row).Path(), c.locked);

        std::optional<LockedName> parsed = LockedName::Parse(c.folder, name.FileName());
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->base, c.base);
        EXPECT_EQ(parsed->type, c.type);
        EXPECT_EQ(parsed->Path(), c.locked);
    }
}

TEST(LockedName, NamesWithoutTheMarkerAreNotLocked) {
    // The marker counts only between a base and a type: the second name has no type after it, and
    // the third has no base before it.
    for (const char* name : {"plain.txt", "report_kv@lk", "kv@lk_TIFF", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(CarriesLockMarker(name));
        EXPECT_FALSE(LockedName::Parse("/in", name).has_value());
    }
    EXPECT_EQ(UnmarkedPath("/in/plain.txt"), "/in/plain.txt");
}

TEST(LockedName, OnlyTheFileNameIsUnmarked) {
    EXPECT_EQ(UnmarkedPath("/in/report_old_kv@lk_TIFF"), "/in/report_old.TIFF");
    // A folder whose name holds the marker is part of the path, not of the lock.
    EXPECT_EQ(UnmarkedPath("/x_kv@lk_y/a_kv@lk_PNG"), "/x_kv@lk_y/a.PNG");
    EXPECT_EQ(UnmarkedPath("/x_kv@lk_y/a.png"), "/x_kv@lk_y/a.png");
    EXPECT_EQ(UnmarkedPath("a_kv@lk_PNG"), "a.PNG");
    // A base that holds the marker itself (a job-file line may name such a file): the type follows the last.
    std::optional<LockedName> twice = LockedName::Parse("/in", "a_kv@lk_b_kv@lk_TXT");
    ASSERT_TRUE(twice.has_value());
    EXPECT_EQ(twice->base, "a_kv@lk_b");
    EXPECT_EQ(twice->type, "TXT");
}

// An empty folder is treated as the root, giving "/a", while a relative folder stays relative.
TEST(JoinPath, OneSlashBetweenFolderAndName) {
    struct Case {
        const char* folder;
        const char* name;
        const char* path;
    } cases[] = {
        {"/in", "a", "/in/a"},
        {"/in/", "a", "/in/a"},
        {"", "a", "/a"},
        {"/", "a", "/a"},
        {"in", "print.log", "in/print.log"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JoinPath(c.folder, c.name), c.path) << c.folder << " + " << c.name;
    }
}
