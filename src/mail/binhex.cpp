/*
 * Decodes BinHex text in one forward pass. DecodeBinHex finds the opening colon and pulls the
 * header, the data fork and the resource fork, in that order, from a single Expander, which turns
 * characters into bytes and expands runs. The Expander keeps its position, spare bits and pending
 * run between calls, so the fields must be read in stream order and none can be skipped. The
 * result is filled in only after both forks pass their CRC.
 */
#include "mail/binhex.h"

#include <array>
#include <cstdint>

namespace {

// A character's position here is its six-bit value: "!" is 0 and "r", the last of the 64, is 63.
constexpr std::string_view kAlphabet = "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";
constexpr std::string_view kMarker = "(This file must be converted with BinHex";
constexpr unsigned char kRunMarker = 0x90;
// More than any mail attachment; a hostile run-length stream cannot make the decoder hold more.
constexpr std::size_t kMaxForkBytes = 256u << 20;

std::array<int, 256> DigitTable() {
    std::array<int, 256> table{};
    table.fill(-1);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
    }
    return table;
}

// CRC-16 with the polynomial 0x1021 from 0, which equals BinHex's CRC of the bytes followed by two zero
// bytes.
std::uint16_t Crc(std::string_view bytes) {
    // Each bit shifted out at the top folds the polynomial in. A single byte 0x01 starts as
    // 0x0100, reaches 0x8000 after seven shifts and becomes 0x1021 with the eighth. No bytes give
    // 0, so an empty fork needs a stored CRC of zero.
    std::uint16_t crc = 0;
    for (const char c : bytes) {
        crc ^= static_cast<std::uint16_t>(static_cast<unsigned char>(c) << 8);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021)
                                 : static_cast<std::uint16_t>(crc << 1);
        }
    }
    return crc;
}

// The six-bit characters between the colons as bytes, run lengths expanded up to `limit` bytes.
class Expander {
  public:
    explicit Expander(std::string_view text) : text_(text) {}

    // Appends bytes to `out` until it holds `size` bytes. False when the text ends first or is damaged.
    bool Fill(std::string& out, std::size_t size, std::string& error) {
        // `size` is the total length wanted, not the number of bytes to add: the header is first
        // filled to 1 byte and then on to its full length.
        while (out.size() < size) {
            if (repeat_ > 0) {
                out.push_back(static_cast<char>(last_));
                --repeat_;
                continue;
            }
            int byte = 0;
            if (!NextByte(byte, error)) {
                return false;
            }
            if (byte != kRunMarker) {
                out.push_back(static_cast<char>(byte));
                last_ = byte;
                haveLast_ = true;
                continue;
            }
            int count = 0;
            if (!NextByte(count, error)) {
                return false;
            }
            // The literal marker can itself be repeated, which is why it becomes `last_`: 41 90 00
            // 90 03 gives 41 and then three bytes of 90.
            if (count == 0) {
                out.push_back(static_cast<char>(kRunMarker));  // a literal 0x90
                last_ = kRunMarker;
                haveLast_ = true;
            } else if (!haveLast_) {
                error = "BinHex run without a byte to repeat";
                return false;
            } else {
                // 41 90 04 leaves three copies pending and so gives four bytes of 41; a count of 1
                // adds nothing.
                repeat_ = count - 1;  // the byte before counts as the first of the run
            }
        }
        return true;
    }

