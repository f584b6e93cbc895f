#include "sff/mh_line_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "sff/esff.h"
#include "sff/mh_tools.h"
#include "sff/sff_consts.h"

namespace {

// Bits of one record, least significant bit first, through a 64-bit accumulator. Past the record the
// accumulator holds zeros, which is what the all-zero window check relies on.
class RecordBits {
  public:
    RecordBits(const std::uint8_t* data, std::size_t length) : next_(data), end_(data + length) {}

    // Afterwards at least 57 bits are held, or every bit of the record is.
    void Refill() {
        if (end_ - next_ >= 8) {
            std::uint64_t word;
            std::memcpy(&word, next_, 8);
            if constexpr (std::endian::native == std::endian::big) {
                word = __builtin_bswap64(word);
            }
            // Bytes that only partly fit are loaded again next time; OR-ing the same bits twice is harmless.
            acc_ |= word << held_;
            next_ += (63 - held_) >> 3;
            held_ |= 56;
        } else {
            while (held_ <= 56 && next_ < end_) {
                acc_ |= std::uint64_t{*next_++} << held_;
                held_ += 8;
            }
        }
    }

    std::uint32_t Window() const { return static_cast<std::uint32_t>(acc_ & 0xFFFF); }
    unsigned Held() const { return held_; }

    void Consume(unsigned count) {
        acc_ >>= count;
        held_ -= count;
    }

  private:
    const std::uint8_t* next_;
    const std::uint8_t* end_;
    std::uint64_t acc_ = 0;
    unsigned held_ = 0;
};

void SetWhite(std::uint8_t* row, int x, int count) {
    const int end = x + count;
    const int first = x >> 3;
    const int last = end >> 3;
    const unsigned head = 0xFFu >> (x & 7);
    const unsigned tail = ~(0xFFu >> (end & 7)) & 0xFFu;
    if (first == last) {
        row[first] |= static_cast<std::uint8_t>(head & tail);
        return;
    }
    row[first] |= static_cast<std::uint8_t>(head);
    std::memset(row + first + 1, 0xFF, static_cast<std::size_t>(last - first - 1));
    if (tail != 0) {
        row[last] |= static_cast<std::uint8_t>(tail);
    }
}

}  // namespace

void DecodeMHLine(const std::uint8_t* data, std::size_t length, int line_length, std::uint8_t* row) {
    static const MHLookupEntry* const tables[2] = {MHLookupTable(MHColour::White),
                                                   MHLookupTable(MHColour::Black)};
    static constexpr std::uint32_t masks[2] = {(1u << kMHWhiteLookupBits) - 1,
                                               (1u << kMHBlackLookupBits) - 1};

    RecordBits bits(data, length);
    int x = 0;
    int colour = 0;  // 0 white, 1 black: index into the tables
    do {
        bits.Refill();
        std::uint32_t window = bits.Window();
        if (window == 0) {
            throw ESFF(SSFFNoCodeInWindow);
        }
        const MHLookupEntry code = tables[colour][window & masks[colour]];
        if (!code.IsCode()) {
            throw ESFF(SSFFNoMakeUpOrTC);
        }
        if (static_cast<unsigned>(code.Length()) > bits.Held()) {
            throw ESFF(SSFFUnexpectedStreamEnd);
        }
        bits.Consume(code.Length());
        int run = code.Run();
        if (code.IsMakeUp()) {
            // After a refill and one code at most 13 bits long, 16 real bits (or the record's end)
            // are still held.
            window = bits.Window();
            const MHLookupEntry terminating = tables[colour][window & masks[colour]];
            if (!terminating.IsCode() || terminating.IsMakeUp()) {
                throw ESFF(SSFFMakeUpWithoutTC);
            }
            if (static_cast<unsigned>(terminating.Length()) > bits.Held()) {
                throw ESFF(SSFFUnexpectedStreamEnd);
            }
            bits.Consume(terminating.Length());
            run += terminating.Run();
        }
        if (colour == 0) {
            const int count = std::min(run, line_length - x);
            if (count > 0) {
                SetWhite(row, x, count);
            }
        }
        x += run;
        colour ^= 1;
    } while (x < line_length);
}
