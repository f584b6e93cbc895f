/*
 * Scans for a run over the limit first and returns the text as it is when there is none; only
 * otherwise does a second pass build a copy with the breaks inserted.
 */
#include "engines/rtf/long_words.h"

namespace {

constexpr char16_t kZeroWidthSpace = 0x200B;

bool BreaksAWord(QChar c) {
    return c.isSpace() || c == QLatin1Char('-') || c == QChar(kZeroWidthSpace) ||
           c.unicode() == 0x00AD;  // soft hyphen
}

}  // namespace

QString WithBreaksInLongWords(const QString& text, qsizetype maxWord) {
    qsizetype run = 0;
    bool needed = false;
    for (const QChar c : text) {
        run = BreaksAWord(c) ? 0 : run + 1;
        if (run > maxWord) {
            needed = true;
            break;
        }
    }
    if (!needed) {
        return text;
    }
    QString bounded;
    // Room for one extra character per `maxWord`, which must be above zero because it divides
    // here.
    bounded.reserve(text.size() + text.size() / maxWord + 1);
    run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Never between the two halves of a surrogate pair.
        if (run >= maxWord && !BreaksAWord(c) && !c.isLowSurrogate()) {
            // With a limit of 3, "abcdefg" becomes "abc", "def" and "g" with a break between them.
            bounded += QChar(kZeroWidthSpace);
            run = 0;
        }
        bounded += c;
        run = BreaksAWord(c) ? 0 : run + 1;
    }
    return bounded;
}
