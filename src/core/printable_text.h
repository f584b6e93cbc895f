// Makes outside text safe to write as one line of a log: file names may hold line breaks and other
// control characters, which would otherwise split a line or forge another one.
#pragma once

#include <string>
#include <string_view>

// `text` with every control character (bytes 0x00-0x1F and 0x7F) written as "\xNN"; other bytes unchanged.
std::string EscapeControlCharacters(std::string_view text);
