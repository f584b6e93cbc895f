// Messages written by other mail programs (tests/mail/messages, sources in its README) read into bodies,
// header texts and decoded parts.
#include "mail/mail_message.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Reads in binary so that line ends and eight-bit bytes reach the parser as they are stored. A
// file that cannot be opened records a failure and yields an empty string; ASSERT_TRUE is not
// possible here because it returns without a value.
std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(KELVANE_SOURCE_DIR) + "/tests/mail/messages/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// An empty piece is found in every text, so a row with "" passes this check whatever the message
// holds. The comparisons with empty() in the table test cover that case for the bodies.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(MailMessageTest, RealMessagesGiveTheirBodiesHeadersAndParts) {
    const struct {
        const char* file;
        const char* subject;  // a piece of the decoded subject
        const char* html;     // a piece of the HTML body, "" when there is none
        const char* plain;    // a piece of the plain-text body, "" when there is none
        size_t parts;
    } cases[] = {
        {"cid_inline_image.eml", "test", "cid:emedfeb92f-a786-4718-a446-98db8afb53fb@kronos", "", 2},
        {"encodings_mixed.eml", "Lyrics", "\xC2\xA1This is a Quoted Printable encoded message!",
         "This is a Base64 encoded message.", 0},
        {"outlook_alternative.eml", "Testing outlook", "<HTML>", "This is an outlook test", 0},
        {"related_mhtml.eml", "", "src=\"image1\"", "", 1},
        {"shift_jis.eml", "test", "", "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88", 0},  // "テスト"
        {"iso2022jp_subject.eml", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "",      // "日本語"
         "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 0},
        {"pdf_attachment.eml", "Another PDF with \xF0\x9F\x8E\x89 Unicode chars", "",
         "Just attaching another PDF", 1},
        {"embedded_rfc822.eml", "simple embedded message", "", "This is the message body.", 1},
        {"missing_body.eml", "REDACTED", "", "", 0},
        {"no_separator.eml", "here's something interesting", "", "", 0},
    };
    for (const auto& c : cases) {
        const MailMessage message = ReadMailMessage(Fixture(c.file));
        // Only a piece is looked for, so the "" of related_mhtml.eml says nothing about that
        // message's subject.
        EXPECT_TRUE(Contains(message.subject, c.subject)) << c.file << ": " << message.subject;
        // The first character of "" is the terminating zero, so both sides are true exactly when
        // the row expects no HTML. This also shows that a missing body is not filled from the
        // other one: shift_jis.eml has plain text and must leave html empty.
        EXPECT_EQ(message.html.empty(), *c.html == '\0') << c.file;
        EXPECT_TRUE(Contains(message.html, c.html)) << c.file << ": " << message.html;
        EXPECT_EQ(message.plain.empty(), *c.plain == '\0') << c.file << ": " << message.plain;
        EXPECT_TRUE(Contains(message.plain, c.plain)) << c.file << ": " << message.plain;
        // Bodies do not count as parts: encodings_mixed.eml gives both an HTML and a plain body,
        // and 0 parts.
        EXPECT_EQ(message.parts.size(), c.parts) << c.file;
    }
}

