#include "engines/text/plain_text_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "engines/text/plain_text.h"

namespace {

constexpr size_t kBufferSize = 64 * 1024;

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the sequence a lead byte starts, 1 for ASCII and for bytes that cannot lead one.
size_t SequenceLength(unsigned char lead) {
    if ((lead & 0xE0) == 0xC0) {
        return 2;
    }
    if ((lead & 0xF0) == 0xE0) {
        return 3;
    }
    if ((lead & 0xF8) == 0xF0) {
        return 4;
    }
    return 1;
}

// Where the trailing, possibly incomplete UTF-8 sequence of `bytes` starts (bytes.size() when the bytes end
// with a complete one), so that validation can carry it over into the next chunk.
size_t IncompleteTail(std::string_view bytes) {
    for (size_t back = 1; back <= 4 && back <= bytes.size(); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if (!IsContinuation(byte)) {
            return SequenceLength(byte) > back ? bytes.size() - back : bytes.size();
        }
    }
    return bytes.size();
}

ssize_t ReadSome(int fd, char* into, size_t size) {
    for (;;) {
        const ssize_t got = ::read(fd, into, size);
        if (got >= 0 || errno != EINTR) {
            if (got < 0) {
                throw std::runtime_error("Unable to read the file");
            }
            return got;
        }
    }
}

}  // namespace

PlainTextReader::PlainTextReader(const std::string& path) : buffer_(kBufferSize) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd_ < 0) {
        throw std::runtime_error("Unable to open the file");
    }
    try {
        Scan();
    } catch (...) {
        ::close(fd_);
        throw;
    }
}

PlainTextReader::~PlainTextReader() {
    ::close(fd_);
}

void PlainTextReader::Scan() {
    std::string chunk;  // the carried-over start of a sequence, then the chunk read after it
    bool valid = true;
    bool sawNul = false;
    long long length = 0;
    while (!sawNul) {
        const ssize_t got = ReadSome(fd_, buffer_.data(), buffer_.size());
        if (got == 0) {
            break;
        }
        std::string_view read(buffer_.data(), static_cast<size_t>(got));
        const size_t nul = read.find('\0');
        if (nul != std::string_view::npos) {
            read = read.substr(0, nul);
            sawNul = true;
        }
        length += static_cast<long long>(read.size());
        if (valid) {
            chunk.append(read);
            const size_t tail = IncompleteTail(chunk);
            valid = IsValidUtf8(std::string_view(chunk).substr(0, tail));
            chunk.erase(0, tail);
        }
    }
    utf8_ = valid && chunk.empty();  // a sequence cut off by the end of the text is not UTF-8
    textLength_ = length;
    if (::lseek(fd_, 0, SEEK_SET) != 0) {
        throw std::runtime_error("Unable to read the file");
    }
    if (utf8_) {
        // A leading byte-order mark is not text.
        char mark[3];
        if (textLength_ >= 3 && ReadSome(fd_, mark, 3) == 3 && std::memcmp(mark, "\xEF\xBB\xBF", 3) == 0) {
            consumed_ = 3;
        } else if (::lseek(fd_, 0, SEEK_SET) != 0) {
            throw std::runtime_error("Unable to read the file");
        }
    }
}

int PlainTextReader::NextByte() {
    if (consumed_ >= textLength_) {
        return -1;
    }
    if (bufferPos_ == bufferEnd_) {
        const ssize_t got = ReadSome(fd_, buffer_.data(), buffer_.size());
        if (got == 0) {
            throw std::runtime_error("The file became shorter while it was read");
        }
        bufferPos_ = 0;
        bufferEnd_ = static_cast<size_t>(got);
    }
    ++consumed_;
    return static_cast<unsigned char>(buffer_[bufferPos_++]);
}

bool PlainTextReader::Next(std::string& piece, bool& continues) {
    piece.clear();
    continues = false;
    if (done_) {
        return false;
    }
    for (;;) {
        const int byte = NextByte();
        if (byte < 0) {
            done_ = true;
            return true;
        }
        const bool lf = byte == '\n';
        if (lf && skipLf_) {
            skipLf_ = false;
            continue;
        }
        skipLf_ = false;
        if (lf || byte == '\r') {
            skipLf_ = byte == '\r';
            return true;
        }
        // A long line is handed out in pieces, cut before a character's first byte.
        if (piece.size() >= kMaxPiece && (!utf8_ || !IsContinuation(static_cast<unsigned char>(byte)))) {
            --bufferPos_;
            --consumed_;
            continues = true;
            return true;
        }
        if (utf8_ || byte < 0x80) {
            piece += static_cast<char>(byte);
        } else {
            piece += static_cast<char>(0xC0 | byte >> 6);
            piece += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
}
