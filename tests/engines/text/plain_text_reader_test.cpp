// The line-at-a-time reader of plain-text files gives the same text as decoding the whole file, across its
// read buffers, and cuts long lines into pieces of whole characters.
#include "engines/text/plain_text_reader.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <fstream>
#include <stdexcept>

#include "engines/text/plain_text.h"
#include "support/test_files.h"

namespace {

struct ReadBack {
    std::string text;  // the lines joined with LF, the pieces of a line joined without
    size_t lines = 0;
    // The longest piece in bytes, not characters, because the reader's limit is checked against
    // byte sizes.
    size_t longestPiece = 0;
    bool utf8 = false;
};

// Drains one reader and rebuilds the text from its pieces. Next sets `continues` to true when more
// of the same line follows the piece it just gave.
ReadBack ReadAll(const std::string& path) {
    PlainTextReader reader(path);
    ReadBack back;
    // Asked before the first Next, so the reader must have settled the encoding of the whole file
    // by then, even when the only bad byte lies past its first buffer.
    back.utf8 = reader.IsUtf8();
    std::string piece;
    bool continues = false;
    bool lineGoesOn = false;
    while (reader.Next(piece, continues)) {
        // Only the first piece of a line is counted, and each line but the first gets an LF before
        // it. "a\r\nb\rc\nd\r" comes back as five lines, the last one empty.
        if (!lineGoesOn && back.lines++ > 0) {
            back.text += '\n';
        }
        back.text += piece;
        back.longestPiece = std::max(back.longestPiece, piece.size());
        lineGoesOn = continues;
    }
    // The last piece must close its line, and asking again after the end must go on answering
    // false.
    EXPECT_FALSE(lineGoesOn);
    EXPECT_FALSE(reader.Next(piece, continues));
    return back;
}

TEST(PlainTextReaderTest, SameTextAsTheWholeFileDecoded) {
    const size_t buffer = 64 * 1024;  // the reader's read size: sequences and CR LF across it
    const std::string euro = "\xE2\x82\xAC";
    const struct {
        const char* label;
        std::string bytes;
        bool utf8;
    } cases[] = {
        {"empty", "", true},
        {"line ends", "a\r\nb\rc\nd\r", true},
        {"Latin-1",
         "Gr\xFC\xDF"
         "e\ncaf\xE9\r\n",
         false},
        {"byte-order mark", "\xEF\xBB\xBFtext\n", true},
        {"zero byte", std::string("shown\0\xE9", 7), true},
        {"cut sequence at the end", "ab\xE2\x82", false},
        {"sequence across the read buffer", std::string(buffer - 1, 'a') + euro + "\n", true},
        {"bad byte after the first buffer", std::string(buffer + 10, 'a') + "\xE9", false},
        {"CR LF across the read buffer", std::string(buffer - 1, 'a') + "\r\nb", true},
        {"long UTF-8 line",
         [&] {
             std::string line;
             while (line.size() < 3 * PlainTextReader::kMaxPiece) {
                 line += "x" + euro;
             }
             return line + "\nend";
         }(),
         true},
        {"long Latin-1 line", std::string(3 * PlainTextReader::kMaxPiece, '\xE9') + "\n", false},
    };
    TempDir folder{"kelvane-engines"};
    for (const auto& c : cases) {
        const std::string path = folder.File("text");
        // The temporary stream is destroyed at the end of this statement, so the bytes are flushed
        // and the file closed before ReadAll opens it.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        const ReadBack back = ReadAll(path);
        const std::string whole = PlainTextToUtf8(c.bytes);
        EXPECT_EQ(back.text, whole) << c.label;
        EXPECT_EQ(back.lines, static_cast<size_t>(std::count(whole.begin(), whole.end(), '\n')) + 1)
            << c.label;
        EXPECT_EQ(back.utf8, c.utf8) << c.label;
        // A piece may pass the limit by up to four bytes, the length of the longest UTF-8
        // character.
        EXPECT_LE(back.longestPiece, PlainTextReader::kMaxPiece + 4) << c.label;
    }
}

TEST(PlainTextReaderTest, MissingFileAndSymbolicLinkAreNotRead) {
    TempDir folder{"kelvane-engines"};
    EXPECT_THROW(PlainTextReader(folder.File("missing")), std::runtime_error);
    std::ofstream(folder.File("target")) << "text";
    // The target exists and can be read, so a throw below can only come from the link itself.
    ASSERT_EQ(symlink(folder.File("target").c_str(), folder.File("link").c_str()), 0);
    EXPECT_THROW(PlainTextReader(folder.File("link")), std::runtime_error);
}

}  // namespace
