// DynString: capacity rules, text operations, scanning and file transfer.
#include "core/dyn_string.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace {

// Runs the call and returns the DynString::iErr it threw, or 0 when it threw nothing.
template <typename F>
int ThrownError(F call) {
    // Only an iErr is caught, so any other exception passes through and fails the calling test.
    // Zero stands for no throw, which means a comparison with the result proves a throw only for a
    // nonzero code.
    try {
        call();
    } catch (DynString::iErr e) {
        return e;
    }
    return 0;
}

TEST(DynStringTest, ConstructionCapacityAndGrowStep) {
    // A request of zero or less falls back to 64 bytes. A positive request is taken as it is, but
    // the growth step does not go below 16 in these rows: asking for 8 gives capacity 8 and step
    // 16, while 100 gives 100 for both.
    struct Case {
        int requested, capacity, growStep;
    } cases[] = {{0, 64, 64}, {-3, 64, 64}, {8, 8, 16}, {16, 16, 16}, {64, 64, 64}, {100, 100, 100}};
    for (const Case& c : cases) {
        // Null text is accepted and reads back as an empty string, not as a null pointer.
        DynString s(nullptr, c.requested);
        EXPECT_EQ(s.Capacity(), c.capacity) << c.requested;
        EXPECT_EQ(s.GrowStep(), c.growStep) << c.requested;
        EXPECT_STREQ(s.Text(), "");
        EXPECT_EQ(s.Length(), 0);
    }
}

TEST(DynStringTest, GrowthFollowsTheRequestOrTheGrowStep) {
    DynString s;
    // The 101 bytes needed, terminator included, exceed the step of 64, so the request itself is
    // added to the old capacity, even though the first 64 bytes held no text.
    s.Append(std::string(100, 'x').c_str());
    EXPECT_EQ(s.Capacity(), 165);  // 64 + 101
    EXPECT_EQ(s.Length(), 100);

    DynString small(nullptr, 8);
    small.Append("12345678");  // 9 bytes needed, 8 there: grows by the step 16
    EXPECT_EQ(small.Capacity(), 24);
    EXPECT_STREQ(small.Text(), "12345678");

    // Clear also gives up the grown buffer: capacity falls from 165 back to the initial 64.
    s.Clear();
    EXPECT_EQ(s.Capacity(), 64);
    EXPECT_STREQ(s.Text(), "");
}

TEST(DynStringTest, AppendOfItsOwnTextSurvivesGrowth) {
    DynString s(std::string(60, 'a').c_str());
    // The source points into the buffer that may be replaced while growing to the 121 bytes
    // needed. Releasing the old buffer before copying from it would read freed memory.
    s.Append(s.Text());
    EXPECT_EQ(std::string(s.Text()), std::string(120, 'a'));
    // The source is the last 20 characters, so 120 becomes 140. Its end must be fixed before
    // copying starts, because the first copied character overwrites the terminator that marks it.
    s.Append(s.Text() + 100);
    EXPECT_EQ(s.Length(), 140);
}

TEST(DynStringTest, FormatAppendsTheWholeResultThenCompacts) {
    // The long folder name makes the result far larger than the initial 64 bytes, so a result cut
    // to a small fixed buffer would show.
    std::string folder(300, 'f');
    DynString s("log: ");
    s.Format("%s/%04d-%02d-%02d %c%i.txt", folder.c_str(), 2024, 3, 7, 'v', 12);
    std::string expected = "log: " + folder + "/2024-03-07 v12.txt";
    EXPECT_EQ(std::string(s.Text()), expected);
    EXPECT_EQ(s.Length(), static_cast<int>(expected.size()));
    // The text is 5 + 300 + 19 = 324 characters, which gives a capacity of 389. Any working space
    // that formatting needed beyond that must be gone again.
    EXPECT_EQ(s.Capacity(), 64 + static_cast<int>(expected.size()) + 1);  // as Clear + Append leaves it

    DynString shortText;
    shortText.Format("%d", 5);
    EXPECT_STREQ(shortText.Text(), "5");
    EXPECT_EQ(shortText.Capacity(), 64);

    DynString number("old");
    // SetInt replaces the old text, unlike Format, and returns the new text.
    EXPECT_STREQ(number.SetInt(-1234567), "-1234567");
}

