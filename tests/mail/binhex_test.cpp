// The BinHex decoder on a file written by another BinHex encoder (tests/mail/messages, source in its
// README), and on that file with its bytes damaged one way at a time.
#include "mail/binhex.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(KELVANE_SOURCE_DIR) + "/tests/mail/messages/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The BinHex text of the fixture message's attachment, from its marker line to its closing colon.
std::string BinHexText() {
    const std::string message = Fixture("binhex_attachment.eml");
    const size_t start = message.find("(This file must");
    const size_t end = message.find(':', message.find(':', start) + 1);
    return message.substr(start, end + 1 - start);
}

TEST(BinHexTest, RealFileGivesItsDataForkAndName) {
    BinHexFile file;
    std::string error;
    ASSERT_TRUE(DecodeBinHex(BinHexText(), file, error)) << error;
    EXPECT_EQ(file.data, Fixture("eyeball.gif"));
    EXPECT_EQ(file.name, "eyeball.gif");
    // The marker line is a courtesy: the data between the colons is the file.
    const std::string text = BinHexText();
    ASSERT_TRUE(DecodeBinHex(text.substr(text.find(':')), file, error)) << error;
    EXPECT_EQ(file.data, Fixture("eyeball.gif"));
}

TEST(BinHexTest, DamagedTextIsRefusedWithItsReason) {
    const std::string good = BinHexText();
    const size_t data = good.find(':') + 1;
    // Bytes 0-30 of the stream are the header; at 4 characters to 3 bytes and lines of 64, character 200
    // is well inside the data fork.
    auto replaced = [&](size_t at, char c) {
        std::string text = good;
        size_t position = data;
        for (size_t seen = 0; seen < at; ++position) {
            seen += good[position] != '\r' && good[position] != '\n';
        }
        while (text[position] == '\r' || text[position] == '\n') {
            ++position;
        }
        text[position] = text[position] == c ? '!' : c;
        return text;
    };
    const struct {
        const char* label;
        std::string text;
        const char* error;
    } cases[] = {
        {"no colon", "(This file must be converted with BinHex 4.0)\r\n", "No BinHex data found"},
        {"header byte changed", replaced(12, 'A'), "BinHex header fails its CRC check"},
        {"data byte changed", replaced(200, 'A'), "BinHex data fork fails its CRC check"},
        {"cut short", good.substr(0, good.size() / 2), "BinHex data ends early"},
        {"closed early", good.substr(0, good.size() / 2) + ":", "BinHex data ends early"},
        {"outside the alphabet", replaced(100, '7'), "BinHex data holds a character outside its alphabet"},
        {"empty stream", "::", "BinHex data ends early"},
        // "N!8" is 0x90 0x05: a run marker with nothing before it to repeat.
        {"run without a byte", ":N!8", "BinHex run without a byte to repeat"},
    };
    for (const auto& c : cases) {
        BinHexFile file;
        file.data = "left over";
        std::string error;
        EXPECT_FALSE(DecodeBinHex(c.text, file, error)) << c.label;
        EXPECT_EQ(error, c.error) << c.label;
        EXPECT_TRUE(file.data.empty() && file.name.empty()) << c.label;
    }
}

}  // namespace
