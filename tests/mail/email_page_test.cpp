// The page a message is printed as: the body with the header block, cid: references pointed at the saved
// parts, the escaping of everything that comes from the message, and the plain-text page.
#include "mail/email_page.h"

#include <gtest/gtest.h>

#include "mail/html_text.h"

namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Options shared by the tests. The date function ignores its argument, so the result does not
// depend on the time zone, and the bracketed markers show where the texts around a plain body
// land.
EmailPageOptions Options() {
    EmailPageOptions options;
    options.settingName = "Office";
    options.messageName = "msg.eml";
    options.flatName = "msg_eml";
    options.beforePlainText = "[before]";
    options.afterPlainText = "[after]";
    options.formatDate = [](std::time_t) { return std::string("20/04/2001 19:35:02"); };
    return options;
}

TEST(HtmlTextTest, EscapingAndLineBreaks) {
    EXPECT_EQ(EscapeHtml("a<b"), "a&lt;b");
    EXPECT_EQ(EscapeHtml("&&"), "&amp;&amp;");
    // Quotation marks stay as they are, so the result suits text between tags but not a quoted
    // attribute value.
    EXPECT_EQ(EscapeHtml("<&>\"'"), "&lt;&amp;&gt;\"'");
    const struct {
        const char* text;
        const char* expected;
    } lines[] = {{"", "<BR>"},
                 {"a", "a<BR>"},
                 {"a\r\nb", "a<BR>b<BR>"},
                 {"a\rb\n", "a<BR>b<BR>"},
                 {"a\n\nb\r\n", "a<BR><BR>b<BR>"}};
    // CR LF, a lone CR and a lone LF each end one line. A line end at the very end adds no empty
    // line, but an empty text still gives one break.
    for (const auto& c : lines) {
        EXPECT_EQ(LinesToBreaks(c.text), c.expected) << c.text;
    }
}

TEST(EmailPageTest, APlainTextMessageGetsTheSkeletonTheHeaderBlockAndItsEscapedText) {
    MailMessage message;
    message.plain = "a<b";
    const EmailPage page = BuildEmailPage(message, {}, Options());
    EXPECT_TRUE(Contains(page.html, "charset=utf-8")) << page.html;
    EXPECT_FALSE(Contains(page.html, "iso-8859-1"));
    // With no sender, recipients or subject set, the header block shrinks to its font tags and the
    // rule: empty fields leave no row.
    EXPECT_TRUE(Contains(
        page.html, "<BODY><FONT face=Arial><FONT size=2><HR></p>[before]a&lt;b<BR>[after]</FONT></BODY>"))
        << page.html;
    EXPECT_FALSE(Contains(page.html, "<TITLE>"));
}

// Every space counts here: the first To recipient has two spaces before the address, a later one
// has one, and the last CC recipient has none. A recipient without an address shows the name
// alone.
TEST(EmailPageTest, TheHeaderBlockInItsOrderWithItsExactTexts) {
    MailMessage message;
    message.plain = "x";
    message.from = {"Ann", "ann@example.org"};
    message.to = {{"Bob", "bob@example.org"}, {"Cy", ""}, {"Di", "di@example.org"}};
    message.cc = {{"Ed", "ed@example.org"}, {"Flo", "flo@example.org"}};
    message.subject = "Hello";
    // The date shown comes from the fixed function in Options, so this number does not appear on
    // the page.
    message.date = 987809702;
    message.parts = {{"a.pdf", "application/pdf", "", "%PDF"}, {"b.png", "image/png", "", "png"}};
    EmailPageOptions options = Options();
    options.printTitle = true;
    // The second argument holds the saved file names in the order of message.parts.
    const EmailPage page = BuildEmailPage(message, {"a.pdf", "b.png"}, options);
    EXPECT_TRUE(Contains(page.html, "<TITLE>msg.eml</TITLE>"));
    EXPECT_TRUE(Contains(page.html,
                         "<FONT face=Arial><FONT size=2>"
                         "<DIV><H2>Office</H2></DIV>"
                         "<DIV><STRONG>From:</STRONG> Ann (ann@example.org)</DIV>"
                         "<DIV><STRONG>To:</STRONG> Bob  (bob@example.org), Cy, Di (di@example.org)</DIV>"
                         "<DIV><STRONG>CC:</STRONG> Ed (ed@example.org), Flo(flo@example.org)</DIV>"
                         "<DIV><STRONG>Sent:</STRONG> 20/04/2001 19:35:02</DIV>"
                         "<DIV><STRONG>Subject:</STRONG> Hello</DIV>"
                         "<DIV><STRONG>Attachments:</STRONG> a.pdf, b.png</DIV>"
                         "<HR></p>"))
        << page.html;
}

TEST(EmailPageTest, AnEmptySenderAddressIsNotShown) {
    // "<>" is the empty return address that mail servers put on bounces; it must not leave empty
    // brackets behind the name.
    for (const std::string address : {"", "<>"}) {
        MailMessage message;
        message.from = {"Mailer", address};
        const EmailPage page = BuildEmailPage(message, {}, Options());
        EXPECT_TRUE(Contains(page.html, "<DIV><STRONG>From:</STRONG> Mailer</DIV>")) << address;
    }
}

