/*
 * Turns the raw bytes of a text file into UTF-8 with LF line ends. PlainTextToUtf8 cuts the input
 * at the first zero byte, lets IsValidUtf8 choose between UTF-8 and Latin-1 for the whole text,
 * then normalises line ends in a second pass.
 */
#include "engines/text/plain_text.h"

std::string_view TextBeforeNul(std::string_view bytes) {
    const size_t nul = bytes.find('\0');
    return nul == std::string_view::npos ? bytes : bytes.substr(0, nul);
}

bool IsValidUtf8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        unsigned minimum = 0;
        unsigned code = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2, minimum = 0x80, code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, minimum = 0x800, code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, minimum = 0x10000, code = lead & 0x07;
        } else {
            return false;
        }
        // Checked before the loop so that bytes[i + k] stays in range; a sequence cut off by the
        // end is invalid.
        if (bytes.size() - i < static_cast<size_t>(length)) {
            return false;
        }
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = code << 6 | (next & 0x3F);
        }
        // The minimum rejects overlong forms: C0 80 decodes to 0, below 0x80. E2 82 AC gives
        // 0x20AC and passes.
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string PlainTextToUtf8(std::string_view bytes) {
    const std::string_view text = TextBeforeNul(bytes);
    std::string decoded;
    if (IsValidUtf8(text)) {
        decoded.assign(text);
        // Only valid UTF-8 loses the mark; in Latin-1 text the same bytes stay as three
        // characters.
        if (decoded.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            decoded.erase(0, 3);
        }
    } else {
        decoded.reserve(text.size() + text.size() / 4);
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x80) {
                decoded += c;
            } else {
                // Latin-1 values equal their code points, so two bytes suffice: E9 becomes C3 A9.
                decoded += static_cast<char>(0xC0 | byte >> 6);
                decoded += static_cast<char>(0x80 | (byte & 0x3F));
            }
        }
    }
    std::string lines;
    lines.reserve(decoded.size());
    for (size_t i = 0; i < decoded.size(); ++i) {
        if (decoded[i] != '\r') {
            // A CR before an LF is dropped and the LF copied on the next turn; a lone or final CR
            // becomes LF.
            lines += decoded[i];
        } else if (i + 1 >= decoded.size() || decoded[i + 1] != '\n') {
            lines += '\n';
        }
    }
    return lines;
}
