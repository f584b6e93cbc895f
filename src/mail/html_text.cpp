/*
 * Two single-pass converters that prepare message text for a page; text needing both goes through
 * EscapeHtml first, since it would also escape the tags LinesToBreaks writes.
 */
#include "mail/html_text.h"

std::string EscapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    // Each input character is looked at once, so the "&" of a new entity is not escaped again.
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string LinesToBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 16);
    bool endedWithBreak = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            out += "<BR>";
            endedWithBreak = true;
        } else {
            out += c;
            endedWithBreak = false;
        }
    }
    // "a\r\nb" gives "a<BR>b<BR>", while "a\n" already ends in a break and gets no second one.
    if (!endedWithBreak) {
        out += "<BR>";
    }
    return out;
}