  private:
    bool NextByte(int& byte, std::string& error) {
        static const std::array<int, 256> kDigits = DigitTable();
        // Four characters make three bytes: the bits left over after each byte are 4, 2 and 0.
        // Blanks and line breaks add no bits, so lines may be wrapped anywhere.
        while (bits_ < 8) {
            if (pos_ >= text_.size()) {
                error = "BinHex data ends early";
                return false;
            }
            const unsigned char c = static_cast<unsigned char>(text_[pos_++]);
            if (c == ':') {
                error = "BinHex data ends early";
                return false;
            }
            if (c == '\r' || c == '\n' || c == ' ' || c == '\t') {
                continue;
            }
            const int digit = kDigits[c];
            if (digit < 0) {
                error = "BinHex data holds a character outside its alphabet";
                return false;
            }
            accumulator_ = (accumulator_ << 6 | static_cast<unsigned>(digit)) & 0xFFFFFF;
            bits_ += 6;
        }
        bits_ -= 8;
        byte = static_cast<int>((accumulator_ >> bits_) & 0xFF);
        return true;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    // Only the low `bits_` bits are still unread; older ones stay above them until the 24-bit mask
    // drops them.
    unsigned accumulator_ = 0;
    int bits_ = 0;
    int last_ = 0;
    bool haveLast_ = false;
    // Copies of `last_` still owed. A run may continue past the end of one Fill into the next
    // field.
    int repeat_ = 0;
};

std::uint32_t BigEndian(std::string_view bytes, std::size_t at, int length) {
    std::uint32_t value = 0;
    for (int i = 0; i < length; ++i) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

// Reads `size` bytes and the CRC after them; false when they do not match.
bool ReadChecked(Expander& in, std::size_t size, std::string& out, const char* what, std::string& error) {
    std::string withCrc;
    // The CRC bytes are run-length coded like the rest, so they come through the same Fill and are
    // cut off after the comparison.
    if (!in.Fill(withCrc, size + 2, error)) {
        return false;
    }
    if (Crc(std::string_view(withCrc).substr(0, size)) != BigEndian(withCrc, size, 2)) {
        error = std::string("BinHex ") + what + " fails its CRC check";
        return false;
    }
    withCrc.resize(size);
    out = std::move(withCrc);
    return true;
}

}  // namespace

bool DecodeBinHex(std::string_view text, BinHexFile& file, std::string& error) {
    file = BinHexFile{};
    const std::size_t marker = text.find(kMarker);
    // Searching behind the marker passes over colons in any text before it, such as mail header
    // lines.
    const std::size_t start = text.find(':', marker == std::string_view::npos ? 0 : marker + kMarker.size());
    if (start == std::string_view::npos) {
        error = "No BinHex data found";
        return false;
    }
    Expander in(text.substr(start + 1));
    // The name's length, the name, a version byte, type, creator, flags and the two fork lengths.
    std::string header;
    // The first byte alone tells how long the header is.
    if (!in.Fill(header, 1, error)) {
        return false;
    }
    const std::size_t nameLength = static_cast<unsigned char>(header[0]);
    if (nameLength > 63) {
        error = "BinHex header names a file name longer than 63 bytes";
        return false;
    }
    if (!in.Fill(header, 1 + nameLength + 1 + 4 + 4 + 2 + 4 + 4, error)) {
        return false;
    }
    std::string crc;
    if (!in.Fill(crc, 2, error)) {
        return false;
    }
    if (Crc(header) != BigEndian(crc, 0, 2)) {
        error = "BinHex header fails its CRC check";
        return false;
    }
    // The data fork's length follows the flags. With a 5-byte name it is at offset 17, the
    // resource fork's at 21, and the header ends at 25.
    const std::size_t lengths = 1 + nameLength + 1 + 4 + 4 + 2;
    const std::uint32_t dataLength = BigEndian(header, lengths, 4);
    const std::uint32_t resourceLength = BigEndian(header, lengths + 4, 4);
    // Both lengths are checked before any fork byte is expanded, which also keeps `size + 2` in
    // ReadChecked from overflowing.
    if (dataLength > kMaxForkBytes || resourceLength > kMaxForkBytes) {
        error = "BinHex file is too large";
        return false;
    }
    std::string data;
    std::string resource;
    if (!ReadChecked(in, dataLength, data, "data fork", error) ||
        !ReadChecked(in, resourceLength, resource, "resource fork", error)) {
        return false;
    }
    file.name = header.substr(1, nameLength);
    file.data = std::move(data);
    return true;
}
