#include "platform/file_mask.h"

#include <gtest/gtest.h>

namespace {

struct MaskCase {
    const char* mask;
    const char* name;
    bool matches;
};

const MaskCase kCases[] = {
    // '?' matches nothing at the end of the name or before a full stop, never a full stop itself.
    {"*.htm?", "page.htm", true},
    {"*.htm?", "page.html", true},
    {"*.htm?", "page.htmlx", false},
    {"*.htm?", "page.htm.bak", false},
    {"*.htm?", "old.page.html", true},
    {"a?c", "abc", true},
    {"a?c", "ac", false},
    {"a?c", "a.c", false},
    {"a?.txt", "a.txt", true},
    {"a??.txt", "a.txt", true},
    {"a??.txt", "ab.txt", true},
    {"a??.txt", "abcd.txt", false},
    {"????", "ab", true},
    {"????", "abcde", false},
    {"?", "", false},
    // '*' crosses full stops; "*" and "*.*" take everything, names without a full stop included.
    {"*", "anything.at.all", true},
    {"*.*", "noextension", true},
    {"*.*", "a.b.c", true},
    {"*.tif", "scan.tif", true},
    // A three-letter mask extension also takes a longer extension starting with it (the 8.3 alias).
    {"*.tif", "scan.tiff", true},
    {"*.tif", "fax.TIFF", true},
    {"*.htm", "page.html", true},
    {"*.ht?", "page.html", true},
    {"*.tif", "scan.tjff", false},
    {"*.tif", ".tiff", false},
    {"*.jpeg", "photo.jpegs", false},
    {"*.tif", "fax.tiff.part", false},
    {"*.tif", "scan.tif.part", false},
    {"*.tif", "a.b.tif", true},
    {"*tif", "scantif", true},
    {"x*y*z", "x..y..z", true},
    {"x*y*z", "xyzy", false},
    // A '.' before a wildcard also matches the end of the name.
    {"report.*", "report", true},
    {"report.*", "report.txt", true},
    {"report.*", "reports", false},
    {"report.???", "report", true},
    // "*." takes only names without a full stop.
    {"*.", "readme", true},
    {"*.", "readme.txt", false},
    // Letters without regard to case, also beyond ASCII.
    {"*.PDF", "Offer.pdf", true},
    {"*.pdf", "OFFER.PDF", true},
    {"ÄRGER.txt", "ärger.TXT", true},
    {"*.tif", "scan.tjf", false},
    // An empty mask finds nothing.
    {"", "a", false},
    {"", "", false},
};

TEST(MaskMatchesTest, Table) {
    for (const MaskCase& c : kCases) {
        EXPECT_EQ(MaskMatches(c.mask, c.name), c.matches)
            << "mask \"" << c.mask << "\" name \"" << c.name << "\"";
        // A name folded once for the masks of every file type matches as the name itself does.
        EXPECT_EQ(FileMask(c.mask).MatchesFoldedName(FileMask::Fold(c.name)), c.matches)
            << "folded: mask \"" << c.mask << "\" name \"" << c.name << "\"";
    }
}

}  // namespace
