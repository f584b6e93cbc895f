// Windows and Mac code pages as RTF documents name them (\ansicpg, \cpg, a font's \fcharset): bytes of a
// code page become Unicode code points through glibc's iconv, double-byte pages (932, 936, 949, 950)
// included. A code page iconv does not know reads as Windows-1252.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

// The code page a font character set (\fcharset) stands for; 0 when the set names none of its own (the
// document's code page applies).
int CodePageOfCharset(int charset);

class CodePageDecoder {
  public:
    CodePageDecoder() = default;
    ~CodePageDecoder();
    CodePageDecoder(const CodePageDecoder&) = delete;
    CodePageDecoder& operator=(const CodePageDecoder&) = delete;

    // The code points of `bytes` in `codePage`. A byte sequence the page does not define becomes
    // U+FFFD, one for each byte that cannot start a character, so that nothing after it is lost.
    std::u32string Decode(int codePage, std::string_view bytes);

  private:
    // iconv descriptors by code page, opened on first use; nullptr when iconv knows no name for it.
    void* Converter(int codePage);

    std::map<int, void*> converters_;
};
