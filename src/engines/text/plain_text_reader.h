// Reading a plain-text file a line at a time, so that a file of any length is printed in bounded memory: the
// same text as PlainTextToUtf8 gives for the whole file (the bytes before the first zero byte, UTF-8 when
// all of them are well-formed UTF-8, else Latin-1; CR LF, LF and a lone CR end a line), read in two passes
// over the file, the first deciding the encoding, the second decoding.
#pragma once

#include <string>
#include <vector>

class PlainTextReader {
  public:
    // Lines longer than this many bytes of UTF-8 come in pieces of about this size (whole characters).
    static constexpr size_t kMaxPiece = 16 * 1024;

    // Opens the file (a symbolic link is not followed) and reads it once to decide its encoding. Throws
    // std::runtime_error when it cannot be opened or read.
    explicit PlainTextReader(const std::string& path);
    ~PlainTextReader();
    PlainTextReader(const PlainTextReader&) = delete;
    PlainTextReader& operator=(const PlainTextReader&) = delete;

    // The next line as UTF-8, without its line end, or the next piece of a long line, in which case
    // `continues` is true and the line goes on in the next piece. A text has one line more than it has line
    // ends (an empty file is one empty line). Answers false after the last line. Throws std::runtime_error
    // when the file cannot be read.
    bool Next(std::string& piece, bool& continues);
    // True once Next has handed out the text's last line.
    bool AtEnd() const { return done_; }

    bool IsUtf8() const { return utf8_; }

  private:
    void Scan();
    // The next byte of the text, or -1 at its end.
    int NextByte();

    int fd_ = -1;
    bool utf8_ = true;
    long long textLength_ = 0;  // bytes before the first zero byte
    long long consumed_ = 0;    // bytes of the text handed out by NextByte
    std::vector<char> buffer_;
    size_t bufferPos_ = 0;
    size_t bufferEnd_ = 0;
    bool skipLf_ = false;  // the previous line ended with CR: an LF right after it belongs to it
    bool done_ = false;
};