TEST(DynStringTest, ToIntAndIsTrueReadSettingValues) {
    // The two readings are independent. ToInt takes leading digits with their sign and gives 0
    // when there are none. IsTrue looks at the word, so "T" is true although its number is 0, and
    // "-17" is false although its number is not.
    struct Case {
        const char* text;
        long number;
        bool truth;
    } cases[] = {{"1", 1, true}, {"T", 0, true},       {"true", 0, true},   {"Yes", 0, true},
                 {"y", 0, true}, {"0", 0, false},      {"No", 0, false},    {"false", 0, false},
                 {"", 0, false}, {"42abc", 42, false}, {"-17", -17, false}, {"abc", 0, false}};
    for (const Case& c : cases) {
        DynString s(c.text);
        EXPECT_EQ(s.ToInt(), c.number) << c.text;
        EXPECT_EQ(s.IsTrue(), c.truth) << c.text;
    }
}

TEST(DynStringTest, EnsureEndsWith) {
    // The character is added only when the last one differs, so repeated calls do not pile up
    // slashes. Empty text has no last character and gets one.
    struct Case {
        const char* before;
        const char* after;
    } cases[] = {{"/srv/in", "/srv/in/"}, {"/srv/in/", "/srv/in/"}, {"", "/"}};
    for (const Case& c : cases) {
        DynString s(c.before);
        s.EnsureEndsWith('/');
        EXPECT_STREQ(s.Text(), c.after) << c.before;
    }
}

TEST(DynStringTest, NormaliseLineEnds) {
    // The count covers line ends already in the text, not the one added to close the last line. CR
    // LF counts as one, but LF CR is two: "a\n\rb" gives 2 and a blank line. Empty text stays
    // empty, with no line end added.
    struct Case {
        const char* before;
        const char* after;
        int found;
    } cases[] = {{"a\r\nb\rc", "a\nb\nc\n", 2}, {"", "", 0},           {"x", "x\n", 0},
                 {"a\n\n", "a\n\n", 2},         {"\r\r\n", "\n\n", 2}, {"a\n\rb", "a\n\nb\n", 2}};
    for (const Case& c : cases) {
        DynString s(c.before);
        EXPECT_EQ(s.NormaliseLineEnds(), c.found) << c.before;
        EXPECT_STREQ(s.Text(), c.after) << c.before;
        // The stored length must follow when a pair collapses: "\r\r\n" shrinks from 3 characters
        // to 2.
        EXPECT_EQ(s.Length(), static_cast<int>(std::string(c.after).size()));
    }
    DynString crlf("a\rb\nc");
    // A lone CR and a lone LF both become CR LF, and the unfinished last line gets one too.
    EXPECT_STREQ(crlf.ToCrLf(), "a\r\nb\r\nc\r\n");
}

TEST(DynStringTest, TokensSplitAtEverySeparator) {
    // A separator closes a token and does not open another, so "a,b," gives two tokens and ","
    // gives one empty token, where a plain split would give one more each time.
    struct Case {
        const char* text;
        std::vector<std::string> tokens;
    } cases[] = {{"a,,b", {"a", "", "b"}}, {"a,b,", {"a", "b"}}, {",", {""}}, {"", {}}, {"abc", {"abc"}}};
    for (const Case& c : cases) {
        DynString s(c.text);
        std::vector<std::string> tokens;
        // An empty token is a non-null pointer to "", so only null ends the loop. Each token is
        // copied into the vector before the next call.
        while (const char* token = s.NextToken(',')) {
            tokens.push_back(token);
        }
        EXPECT_EQ(tokens, c.tokens) << c.text;
        // A finished scan stays finished; asking again does not start over.
        EXPECT_EQ(s.NextToken(','), nullptr);
    }

    DynString s("x;y;z");
    // Offset 2 lies just past "x;", so the scan begins at y.
    s.BeginScan(2);
    EXPECT_STREQ(s.NextToken(';'), "y");
    s.AppendChar(';');  // a change ends the scan: the next token starts over
    EXPECT_STREQ(s.NextToken(';'), "x");
}

