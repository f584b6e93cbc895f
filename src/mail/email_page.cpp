/*
 * Turns a parsed message into one printable HTML page. BuildEmailPage starts from the message's
 * HTML body, or from an empty skeleton when there is none, then settles the charset, repoints
 * `cid:` references and inserts the header block inside the body. The references have to be done
 * before the header block, because parts shown in the body are left out of its attachment list. A
 * plain-text body travels inside the header block itself. Line ends are made uniform last, over
 * everything inserted.
 */
#include "mail/email_page.h"

#include <algorithm>
#include <cctype>

#include "mail/html_text.h"

namespace {

char Lower(char c) {
    // std::tolower is undefined for negative values, which a signed char holds for bytes above
    // 127, hence the detour through unsigned char.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Position of `needle` (lower case) in `text` from `from`, without regard to case.
size_t FindNoCase(const std::string& text, const std::string& needle, size_t from = 0) {
    if (needle.empty() || text.size() < needle.size()) {
        return std::string::npos;
    }
    // The sum keeps the last window inside the text: a 5-character needle in 12 characters is
    // tried up to position 7. A `from` past the end gives npos without reading anything.
    for (size_t i = from; i + needle.size() <= text.size(); ++i) {
        size_t j = 0;
        while (j < needle.size() && Lower(text[i + j]) == needle[j]) {
            ++j;
        }
        if (j == needle.size()) {
            return i;
        }
    }
    return std::string::npos;
}

// The part name as an attribute value between double quotes.
std::string AttributeText(const std::string& text) {
    // The entities must be made first; escaping after the quotes were replaced would turn "&quot;"
    // into "&amp;quot;". The loop then steps over the 6 characters it has just written.
    std::string out = EscapeHtml(text);
    for (size_t at = out.find('"'); at != std::string::npos; at = out.find('"', at + 6)) {
        out.replace(at, 1, "&quot;");
    }
    return out;
}

// Points every "cid:<id>" of the body at the saved part, as a quoted attribute value followed by a blank;
// quotes around the reference and the "3D" left over from a quoted-printable "=3D" before it go.
bool RewriteContentId(std::string& html, const std::string& id, const std::string& localName) {
    const std::string reference = "cid:" + id;
    const std::string replacement = "\"" + AttributeText(localName) + "\"";
    bool found = false;
    size_t cursor = 0;
    // The search resumes behind each replacement, so a local name that itself contains the
    // reference is not rewritten again and the loop ends.
    for (size_t at = html.find(reference, cursor); at != std::string::npos;
         at = html.find(reference, cursor)) {
        found = true;
        html.erase(at, reference.size());
        if (at >= 2 && html.compare(at - 2, 2, "3D") == 0) {
            html.erase(at - 2, 2);
            at -= 2;
        }
        // For id x1 and local name F_A, `src="cid:x1">` shrinks to `src=>` here and ends as
        // `src="F_A" >`. A closing quote is removed only when an opening one was, so an unquoted
        // reference leaves later quotes alone.
        if (at >= 1 && html[at - 1] == '"') {
            html.erase(at - 1, 1);
            at -= 1;
            if (at < html.size() && html[at] == '"') {
                html.erase(at, 1);
            }
        }
        html.insert(at, replacement);
        cursor = at + replacement.size();
        // The blank keeps the value apart from an attribute that follows; one already there is
        // used instead of adding a second.
        if (cursor >= html.size() || html[cursor] != ' ') {
            html.insert(cursor, " ");
        }
        cursor += 1;
    }
    return found;
}

// The body stays empty because HeaderBlock supplies the plain text. The charset is already
// declared here, so BuildEmailPage does not pass this page through DeclareUtf8.
std::string PlainTextSkeleton(const EmailPageOptions& options) {
    std::string page =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">"
        "<HTML><HEAD>"
        "<META http-equiv=Content-Type content=\"text/html; charset=utf-8\">"
        "<META content=\"Kelvane\" name=GENERATOR>";
    if (options.printTitle) {
        page += "<TITLE>" + EscapeHtml(options.messageName) + "</TITLE>";
    }
    return page + "</HEAD><BODY></BODY></HTML>";
}

// Builds the block from top to bottom, leaving out each line that has no data. Message text is
// gathered raw and escaped once when its line is appended; only the option texts around a plain
// body go in as HTML.
std::string HeaderBlock(const MailMessage& message, const std::vector<std::string>& partNames,
                        const std::set<std::string>& inlineNames, const EmailPageOptions& options,
                        bool plainText) {
    std::string block;
    if (options.printTitle) {
        block += "<DIV><H2>" + EscapeHtml(options.settingName) + "</H2></DIV>";
    }
    // The "<>" check is made on the raw address: the escaped one would read "&lt;&gt;".
    std::string sender = message.from.name;
    if (!message.from.address.empty() && message.from.address != "<>") {
        sender += " (" + message.from.address + ")";
    }
    if (!sender.empty()) {
        block += "<DIV><STRONG>From:</STRONG> " + EscapeHtml(sender) + "</DIV>";
    }
    if (!message.to.empty()) {
        std::string to;
        for (size_t i = 0; i < message.to.size(); ++i) {
            if (i > 0) {
                to += ", ";
            }
            to += message.to[i].name;
            if (!message.to[i].address.empty()) {
                to += std::string(i == 0 ? " " : "") + " (" + message.to[i].address + ")";
            }
        }
        block += "<DIV><STRONG>To:</STRONG> " + EscapeHtml(to) + "</DIV>";
    }
    if (!message.cc.empty()) {
        std::string cc;
        for (size_t i = 0; i < message.cc.size(); ++i) {
            if (i > 0) {
                cc += ", ";
            }
            cc += message.cc[i].name;
            if (!message.cc[i].address.empty()) {
                cc += std::string(i == 0 ? " " : "") + "(" + message.cc[i].address + ")";
            }
        }
        block += "<DIV><STRONG>CC:</STRONG> " + EscapeHtml(cc) + "</DIV>";
    }
    // A date of 0 stands for no date, and calling an empty std::function would throw, so either
    // one drops the line.
    if (message.date != 0 && options.formatDate) {
        block += "<DIV><STRONG>Sent:</STRONG> " + EscapeHtml(options.formatDate(message.date)) + "</DIV>";
    }
    if (!message.subject.empty()) {
        block += "<DIV><STRONG>Subject:</STRONG> " + EscapeHtml(message.subject) + "</DIV>";
    }
    std::string attachments;
    for (const std::string& name : partNames) {
        // Parts are matched by name, so `inlineNames` must hold names spelled exactly as in
        // `partNames`.
        if (inlineNames.count(name) == 0) {
            attachments += (attachments.empty() ? "" : ", ") + name;
        }
    }
    if (!attachments.empty()) {
        block += "<DIV><STRONG>Attachments:</STRONG> " + EscapeHtml(attachments) + "</DIV>";
    }
    block += "<HR></p>";
    // Escaping comes before the line breaks are made; the other way round the "<BR>" tags would be
    // printed as text.
    if (plainText) {
        block += options.beforePlainText + LinesToBreaks(EscapeHtml(message.plain)) + options.afterPlainText;
    }
    return block;
}

// Copies the text with each CR LF, lone CR or lone LF written as CR LF: "a\rb\nc" becomes
// "a\r\nb\r\nc\r\n". An empty text becomes a single CR LF.
std::string WithCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16 + 2);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            // The LF of a pair is skipped so that the pair counts as one line end, not two.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            out += "\r\n";
        } else {
            out += text[i];
        }
    }
    if (out.size() < 2 || out.compare(out.size() - 2, 2, "\r\n") != 0) {
        out += "\r\n";
    }
    return out;
}

}  // namespace