TEST(MailMessageTest, PartsAreDecodedWithTheirNamesAndContentIds) {
    // An inline picture, then a forwarded message.
    const MailMessage inline_ = ReadMailMessage(Fixture("cid_inline_image.eml"));
    // The size is asserted, not just expected, because indexing a shorter vector below would be
    // undefined behaviour.
    ASSERT_EQ(inline_.parts.size(), 2u);
    EXPECT_EQ(inline_.parts[1].mimeType, "message/rfc822");
    // A forwarded message stays one part with its own header lines in the bytes; its attachments
    // are not added to the outer list.
    EXPECT_TRUE(Contains(inline_.parts[1].bytes, "Subject: Another PDF"));
    EXPECT_EQ(inline_.parts[0].fileName, "img.png");
    EXPECT_EQ(inline_.parts[0].mimeType, "image/png");
    // The id comes without angle brackets, in the form the HTML body uses after "cid:", so the two
    // can be compared directly.
    EXPECT_EQ(inline_.parts[0].contentId, "emedfeb92f-a786-4718-a446-98db8afb53fb@kronos");
    // The PNG signature contains both CR LF and a lone LF, so it also shows that decoding leaves
    // line ends alone.
    EXPECT_EQ(inline_.parts[0].bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");

    const MailMessage pdf = ReadMailMessage(Fixture("pdf_attachment.eml"));
    ASSERT_EQ(pdf.parts.size(), 1u);
    EXPECT_EQ(pdf.parts[0].mimeType, "application/pdf");
    // Data left in Base64 would begin with "JVBERi0" instead.
    EXPECT_EQ(pdf.parts[0].bytes.substr(0, 5), "%PDF-");

    const MailMessage embedded = ReadMailMessage(Fixture("embedded_rfc822.eml"));
    ASSERT_EQ(embedded.parts.size(), 1u);
    EXPECT_EQ(embedded.parts[0].mimeType, "message/rfc822");
    // The inner subject and body belong to the part alone; the table test finds the outer ones in
    // the message's own fields.
    EXPECT_TRUE(Contains(embedded.parts[0].bytes, "Subject: embedded message"));
    EXPECT_TRUE(Contains(embedded.parts[0].bytes, "This is the embedded message body."));

    // RFC 2047 encoded words in a quoted name, RFC 2231 continuation with a charset, raw UTF-8.
    const struct {
        const char* file;
        const char* name;
    } names[] = {
        {"rfc2047_name.eml", "\xE3\x81\xA6\xE3\x81\x99\xE3\x81\xA8.txt"},  // "てすと.txt"
        {"rfc2231_name.eml", "Pitbull.mp3"},
        {"nonascii_filename.eml",
         "ci\xC3\xAB"
         "le.txt"},
    };
    for (const auto& c : names) {
        const MailMessage message = ReadMailMessage(Fixture(c.file));
        ASSERT_EQ(message.parts.size(), 1u) << c.file;
        EXPECT_TRUE(Contains(message.parts[0].fileName, c.name))
            << c.file << ": " << message.parts[0].fileName;
    }
}

TEST(MailMessageTest, BinHexAttachmentBecomesTheFileItHolds) {
    const std::string bytes = Fixture("binhex_attachment.eml");
    const MailMessage message = ReadMailMessage(bytes);
    ASSERT_EQ(message.parts.size(), 1u);
    EXPECT_EQ(message.parts[0].fileName, "eyeball.gif");
    // The decoded file is compared byte for byte with a separate copy of the picture, not just by
    // its first bytes.
    EXPECT_EQ(message.parts[0].bytes, Fixture("eyeball.gif"));
    EXPECT_TRUE(message.problems.empty());

    // Damaged, it is kept as it came, under a name that says what it is, with the reason.
    std::string damaged = bytes;
    // Header lines contain colons too, so the colon that opens the BinHex data is searched for
    // from the banner onwards. The character 300 places further on lies within the data, and '7'
    // is not in the BinHex alphabet, so decoding has to fail.
    damaged[damaged.find(':', damaged.find("(This file must")) + 300] = '7';
    const MailMessage kept = ReadMailMessage(damaged);
    ASSERT_EQ(kept.parts.size(), 1u);
    EXPECT_EQ(kept.parts[0].fileName, "eyeball.gif.hqx");
    EXPECT_TRUE(Contains(kept.parts[0].bytes, "(This file must be converted with BinHex 4.0)"));
    // Comparing the whole list demands exactly one problem, and it gives the file under the name
    // it was kept by.
    EXPECT_EQ(kept.problems, std::vector<std::string>{
                                 "BinHex data holds a character outside its alphabet in eyeball.gif.hqx"});
}

TEST(MailMessageTest, SenderRecipientsAndDate) {
    const MailMessage message = ReadMailMessage(Fixture("encodings_mixed.eml"));
    EXPECT_EQ(message.from.name, "Barry Warsaw");
    EXPECT_EQ(message.from.address, "barry@python.org");
    ASSERT_EQ(message.to.size(), 1u);
    EXPECT_EQ(message.to[0].name, "Dingus Lovers");
    EXPECT_EQ(message.to[0].address, "cravindogs@cravindogs.com");
    EXPECT_TRUE(message.cc.empty());
    // The date is in seconds since 1970 in UTC: 19:35:02 at -0400 is 23:35:02 UTC, so the header's
    // offset must be applied.
    EXPECT_EQ(message.date, 987809702);  // Fri, 20 Apr 2001 19:35:02 -0400
}

TEST(MailMessageTest, AddressHeadersAsMailProgramsWriteThem) {
    const struct {
        const char* label;
        // A lone 0xFC is never valid UTF-8, so the Latin-1 row can be told from the UTF-8 one, and
        // both must give C3 BC for the same letter.
        const char* to;    // the To header's value, raw bytes
        const char* want;  // the recipients read, "name <address>" joined by "; "
    } cases[] = {
        {"raw UTF-8 name", "Heinz M\xC3\xBCller <h@example.de>", "Heinz M\xC3\xBCller <h@example.de>"},
        {"raw Latin-1 name", "Heinz M\xFCller <h@example.de>", "Heinz M\xC3\xBCller <h@example.de>"},
        {"quoted raw UTF-8", "\"M\xC3\xBCller, Heinz\" <h@example.de>",
         "M\xC3\xBCller, Heinz <h@example.de>"},
        {"encoded word", "=?iso-8859-1?Q?Heinz_M=FCller?= <h@example.de>",
         "Heinz M\xC3\xBCller <h@example.de>"},
        {"empty group", "undisclosed-recipients:;", "undisclosed-recipients:; <>"},
        {"group with members", "team: a@example.org, B <b@example.org>;",
         " <a@example.org>; B <b@example.org>"},
    };
    // Only the To value changes from row to row. The comma inside quotes must not split one
    // recipient into two, while the comma in the group does separate its members.
    for (const auto& c : cases) {
        const MailMessage message = ReadMailMessage(std::string("From: a@example.org\r\nTo: ") + c.to +
                                                    "\r\nSubject: x\r\n\r\nbody\r\n");
        std::string read;
        for (const MailAddress& to : message.to) {
            read += (read.empty() ? "" : "; ") + to.name + " <" + to.address + ">";
        }
        EXPECT_EQ(read, c.want) << c.label;
    }
}

TEST(MailMessageTest, MessagesMadeOfNothingOrNoiseDoNotThrowAnythingElse) {
    // The length 3 is needed for the zero bytes, since a string built from the pointer alone would
    // end at the first one and repeat the empty case.
    for (const std::string& bytes :
         {std::string(), std::string("\0\0\0", 3), std::string("no header at all"),
          std::string("Content-Type: multipart/mixed; boundary=x\n\n--x\n--x--")}) {
        // Both a message without HTML and a MailParseError are accepted. Another exception type
        // would escape the handler and fail the test.
        try {
            const MailMessage message = ReadMailMessage(bytes);
            EXPECT_TRUE(message.html.empty());
        } catch (const MailParseError&) {
        }
    }
}

}  // namespace
