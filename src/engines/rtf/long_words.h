// Words too long for the layout: QTextDocument's line breaking costs grow with the square of a word's length
// (measured: a word of 100,000 characters 0.8 s, 200,000 2.8 s, a million about 70 s of one core), so a
// hostile document of one endless word would hold the server for minutes before its first page. Such a
// word is broken at the margin anyway; giving it an invisible break opportunity every few thousand
// characters keeps the cost in line with the text's length.
#pragma once

#include <QString>

// Characters a word may run to before it gets a break opportunity.
inline constexpr qsizetype kMaxUnbrokenWord = 2000;

// `text` with a ZERO WIDTH SPACE (U+200B) after every `maxWord` characters of a run without a space,
// hyphen or other break; the text itself unchanged when it has no such run.
QString WithBreaksInLongWords(const QString& text, qsizetype maxWord = kMaxUnbrokenWord);
