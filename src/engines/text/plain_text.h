// The text of a plain-text file as its bytes give it: everything before the first zero byte, read as UTF-8
// when the bytes are valid UTF-8 and as Latin-1 (one character per byte) otherwise.
#pragma once

#include <string>
#include <string_view>

// The bytes before the first zero byte (all of them when there is none).
std::string_view TextBeforeNul(std::string_view bytes);

// True for well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates, nothing above
// U+10FFFF.
bool IsValidUtf8(std::string_view bytes);

// The text as UTF-8, decoded as described above, with CR LF and lone CR turned into LF and a leading
// byte-order mark dropped.
std::string PlainTextToUtf8(std::string_view bytes);
