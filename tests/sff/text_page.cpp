/*
 * Draws pages that look like printed text and come out the same for the same size and seed. One
 * generator first shapes a font of 48 glyphs and then picks words, gaps and indents, so an added
 * or moved random call changes everything drawn after it. Glyphs are kept as black runs per row,
 * which PaintBlack clears out of a page that starts all white.
 */
#include "text_page.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

// xorshift32: the same sequence everywhere, unlike the standard distributions.
class Random {
  public:
    // A state of 0 would stay 0 through every shift and xor, so seed 0 is replaced by another
    // start value.
    explicit Random(std::uint32_t seed) : state_(seed == 0 ? 0x9E3779B9u : seed) {}
    std::uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Both ends can be returned: Between(9, 17) adds a remainder of 0 to 8 to 9. low must not
    // exceed high, or the divisor could become 0.
    int Between(int low, int high) {
        return low + static_cast<int>(Next() % static_cast<std::uint32_t>(high - low + 1));
    }

  private:
    std::uint32_t state_;
};

constexpr int kGlyphHeight = 22;  // cap height at 196 lines per inch, about 10 points
constexpr int kGlyphCount = 48;

// A glyph is a few strokes in a small box: stems, bars and a bowl, enough to give scan lines the
// short black runs and varying white gaps of printed text.
struct Glyph {
    int width = 0;
    std::array<std::vector<std::pair<int, int>>, kGlyphHeight> spans;  // black (x, count) per row
};

Glyph MakeGlyph(Random& random) {
    Glyph g;
    g.width = random.Between(9, 17);
    const int stroke = random.Between(2, 3);
    std::array<std::vector<bool>, kGlyphHeight> ink;
    for (auto& row : ink) {
        row.assign(static_cast<std::size_t>(g.width), false);
    }
    auto box = [&](int x0, int y0, int x1, int y1) {
        for (int y = std::max(0, y0); y < std::min(kGlyphHeight, y1); ++y) {
            for (int x = std::max(0, x0); x < std::min(g.width, x1); ++x) {
                ink[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = true;
            }
        }
    };
    const int shape = random.Between(0, 5);
    if (shape != 3) {
        box(0, 0, stroke, kGlyphHeight);  // left stem
    }
    if (shape == 1 || shape == 4) {
        box(g.width - stroke, 0, g.width, kGlyphHeight);  // right stem
    }
    if (shape == 0 || shape == 4 || shape == 5) {
        box(0, kGlyphHeight / 2 - 1, g.width, kGlyphHeight / 2 + 1);  // middle bar
    }
    if (shape == 2 || shape == 5) {
        box(0, 0, g.width, stroke);
        box(0, kGlyphHeight - stroke, g.width, kGlyphHeight);
    }
    if (shape == 3) {  // a bowl: a thick ring
        const int cx = g.width / 2;
        const int cy = kGlyphHeight / 2;
        for (int y = 0; y < kGlyphHeight; ++y) {
            for (int x = 0; x < g.width; ++x) {
                // Scales the column to the glyph's height, so the ring fills the narrower box. At
                // width 11 and stroke 2, columns 0, 1 and 2 of the middle row give dx -10, -8 and
                // -6; their squares 100 and 64 lie within 64 to 121 and are black, 36 is not.
                const int dx = (x - cx) * kGlyphHeight / g.width;
                const int dy = y - cy;
                const int d = dx * dx + dy * dy;
                const int r = kGlyphHeight / 2;
                if (d <= r * r && d >= (r - stroke - 1) * (r - stroke - 1)) {
                    ink[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = true;
                }
            }
        }
    }
    for (int y = 0; y < kGlyphHeight; ++y) {
        const auto& row = ink[static_cast<std::size_t>(y)];
        // Turns the row into runs: 1100011 becomes (0, 2) and (5, 2). Both branches move x
        // themselves, so the loop header has no step.
        for (int x = 0; x < g.width;) {
            if (!row[static_cast<std::size_t>(x)]) {
                ++x;
                continue;
            }
            int end = x;
            while (end < g.width && row[static_cast<std::size_t>(end)]) {
                ++end;
            }
            g.spans[static_cast<std::size_t>(y)].emplace_back(x, end - x);
            x = end;
        }
    }
    return g;
}

}  // namespace

// Clears bits, as a set bit is white: pixel 10 is mask 0x20 of byte 1. The run is clipped to the
// row, so x may be negative or the end past the width.
void PaintBlack(BilevelRaster& raster, int y, int x, int count) {
    std::uint8_t* row = raster.Row(y);
    for (int i = std::max(0, x); i < std::min(raster.Width(), x + count); ++i) {
        row[i >> 3] = static_cast<std::uint8_t>(row[i >> 3] & ~(0x80 >> (i & 7)));
    }
}

BilevelRaster MakeTextPage(int width, int height, std::uint32_t seed) {
    BilevelRaster page(width, height);
    for (int y = 0; y < height; ++y) {
        std::memset(page.Row(y), 0xFF, static_cast<std::size_t>(page.BytesPerRow()));
    }
    Random random(seed);
    std::vector<Glyph> font;
    font.reserve(kGlyphCount);
    for (int i = 0; i < kGlyphCount; ++i) {
        font.push_back(MakeGlyph(random));
    }

    const int margin = width / 12;
    const int line_pitch = kGlyphHeight + 12;
    int y = height / 14;
    // At height 160 the margin is 11 and text lines can start at 11, 45, 79 and 113. A page too
    // short for one line stays white.
    while (y + kGlyphHeight < height - height / 14) {
        if (random.Between(0, 9) == 0) {  // paragraph gap
            y += line_pitch;
            continue;
        }
        // Last lines of paragraphs are shorter.
        const int right =
            random.Between(0, 4) == 0 ? random.Between(margin * 2, width - margin) : width - margin;
        int x = margin + (random.Between(0, 5) == 0 ? 40 : 0);
        while (true) {
            const int letters = random.Between(1, 9);
            int word_width = 0;
            std::vector<const Glyph*> word;
            for (int i = 0; i < letters; ++i) {
                // These pointers stay valid because font is not changed once it has been filled.
                word.push_back(&font[static_cast<std::size_t>(random.Between(0, kGlyphCount - 1))]);
                word_width += word.back()->width + 3;
            }
            // The word is measured with its gaps before any of it is painted, so no glyph crosses
            // the right edge. A word that does not fit is dropped and ends the line.
            if (x + word_width > right) {
                break;
            }
            for (const Glyph* g : word) {
                for (int gy = 0; gy < kGlyphHeight; ++gy) {
                    for (auto [gx, count] : g->spans[static_cast<std::size_t>(gy)]) {
                        PaintBlack(page, y + gy, x + gx, count);
                    }
                }
                x += g->width + 3;
            }
            x += random.Between(10, 16);
        }
        y += line_pitch;
    }
    return page;
}