TEST(EmailPageTest, HeaderValuesFromTheMessageAreEscaped) {
    MailMessage message;
    message.html = "<HTML><BODY>body</BODY></HTML>";
    message.from = {"<b>Boss</b>", "boss@example.org"};
    // The address brings its own angle brackets, which must be escaped like the rest of the value.
    message.to = {{"A & B", "<ab@example.org>"}};
    message.subject = "</DIV><script>alert(1)</script>";
    message.parts = {{"x.pdf", "application/pdf", "", ""}};
    // The saved name differs from the part's own x.pdf on purpose: the attachment row shows, and
    // escapes, the saved one.
    const EmailPage page = BuildEmailPage(message, {"<i>.pdf"}, Options());
    EXPECT_TRUE(Contains(page.html, "From:</STRONG> &lt;b&gt;Boss&lt;/b&gt; (boss@example.org)"));
    EXPECT_TRUE(Contains(page.html, "To:</STRONG> A &amp; B  (&lt;ab@example.org&gt;)"));
    EXPECT_TRUE(
        Contains(page.html, "Subject:</STRONG> &lt;/DIV&gt;&lt;script&gt;alert(1)&lt;/script&gt;</DIV>"));
    EXPECT_TRUE(Contains(page.html, "Attachments:</STRONG> &lt;i&gt;.pdf</DIV>"));
    EXPECT_FALSE(Contains(page.html, "<script>"));
}

TEST(EmailPageTest, ContentIdReferencesPointAtTheSavedParts) {
    const struct {
        const char* html;
        const char* expected;
    } cases[] = {
        {"<BODY><IMG src=\"cid:x\"></BODY>", "<IMG src=\"msg_eml_x.jpg\" >"},
        {"<BODY><IMG src=3Dcid:x></BODY>", "<IMG src=\"msg_eml_x.jpg\" >"},
        {"<BODY><IMG src=cid:x></BODY>", "<IMG src=\"msg_eml_x.jpg\" >"},
        {"<BODY><IMG src=\"cid:x\" alt=1><IMG src=\"cid:x\"></BODY>",
         "<IMG src=\"msg_eml_x.jpg\" alt=1><IMG src=\"msg_eml_x.jpg\" >"},
    };
    for (const auto& c : cases) {
        MailMessage message;
        message.html = c.html;
        // The third value is the content id. Only x.jpg has one, so y.pdf cannot be referenced
        // from the page.
        message.parts = {{"x.jpg", "image/jpeg", "x", "jpeg"}, {"y.pdf", "application/pdf", "", "%PDF"}};
        const EmailPage page = BuildEmailPage(message, {"x.jpg", "y.pdf"}, Options());
        EXPECT_TRUE(Contains(page.html, c.expected)) << c.html << "\n" << page.html;
        EXPECT_FALSE(Contains(page.html, "cid:")) << page.html;
        // A part shown inside the page is reported here once, even when referenced twice, and is
        // left out of the attachment row.
        EXPECT_EQ(page.inlineNames, std::set<std::string>{"x.jpg"});
        EXPECT_TRUE(Contains(page.html, "<DIV><STRONG>Attachments:</STRONG> y.pdf</DIV>")) << page.html;
    }
}

// The block goes right after the opening body tag, whose attributes and letter case are kept.
// Without body tags it is still added, as the last two cases show.
TEST(EmailPageTest, TheBlockGoesInsideTheBodyWhateverTheCaseOfItsTags) {
    const struct {
        const char* html;
        const char* expected;
    } cases[] = {
        {"<html><head></head><body bgcolor=white>text</body></html>",
         "<body bgcolor=white><FONT face=Arial><FONT size=2><HR></p>text</FONT></body>"},
        {"<HTML><BODY>text</BODY></HTML>", "<BODY><FONT face=Arial><FONT size=2><HR></p>text</FONT></BODY>"},
        {"<p>no body tags", "</FONT><FONT face=Arial><FONT size=2><HR></p><META"},
        {"just text", "<FONT face=Arial><FONT size=2><HR></p>"},
    };
    for (const auto& c : cases) {
        MailMessage message;
        message.html = c.html;
        const EmailPage page = BuildEmailPage(message, {}, Options());
        EXPECT_TRUE(Contains(page.html, c.expected)) << c.html << "\n" << page.html;
    }
}

TEST(EmailPageTest, ThePageIsUtf8AndSaysSoWithCrLfLineEnds) {
    MailMessage message;
    // The text mixes all three line ends: LF after the head, CR LF after the body tag and a lone
    // CR after the accented word. The accented bytes are UTF-8 already, whatever the old charset
    // says, so they must not be converted again.
    message.html =
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
        "</head>\n<body>\r\n\xC3\xA9t\xC3\xA9\r</body></html>";
    const EmailPage page = BuildEmailPage(message, {}, Options());
    EXPECT_TRUE(Contains(page.html, "charset=utf-8\">")) << page.html;
    EXPECT_FALSE(Contains(page.html, "windows-1252"));
    EXPECT_TRUE(Contains(page.html, "\xC3\xA9t\xC3\xA9\r\n"));
    // Looks from both sides: each LF needs a CR before it and each CR an LF after it. The ASSERTs
    // keep the index inside the text.
    for (size_t i = 0; i < page.html.size(); ++i) {
        if (page.html[i] == '\n') {
            ASSERT_GT(i, 0u);
            EXPECT_EQ(page.html[i - 1], '\r') << i;
        } else if (page.html[i] == '\r') {
            ASSERT_LT(i + 1, page.html.size());
            EXPECT_EQ(page.html[i + 1], '\n') << i;
        }
    }
    EXPECT_EQ(page.html.substr(page.html.size() - 2), "\r\n");
    // With no charset declared there is nothing to replace, so the tag is inserted directly after
    // the opening head tag.
    EXPECT_EQ(
        DeclareUtf8("<html><head><title>t</title></head></html>"),
        "<html><head><META http-equiv=Content-Type content=\"text/html; charset=utf-8\"><title>t</title>"
        "</head></html>");
}

}  // namespace
