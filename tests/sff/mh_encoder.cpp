/*
 * Turns pixel rows into Modified Huffman data for the SFF tests. RowRuns splits a row into
 * alternating run lengths, EncodeMHRuns looks up the codes for them, and BitWriter packs those
 * codes into bytes. BitsLsbFirst feeds the same writer from text, for hand-written bit patterns.
 */
#include "mh_encoder.h"

#include <stdexcept>

#include "sff/mh_tools.h"

namespace {

class BitWriter {
  public:
    // Sends bit 0 of the code first and fills bytes from bit 0 upwards; a new zero byte is added
    // when the previous one is full.
    void Put(std::uint16_t code, int length) {
        for (int i = 0; i < length; ++i) {
            if (used_ % 8 == 0) {
                bytes_.push_back(0);
            }
            if (code >> i & 1) {
                bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | 1 << (used_ % 8));
            }
            ++used_;
        }
    }
    void Put(const MHCode& code) { Put(code.code, code.length); }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

  private:
    std::vector<std::uint8_t> bytes_;
    std::size_t used_ = 0;
};

// Runs up to 1728 have codes for their own colour, longer ones share one table. The run must be an
// exact multiple of 64 found there, otherwise this throws.
const MHCode& MakeUp(int run, MHColour colour) {
    std::span<const MHCode> table = run <= 1728 ? MHMakeUpCodes(colour) : MHExtendedMakeUpCodes();
    for (const MHCode& code : table) {
        if (code.run == run) {
            return code;
        }
    }
    throw std::logic_error("no make-up code for run");
}

}  // namespace

std::vector<int> RowRuns(const std::uint8_t* row, int width) {
    std::vector<int> runs;
    bool white = true;
    int run = 0;
    for (int x = 0; x < width; ++x) {
        const bool pixel = (row[x >> 3] >> (7 - (x & 7))) & 1;
        if (pixel != white) {
            runs.push_back(run);
            run = 0;
            white = pixel;
        }
        ++run;
    }
    runs.push_back(run);
    return runs;
}

std::vector<std::uint8_t> EncodeMHRuns(std::span<const int> runs) {
    BitWriter out;
    MHColour colour = MHColour::White;
    for (int run : runs) {
        // A run of 5300 loses 2560 twice, leaving 180: make-up 128 and terminating 52 follow.
        while (run >= 2624) {
            out.Put(MakeUp(2560, colour));
            run -= 2560;
        }
        if (run >= 64) {
            out.Put(MakeUp(run / 64 * 64, colour));
            run %= 64;
        }
        // Written even for a remainder of 0, since a make-up code does not end a run: 64 becomes
        // make-up 64 and terminating 0.
        out.Put(MHTerminatingCodes(colour)[static_cast<std::size_t>(run)]);
        colour = colour == MHColour::White ? MHColour::Black : MHColour::White;
    }
    return out.Take();
}

std::vector<std::uint8_t> EncodeMHRow(const std::uint8_t* row, int width) {
    const std::vector<int> runs = RowRuns(row, width);
    return EncodeMHRuns(runs);
}

std::vector<std::uint8_t> BitsLsbFirst(std::string_view bits) {
    BitWriter out;
    for (char c : bits) {
        if (c == '0' || c == '1') {
            out.Put(c == '1' ? 1 : 0, 1);
        }
    }
    return out.Take();
}
