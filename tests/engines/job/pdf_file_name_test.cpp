/*
 * Checks how a job's title becomes the name of a PDF and how the finished file is moved to it.
 * PdfBaseName cleans and shortens the title, and MoveToFreePdfName then picks a name not yet taken
 * and sets the file's permissions.
 */
#include "engines/job/pdf_file_name.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "engines/job/printer_error.h"
#include "support/test_files.h"

namespace {

// Replaced characters are not merged: ": /" becomes three underscores. An empty title still gives
// "_", so there is a name to write to.
TEST(PdfFileNameTest, KeepsLettersDigitsDashUnderscoreAndFullStop) {
    const struct {
        const char* title;
        const char* base;
    } cases[] = {
        {"DavodavOvi: /in/report.png", "DavodavOvi___in_report.png"},
        {"a-b_c.d 1", "a-b_c.d_1"},
        {"../../etc/passwd", ".._.._etc_passwd"},
        {"Grüße aus Köln", "Grüße_aus_Köln"},  // letters outside ASCII are letters too
        {"tab\there*?<>|\\", "tab_here______"},
        {"", "_"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PdfBaseName(c.title), c.base) << c.title;
    }
}

TEST(PdfFileNameTest, LongTitlesAreCutAtACharacterBoundary) {
    const std::string title = "x" + std::string(300, 'y');
    EXPECT_EQ(PdfBaseName(title).size(), 200u);
    std::string umlauts;
    for (int i = 0; i < 150; ++i) {
        umlauts += "ü";  // two bytes each
    }
    // The 150 letters are 300 bytes. Exactly 100 of them fill the 200 allowed, so the last two
    // bytes must be one whole letter.
    const std::string base = PdfBaseName(umlauts);
    EXPECT_EQ(base.size(), 200u);
    EXPECT_EQ(base.substr(198), "ü");
}

TEST(PdfFileNameTest, NumbersTheNameWhenTaken) {
    TempDir folder{"kelvane-engines"};
    std::ofstream(folder.File("doc.pdf")) << "first";
    std::ofstream(folder.File("doc_1.pdf")) << "second";
    std::ofstream(folder.File("new")) << "third";
    EXPECT_EQ(MoveToFreePdfName(folder.File("new"), folder.Slashed(), "doc"), folder.File("doc_2.pdf"));
    EXPECT_EQ(ReadBytes(folder.File("doc.pdf")), "first");
    EXPECT_EQ(ReadBytes(folder.File("doc_1.pdf")), "second");
    EXPECT_EQ(ReadBytes(folder.File("doc_2.pdf")), "third");
    EXPECT_FALSE(std::filesystem::exists(folder.File("new")));

    // A failed move must leave the source where it was, or the printed document would be lost.
    std::ofstream(folder.File("other")) << "fourth";
    EXPECT_THROW(MoveToFreePdfName(folder.File("other"), folder.File("missing-folder"), "doc"), PrinterError);
    EXPECT_TRUE(std::filesystem::exists(folder.File("other")));
}

TEST(PdfFileNameTest, APrintedDocumentIsReadableLikeAnyFileOfTheUser) {
    TempDir folder{"kelvane-engines"};
    std::ofstream(folder.File("private")) << "pdf";
    ::chmod(folder.File("private").c_str(), 0600);
    // The umask belongs to the whole process, so it is fixed for the move and put back at once.
    // With 022 an ordinary new file gets 0666 less 022, which is 0644, although the source was
    // 0600.
    const mode_t mask = ::umask(022);
    const std::string printed = MoveToFreePdfName(folder.File("private"), folder.Slashed(), "doc");
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat(printed.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

}  // namespace
