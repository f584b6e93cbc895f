// Splits RTF bytes into tokens: group braces, control words with their optional numeric parameter,
// control symbols, \'hh bytes and plain text bytes. Binary data after \binN is passed over here, so
// that no later stage mistakes it for text or braces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct RtfToken {
    enum class Kind { kEnd, kGroupStart, kGroupEnd, kControlWord, kControlSymbol, kHexByte, kText };
    Kind kind = Kind::kEnd;
    std::string word;  // kControlWord: the letters
    bool hasParameter = false;
    int parameter = 0;        // kControlWord with a parameter, clamped to the int range
    char symbol = 0;          // kControlSymbol
    std::uint8_t byte = 0;    // kHexByte and kText
    std::string_view binary;  // \binN: the N bytes after the word (fewer when the input ends first)
};

class RtfTokenizer {
  public:
    explicit RtfTokenizer(std::string_view bytes) : bytes_(bytes) {}

    // The next token; kEnd at the end of the input, and on every call after it. Each call but the last
    // consumes at least one byte.
    RtfToken Next();

  private:
    RtfToken ControlAfterBackslash();

    std::string_view bytes_;
    std::size_t pos_ = 0;
};
