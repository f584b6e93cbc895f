// Names from messages are outside input: each case is a name a hostile or careless sender could write.
#include "mail/attachment_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Checks the form of UTF-8 only: lead bytes and the number of continuation bytes. That is enough
// to find a name cut in the middle of a character; overlong forms and surrogates would pass.
bool ValidUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The top bits of the first byte give the length: 0xC3, the start of "é", shifted right by
        // 5 is 6, so two bytes. A continuation byte standing first gives 0.
        const size_t length = c < 0x80           ? 1
                              : (c >> 5) == 0x6  ? 2
                              : (c >> 4) == 0xE  ? 3
                              : (c >> 3) == 0x1E ? 4
                                                 : 0;
        // The second condition catches a character whose last bytes are missing at the end of the
        // text.
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        for (size_t j = 1; j < length; ++j) {
            if ((static_cast<unsigned char>(text[i + j]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

TEST(AttachmentNamesTest, HostileNamesBecomePlainFileNames) {
    const struct {
        // A std::string and not a char pointer, because one name holds a NUL byte, which would end
        // a C string after "evil".
        std::string name;
        std::string mimeType;
        std::string expected;
    } cases[] = {
        {"report.pdf", "application/pdf", "report.pdf"},
        {"../../etc/passwd", "text/plain", "passwd"},
        {"/home/someone/report.doc", "application/msword", "report.doc"},
        {"C:\\Users\\x\\Desktop\\photo.jpg", "image/jpeg", "photo.jpg"},
        {"..\\..\\boot.ini", "text/plain", "boot.ini"},
        {std::string("evil\0name.pdf", 13), "application/pdf", "evilname.pdf"},
        {"tab\tand\nnewline.txt", "text/plain", "tabandnewline.txt"},
        {".bashrc", "text/plain", "bashrc"},
        {"-rf.txt", "text/plain", "rf.txt"},
        {" . -x.txt", "text/plain", "x.txt"},
        {"trailing. . ", "text/plain", "trailing"},
        {"..", "application/pdf", "attachment-1.pdf"},
        {"", "image/png", "attachment-1.png"},
        {"dir/", "application/x-unknown", "attachment-1.bin"},
        {"a\"onload=\"x.png", "image/png", "a_onload=_x.png"},
        {"<script>.html", "text/html", "_script_.html"},
        {"100%.png", "image/png", "100_.png"},
        {"cid:x.png", "image/png", "cid_x.png"},
        {"ciële.txt", "text/plain", "ciële.txt"},
    };
    for (const auto& c : cases) {
        // A new object for each case, so that no name counts as a duplicate of an earlier one. The
        // null function means that no existing files are looked up.
        AttachmentNames names("msg_eml_", nullptr);
        EXPECT_EQ(names.Take(c.name, c.mimeType, 1), c.expected) << c.name;
    }
}

// The number is the part's position as passed in, not a count of nameless parts: the first call
// already gives 2. The extension comes from the MIME type.
TEST(AttachmentNamesTest, PartsWithoutANameAreNumberedByPosition) {
    AttachmentNames names("msg_eml_", nullptr);
    EXPECT_EQ(names.Take("", "application/pdf", 2), "attachment-2.pdf");
    EXPECT_EQ(names.Take("", "message/rfc822", 3), "attachment-3.eml");
}

TEST(AttachmentNamesTest, DuplicatesAndExistingFilesGetFreeNames) {
    // The lookup receives names with the prefix, while Take returns them without it. Both
    // taken.pdf and taken_2.pdf are occupied, so the first free name is taken_3.pdf.
    const std::set<std::string> existing = {"msg_eml_taken.pdf", "msg_eml_taken_2.pdf"};
    AttachmentNames names("msg_eml_",
                          [&existing](const std::string& file) { return existing.count(file) > 0; });
    EXPECT_EQ(names.Take("photo.jpg", "image/jpeg", 1), "photo.jpg");
    EXPECT_EQ(names.Take("photo.jpg", "image/jpeg", 2), "photo_2.jpg");
    // The folder part is dropped before names are compared, so this counts as the third photo.jpg.
    EXPECT_EQ(names.Take("../photo.jpg", "image/jpeg", 3), "photo_3.jpg");
    EXPECT_EQ(names.Take("taken.pdf", "application/pdf", 4), "taken_3.pdf");
}

TEST(AttachmentNamesTest, LongNamesAreCutOnACharacterAndKeepTheirExtension) {
    const std::string prefix = "msg_eml_";
    // Characters of one, two and three bytes, so that a cut at a plain byte count would be likely
    // to split one of them.
    for (const std::string& unit : {std::string("a"), std::string("é"), std::string("日")}) {
        std::string longName;
        while (longName.size() < 1000) {
            longName += unit;
        }
        AttachmentNames names(prefix, nullptr);
        const std::string first = names.Take(longName + ".pdf", "application/pdf", 1);
        const std::string second = names.Take(longName + ".pdf", "application/pdf", 2);
        for (const std::string& name : {first, second}) {
            // The limit applies to the whole name on disk: the prefix, the name and the room kept
            // for the lock name.
            EXPECT_LE(prefix.size() + name.size() + AttachmentNames::kLockRoom,
                      AttachmentNames::kMaxFileNameBytes);
            EXPECT_EQ(name.substr(name.size() - 4), ".pdf");
            EXPECT_TRUE(ValidUtf8(name)) << name;
        }
        EXPECT_NE(first, second);
        // The stem must be cut far enough for the number to fit as well; a number added before the
        // cut would be lost and both names would be equal.
        EXPECT_EQ(second.substr(second.size() - 6), "_2.pdf");
    }
}

}  // namespace
