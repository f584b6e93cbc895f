#include "platform/file_mask.h"

#include <QChar>
#include <QList>
#include <QString>

#include <string>
#include <vector>

namespace {

// A mask is first rewritten into tokens, the way the Win32 file search rewrites its pattern before the
// file system sees it; matching then works on tokens and case-folded code points.
using Kind = FileMask::Kind;
using Token = FileMask::Token;

bool IsAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

std::u32string Folded(std::string_view text) {
    if (IsAscii(text)) {
        // Names are nearly always ASCII: fold them without a round trip through QString.
        std::u32string out(text.size(), U'\0');
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            out[i] = static_cast<char32_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        return out;
    }
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toCaseFolded();
    std::u32string out;
    out.reserve(static_cast<size_t>(s.size()));
    for (const char32_t c : s.toUcs4()) {
        out.push_back(c);
    }
    return out;
}

std::vector<Token> Tokenize(const std::u32string& mask) {
    std::vector<Token> tokens;
    const size_t n = mask.size();
    for (size_t i = 0; i < n; ++i) {
        const char32_t c = mask[i];
        if (c == U'*') {
            tokens.push_back({Kind::Star});
        } else if (c == U'?') {
            tokens.push_back({Kind::DosQuestion});
        } else if (c == U'.' && i + 1 == n && i > 0 && mask[i - 1] == U'*') {
            // "*." at the end: the star may not pass the name's last full stop, and the dot is dropped.
            tokens.back().kind = Kind::DosStar;
        } else if (c == U'.' && i + 1 < n && (mask[i + 1] == U'*' || mask[i + 1] == U'?')) {
            tokens.push_back({Kind::DosDot});
        } else {
            tokens.push_back({Kind::Literal, c});
        }
    }
    return tokens;
}

// True when the mask ends in an extension of exactly three characters ("*.tif", "*.ht?").
bool HasThreeLetterExtension(const std::u32string& mask) {
    const size_t dot = mask.rfind(U'.');
    return dot != std::u32string::npos && mask.size() - dot - 1 == 3 &&
           mask.find(U'*', dot) == std::u32string::npos;
}

}  // namespace

FileMask::FileMask(std::string_view mask)
    : empty_(mask.empty()),
      all_(mask == "*" || mask == "*.*"),
      shortAlias_(HasThreeLetterExtension(Folded(mask))),
      tokens_(Tokenize(Folded(mask))) {
    starThenLiterals_ = !tokens_.empty() && tokens_[0].kind == Kind::Star;
    for (size_t t = 1; t < tokens_.size() && starThenLiterals_; ++t) {
        starThenLiterals_ = tokens_[t].kind == Kind::Literal;
        literalTail_.push_back(tokens_[t].ch);
    }
}

std::u32string FileMask::Fold(std::string_view name) {
    return Folded(name);
}

bool FileMask::Matches(std::string_view name) const {
    if (empty_ || name.empty()) {
        return false;
    }
    if (all_) {
        return true;
    }
    return MatchesFoldedName(Folded(name));
}

bool FileMask::MatchesFoldedName(const std::u32string& text) const {
    if (empty_ || text.empty()) {
        return false;
    }
    if (all_) {
        return true;
    }
    if (MatchesFolded(text)) {
        return true;
    }
    if (!shortAlias_) {
        return false;
    }
    // The short alias's extension is the first three letters of a longer one.
    const size_t dot = text.rfind(U'.');
    if (dot == std::u32string::npos || dot == 0 || text.size() - dot - 1 <= 3) {
        return false;
    }
    return MatchesFolded(text.substr(0, dot + 4));
}

bool FileMask::MatchesFolded(const std::u32string& text) const {
    if (starThenLiterals_) {
        return text.size() >= literalTail_.size() &&
               text.compare(text.size() - literalTail_.size(), literalTail_.size(), literalTail_) == 0;
    }
    const std::vector<Token>& tokens = tokens_;
    const size_t n = text.size();
    const size_t lastDot = text.rfind(U'.');

    // matches[t * (n + 1) + i]: tokens from t on match the name from position i on. Filled from the end,
    // so every cell depends only on cells already known.
    const size_t width = n + 1;
    std::vector<char>& matches = scratch_;
    matches.assign((tokens.size() + 1) * width, 0);
    matches[tokens.size() * width + n] = 1;
    for (size_t t = tokens.size(); t-- > 0;) {
        const Token& token = tokens[t];
        const char* next = &matches[(t + 1) * width];
        char* here = &matches[t * width];
        for (size_t i = n + 1; i-- > 0;) {
            const bool atEnd = i == n;
            bool result = false;
            switch (token.kind) {
                case Kind::Star:
                    result = next[i] || (!atEnd && here[i + 1]);
                    break;
                case Kind::DosStar:
                    result = next[i] || (!atEnd && i != lastDot && here[i + 1]);
                    break;
                case Kind::DosQuestion:
                    result = (atEnd || text[i] == U'.') ? next[i] : next[i + 1];
                    break;
                case Kind::DosDot:
                    result = atEnd ? next[i] : (text[i] == U'.' && next[i + 1]);
                    break;
                case Kind::Literal:
                    result = !atEnd && text[i] == token.ch && next[i + 1];
                    break;
            }
            here[i] = result ? 1 : 0;
        }
    }
    return matches[0] != 0;
}

bool MaskMatches(std::string_view mask, std::string_view name) {
    return FileMask(mask).Matches(name);
}
