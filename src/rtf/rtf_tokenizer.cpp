/*
 * Walks once through the bytes with a single position that both methods share, and hands out one
 * token per call. Next sorts on the first byte and passes a backslash on to ControlAfterBackslash,
 * which calls back into Next when a hex escape is unusable. Group nesting, code pages and the
 * meaning of words are left to the caller.
 */
#include "rtf/rtf_tokenizer.h"

#include <climits>

#include "core/hex_digit.h"

namespace {

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Longer words and parameters are not RTF; they are read whole but cut, so that nothing overflows.
constexpr std::size_t kMaxWordLength = 32;

}  // namespace

RtfToken RtfTokenizer::Next() {
    RtfToken token;
    while (pos_ < bytes_.size()) {
        const char c = bytes_[pos_++];
        switch (c) {
            case '{':
                token.kind = RtfToken::Kind::kGroupStart;
                return token;
            case '}':
                token.kind = RtfToken::Kind::kGroupEnd;
                return token;
            case '\\':
                return ControlAfterBackslash();
            case '\r':
            case '\n':
            case '\0':
                continue;  // line ends in the file are not text
            default:
                token.kind = RtfToken::Kind::kText;
                token.byte = static_cast<std::uint8_t>(c);
                return token;
        }
    }
    return token;
}

RtfToken RtfTokenizer::ControlAfterBackslash() {
    RtfToken token;
    if (pos_ >= bytes_.size()) {
        return token;  // a lone backslash at the end
    }
    const char first = bytes_[pos_];
    if (!IsLetter(first)) {
        ++pos_;
        if (first == '\'') {
            // Both digits are tested before either is consumed, so after a broken escape reading
            // goes on right behind the quote. With \'e9 the byte is 14 * 16 + 9 = 233.
            const int high = pos_ < bytes_.size() ? HexDigitValue(bytes_[pos_]) : -1;
            const int low = pos_ + 1 < bytes_.size() ? HexDigitValue(bytes_[pos_ + 1]) : -1;
            if (high < 0 || low < 0) {
                return Next();  // a broken \' escape is dropped
            }
            pos_ += 2;
            token.kind = RtfToken::Kind::kHexByte;
            token.byte = static_cast<std::uint8_t>(high * 16 + low);
            return token;
        }
        // With CR LF only the CR is consumed here; Next skips the LF, so the pair gives one par.
        if (first == '\r' || first == '\n') {
            token.kind = RtfToken::Kind::kControlWord;  // a backslash before a line end means \par
            token.word = "par";
            return token;
        }
        token.kind = RtfToken::Kind::kControlSymbol;
        token.symbol = first;
        return token;
    }

    token.kind = RtfToken::Kind::kControlWord;
    while (pos_ < bytes_.size() && IsLetter(bytes_[pos_])) {
        if (token.word.size() < kMaxWordLength) {
            token.word.push_back(bytes_[pos_]);
        }
        ++pos_;
    }
    bool negative = false;
    // A hyphen is a sign only in front of a digit; otherwise it stays in the input and is read as
    // text.
    if (pos_ < bytes_.size() && bytes_[pos_] == '-' && pos_ + 1 < bytes_.size() &&
        IsDigit(bytes_[pos_ + 1])) {
        negative = true;
        ++pos_;
    }
    long long value = 0;
    while (pos_ < bytes_.size() && IsDigit(bytes_[pos_])) {
        token.hasParameter = true;
        // Growth stops once the value is past INT_MAX, so it fits a long long however many digits
        // follow.
        if (value <= INT_MAX) {
            value = value * 10 + (bytes_[pos_] - '0');
        }
        ++pos_;
    }
    if (value > INT_MAX) {
        value = INT_MAX;
    }
    token.parameter = static_cast<int>(negative ? -value : value);
    if (pos_ < bytes_.size() && bytes_[pos_] == ' ') {
        ++pos_;  // the delimiting space belongs to the word
    }
    if (token.word == "bin" && token.hasParameter && token.parameter > 0) {
        const std::size_t length = static_cast<std::size_t>(token.parameter);
        // The length is compared with what is left, not added to pos_, so a huge N cannot run past
        // the end.
        const std::size_t taken = length < bytes_.size() - pos_ ? length : bytes_.size() - pos_;
        token.binary = bytes_.substr(pos_, taken);
        pos_ += taken;
    }
    return token;
}