// The body was converted to UTF-8 when the message was read, so a charset the sender declared may
// no longer fit the bytes. Existing declarations are overwritten in place, and a new one is added
// only if none was found.
std::string DeclareUtf8(std::string html) {
    bool declared = false;
    for (size_t meta = FindNoCase(html, "<meta"); meta != std::string::npos;
         meta = FindNoCase(html, "<meta", meta + 5)) {
        const size_t end = html.find('>', meta);
        const size_t limit = end == std::string::npos ? html.size() : end;
        size_t charset = FindNoCase(html, "charset", meta);
        // The search runs to the end of the page, so a hit behind this tag's ">" belongs to
        // something else and must not be changed here.
        if (charset == std::string::npos || charset >= limit) {
            continue;
        }
        size_t value = charset + 7;
        // Skips the "=" and an opening quote, which covers both `charset=x` inside a content value
        // and `charset="x"` as its own attribute.
        while (value < limit &&
               (html[value] == ' ' || html[value] == '=' || html[value] == '"' || html[value] == '\'')) {
            ++value;
        }
        size_t valueEnd = value;
        while (valueEnd < limit &&
               (std::isalnum(static_cast<unsigned char>(html[valueEnd])) || html[valueEnd] == '-' ||
                html[valueEnd] == '_' || html[valueEnd] == ':' || html[valueEnd] == '.')) {
            ++valueEnd;
        }
        // In `charset=iso-8859-1"` the 10 characters of the name are replaced and the quote stays.
        // An empty value has length 0, so the name is simply inserted.
        html.replace(value, valueEnd - value, "utf-8");
        declared = true;
    }
    if (!declared) {
        const std::string meta = "<META http-equiv=Content-Type content=\"text/html; charset=utf-8\">";
        const size_t head = FindNoCase(html, "<head");
        const size_t headEnd = head == std::string::npos ? std::string::npos : html.find('>', head);
        html.insert(headEnd == std::string::npos ? 0 : headEnd + 1, meta);
    }
    return html;
}

EmailPage BuildEmailPage(const MailMessage& message, const std::vector<std::string>& partNames,
                         const EmailPageOptions& options) {
    EmailPage page;
    std::string html = message.html;
    const bool plainText = html.empty();
    if (!plainText) {
        html = DeclareUtf8(std::move(html));
        // Parts and names are paired by index, and the loop stops at the shorter list.
        for (size_t i = 0; i < message.parts.size() && i < partNames.size(); ++i) {
            const std::string& id = message.parts[i].contentId;
            // A name counts as inline only when the body really refers to it; a part with an
            // unused content id stays in the attachment list.
            if (!id.empty() && RewriteContentId(html, id, options.flatName + "_" + partNames[i])) {
                page.inlineNames.insert(partNames[i]);
            }
        }
    } else {
        html = PlainTextSkeleton(options);
    }
    // Mail programs write tags in either case; the page's own body tags are found whatever their case.
    const size_t bodyClose = FindNoCase(html, "</body>");
    html.insert(bodyClose == std::string::npos ? 0 : bodyClose, "</FONT>");
    // This cannot hit the closing tag, whose "/" stands between "<" and "body". Without a body tag
    // the search for ">" starts at the beginning of the page.
    const size_t body = FindNoCase(html, "<body");
    size_t insertAt = html.find('>', body == std::string::npos ? 0 : body);
    // A body without any ">" gets the block at its very start rather than failing the message.
    insertAt = insertAt == std::string::npos ? 0 : insertAt + 1;
    html.insert(insertAt, "<FONT face=Arial><FONT size=2>" +
                              HeaderBlock(message, partNames, page.inlineNames, options, plainText));
    page.html = WithCrLf(html);
    return page;
}
