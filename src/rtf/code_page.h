// Single-byte Windows code pages as RTF documents name them with \ansicpg: a byte of the document's code
// page becomes a Unicode code point. Code pages without a table of their own read as Windows-1252.
#pragma once

#include <cstdint>

// The code point of `byte` in Windows code page `codePage`.
char32_t CodePageToUnicode(int codePage, std::uint8_t byte);