TEST(DynStringTest, FindMovesTheScanPosition) {
    // The offsets checked below: the subject takes 0 to 10, the four line end characters 11 to 14,
    // and the two words "body" start at 15 and 25.
    DynString s("Subject: hi\r\n\r\nbody text body");
    const char* match = s.Find("Subject: hi", true);
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(match, s.Text());
    EXPECT_EQ(s.ScanPos(), 15);  // past the match and the line ends after it

    // With false the scan position stops at the start of the match, so the next search finds the
    // same word again.
    match = s.Find("body", false);
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(s.ScanPos(), 15);
    // With true it moves past the match, from 15 to 19. No line end follows here, so nothing more
    // is skipped.
    s.Find("body", true);
    EXPECT_EQ(s.ScanPos(), 19);
    match = s.Find("body", false);
    EXPECT_EQ(s.ScanPos(), 25);

    // A failed search leaves the scan position where it was.
    EXPECT_EQ(s.Find("missing", true), nullptr);
    EXPECT_EQ(s.ScanPos(), 25);
}

TEST(DynStringTest, PositionsOutsideTheTextThrowOrDoLess) {
    // The length is 3, so position 3 is still a legal place to insert and 4 is the first one
    // outside. The throwing calls must leave the text as it was.
    DynString s("abc");
    EXPECT_EQ(ThrownError([&] { s.Insert(4, "x"); }), DynString::ErrRange);
    EXPECT_EQ(ThrownError([&] { s.Insert(-1, "x"); }), DynString::ErrRange);
    EXPECT_EQ(ThrownError([&] { s.TextAt(4); }), DynString::ErrRange);
    EXPECT_EQ(ThrownError([&] { s.SetCharAt('x', -1); }), DynString::ErrRange);
    EXPECT_EQ(ThrownError([&] { s.Truncate(4, false); }), DynString::ErrRange);
    EXPECT_STREQ(s.Text(), "abc");

    // CharAt answers a NUL outside the text instead of throwing, so its result cannot tell the end
    // from a bad position.
    EXPECT_EQ(s.CharAt(-1), '\0');
    EXPECT_EQ(s.CharAt(3), '\0');
    EXPECT_EQ(s.CharAt(4), '\0');
    EXPECT_EQ(s.CharAt(1), 'b');
    s.Erase(4, 1);
    s.Erase(-1, 1);
    EXPECT_STREQ(s.Text(), "abc");
    // A count above the length is cut to the length, leaving empty text.
    s.DropLast(10, true);
    EXPECT_STREQ(s.Text(), "");
}

TEST(DynStringTest, EditingOperations) {
    DynString s("abc");
    s.Insert(3, "de");
    EXPECT_STREQ(s.Text(), "abcde");
    s.Insert(0, ">");
    // Positions refer to the text as it is now: in ">abcde" position 2 is the b.
    s.Insert(2, "-");
    EXPECT_STREQ(s.Text(), ">a-bcde");
    s.Erase(1, 2);
    EXPECT_STREQ(s.Text(), ">bcde");
    // The second argument is a count, cut at the end of the text, so everything from position 3
    // goes.
    s.Erase(3, 100);
    EXPECT_STREQ(s.Text(), ">bc");
    s.SetCharAt('B', 1);
    s.SetCharAt('!', 3);  // at the end: extends the text
    EXPECT_STREQ(s.Text(), ">Bc!");
    EXPECT_EQ(s.Length(), 4);
    s.ReplaceChar('c', 'C');
    EXPECT_STREQ(s.Text(), ">BC!");
    s.DropLast(1, false);
    EXPECT_STREQ(s.Text(), ">BC");

    DynString big(std::string(200, 'a').c_str());
    big.Append("bbb");
    // Removing the 200 characters also shrinks the buffer back to 64 bytes.
    big.RemoveChar('a');
    EXPECT_STREQ(big.Text(), "bbb");
    EXPECT_EQ(big.Capacity(), 64);
}

TEST(DynStringTest, Substring) {
    // The end is exclusive, so 1..3 gives "ol". A reversed range or one reaching past the text
    // gives an empty result, not a shortened one: 0..7 on six characters is "".
    struct Case {
        int start, end;
        const char* result;
    } cases[] = {{0, 6, "folder"}, {2, 2, ""}, {1, 3, "ol"}, {3, 2, ""}, {-1, 2, ""}, {6, 7, ""}, {0, 7, ""}};
    DynString s("folder");
    for (const Case& c : cases) {
        DynString out("stale");
        EXPECT_STREQ(s.Substring(c.start, c.end, out), c.result) << c.start << ".." << c.end;
    }
    // The output may be the source itself, so the characters must be taken before the output is
    // emptied.
    s.Substring(1, 4, s);
    EXPECT_STREQ(s.Text(), "old");
}

TEST(DynStringTest, CopyAndAssignKeepTheirOwnBuffers) {
    DynString a("one", 8);
    DynString b(a);
    // A copy takes over the small capacity as well as the text.
    EXPECT_EQ(b.Capacity(), 8);
    b.Append("two");
    EXPECT_STREQ(a.Text(), "one");
    EXPECT_STREQ(b.Text(), "onetwo");
    a = b;
    EXPECT_STREQ(a.Text(), "onetwo");
    DynString& same = a;
    // Self-assignment through a reference: freeing the old buffer before copying would lose the
    // text.
    a = same;
    EXPECT_STREQ(a.Text(), "onetwo");
    EXPECT_TRUE(a.Equals("onetwo"));
    EXPECT_FALSE(a.Equals("OneTwo"));
}

TEST(DynStringTest, FileTransfer) {
    TempDir dir;
    std::string path = dir.File("text.txt");

    // Empty text is refused with -1 before the existing file is touched.
    DynString empty;
    dir.Write("text.txt", "keep me");
    EXPECT_EQ(empty.SaveToFile(path.c_str()), -1);
    EXPECT_EQ(TempDir::Read(path), "keep me");

    DynString s("first\r\nline");
    EXPECT_EQ(s.SaveToFile(path.c_str()), 1);
    EXPECT_EQ(s.AppendToFile(path.c_str()), 1);
    EXPECT_EQ(TempDir::Read(path), "first\r\nlinefirst\r\nline");

    DynString loaded("previous");
    // A failed load returns -1 and keeps the previous text.
    EXPECT_EQ(loaded.LoadFromFile(dir.File("missing").c_str()), -1);
    EXPECT_STREQ(loaded.Text(), "previous");
    EXPECT_EQ(loaded.LoadFromFile(dir.Path().c_str()), -1);  // a folder is not a file
    EXPECT_EQ(loaded.LoadFromFile(path.c_str()), 1);
    EXPECT_STREQ(loaded.Text(), "first\r\nlinefirst\r\nline");

    // The explicit length carries the NUL into the file. The load still succeeds, but Text, read
    // as a C string, ends at that byte.
    dir.Write("nul.bin", std::string("ab\0cd", 5));
    EXPECT_EQ(loaded.LoadFromFile(dir.File("nul.bin").c_str()), 1);
    EXPECT_STREQ(loaded.Text(), "ab");

    EXPECT_EQ(s.SaveToFile(dir.File("no/such/folder").c_str()), -1);
    EXPECT_EQ(s.SaveToFile("/dev/full"), 0);  // opened, but the bytes were not stored
}

}  // namespace
