#include "engines/tiff/deskew.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "engines/tiff/working_page.h"

namespace {

// Columns are grouped into strips; within a strip a text line is treated as level. 32 pixels keep that
// error below one row up to 1.8 degrees of skew, and the profile still peaks well beyond.
constexpr int kStripBytes = 4;
constexpr int kStripPixels = kStripBytes * 8;
constexpr double kNoSkewBelow = 0.1;            // degrees
constexpr double kMinimumGain = 1.05;           // the best angle must beat level by this factor
constexpr long long kMinimumBlackPixels = 500;  // fewer: nothing to measure

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// Black pixels per row of each strip.
class StripProfiles {
  public:
    explicit StripProfiles(const QImage& page)
        : height_(page.height()), strips_((page.width() + kStripPixels - 1) / kStripPixels) {
        counts_.assign(static_cast<size_t>(strips_) * height_, 0);
        const int bytesPerRow = (page.width() + 7) / 8;
        const int tailBits = page.width() % 8;
        const std::uint8_t tailMask =
            tailBits == 0 ? 0xFF : static_cast<std::uint8_t>(0xFF << (8 - tailBits));
        for (int y = 0; y < height_; ++y) {
            const std::uint8_t* row = page.constScanLine(y);
            for (int b = 0; b < bytesPerRow; ++b) {
                std::uint8_t black = static_cast<std::uint8_t>(~row[b]);  // black is 0
                if (b == bytesPerRow - 1) {
                    black &= tailMask;
                }
                if (black != 0) {
                    const int n = std::popcount(black);
                    counts_[static_cast<size_t>(b / kStripBytes) * height_ + y] += n;
                    total_ += n;
                }
            }
        }
        centre_ = page.width() / 2.0;
    }

    long long TotalBlack() const { return total_; }

    // How sharply the rows of the page, sheared by `degrees`, separate into ink and gaps: the sum of
    // squared differences between neighbouring rows of the sheared projection.
    double Score(double degrees) const {
        const double slope = std::tan(Radians(degrees));
        std::vector<int> shift(static_cast<size_t>(strips_));
        int low = 0;
        int high = 0;
        for (int k = 0; k < strips_; ++k) {
            const double x = (k + 0.5) * kStripPixels - centre_;
            shift[static_cast<size_t>(k)] = static_cast<int>(std::lround(x * slope));
            low = std::min(low, shift[static_cast<size_t>(k)]);
            high = std::max(high, shift[static_cast<size_t>(k)]);
        }
        // Profile row r collects strip row r + shift; rows that some strip cannot reach are left out so
        // that the page's edges do not count as structure.
        const int first = std::max(0, -low);
        const int last = std::min(height_, height_ - high);
        profile_.assign(static_cast<size_t>(std::max(0, last - first)), 0);
        for (int k = 0; k < strips_; ++k) {
            const std::ptrdiff_t base =
                static_cast<std::ptrdiff_t>(k) * height_ + shift[static_cast<size_t>(k)];
            for (int r = first; r < last; ++r) {
                profile_[static_cast<size_t>(r - first)] += counts_[static_cast<size_t>(base + r)];
            }
        }
        double score = 0;
        for (size_t i = 1; i < profile_.size(); ++i) {
            const double d = profile_[i] - profile_[i - 1];
            score += d * d;
        }
        return score;
    }

  private:
    int height_;
    int strips_;
    double centre_ = 0;
    long long total_ = 0;
    std::vector<int> counts_;  // strip-major: counts_[strip * height + row]
    mutable std::vector<int> profile_;
};

// The best-scoring angle of `from`, `from + step`, ... up to `to`, and its score.
struct Best {
    double angle = 0;
    double score = -1;
};

Best Search(const StripProfiles& profiles, double from, double to, double step, Best best) {
    const int steps = static_cast<int>(std::lround((to - from) / step));
    for (int i = 0; i <= steps; ++i) {
        const double angle = from + i * step;
        const double score = profiles.Score(angle);
        // On a tie the angle nearer to level wins.
        if (score > best.score || (score == best.score && std::fabs(angle) < std::fabs(best.angle))) {
            best = {angle, score};
        }
    }
    return best;
}

}  // namespace

double EstimateSkewAngle(const QImage& page, int maxDegrees) {
    if (page.depth() != 1 || page.isNull()) {
        throw std::invalid_argument("The skew estimate needs a one-bit page");
    }
    const double range = std::clamp(maxDegrees, 0, 45);
    if (range == 0) {
        return 0;
    }
    const StripProfiles profiles(page);
    if (profiles.TotalBlack() < kMinimumBlackPixels) {
        return 0;
    }
    const double level = profiles.Score(0);
    // Coarse, then twice finer around the best so far.
    Best best = Search(profiles, -range, range, 0.5, {0, level});
    best = Search(profiles, std::max(-range, best.angle - 0.5), std::min(range, best.angle + 0.5), 0.1, best);
    best =
        Search(profiles, std::max(-range, best.angle - 0.1), std::min(range, best.angle + 0.1), 0.02, best);
    if (std::fabs(best.angle) < kNoSkewBelow || best.score < level * kMinimumGain) {
        return 0;
    }
    // The lines slope by best.angle; turning the page back by as much levels them.
    return -std::round(best.angle * 100) / 100;
}

QImage RotateBilevel(const QImage& page, double degrees) {
    QImage rotated(page.size(), QImage::Format_Mono);
    if (rotated.isNull() && !page.isNull()) {
        throw std::runtime_error("Out of memory rotating the page");
    }
    rotated.setColorTable(kBilevelColours);
    rotated.setDotsPerMeterX(page.dotsPerMeterX());
    rotated.setDotsPerMeterY(page.dotsPerMeterY());
    rotated.fill(1);
    const QImage source =
        page.format() == QImage::Format_Mono && page.colorTable() == kBilevelColours
            ? page
            : page.convertToFormat(QImage::Format_Mono, kBilevelColours, Qt::ThresholdDither);
    const int width = page.width();
    const int height = page.height();
    // Each target pixel centre maps back to a source pixel through the inverse turn; 32.32 fixed point
    // keeps the walk along a row exact enough for pages of any size a printer takes.
    const double c = std::cos(Radians(degrees));
    const double s = std::sin(Radians(degrees));
    const double cx = width / 2.0;
    const double cy = height / 2.0;
    constexpr double kOne = 4294967296.0;
    const auto fixed = [](double v) { return static_cast<std::int64_t>(std::floor(v * kOne)); };
    const std::int64_t stepX = fixed(c);
    const std::int64_t stepY = fixed(-s);
    for (int y = 0; y < height; ++y) {
        const double dy = y + 0.5 - cy;
        const double dx = 0.5 - cx;
        std::int64_t sx = fixed(cx + dx * c + dy * s);
        std::int64_t sy = fixed(cy - dx * s + dy * c);
        std::uint8_t* out = rotated.scanLine(y);
        for (int x = 0; x < width; ++x, sx += stepX, sy += stepY) {
            const std::int64_t px = sx >> 32;
            const std::int64_t py = sy >> 32;
            if (px < 0 || py < 0 || px >= width || py >= height) {
                continue;
            }
            const std::uint8_t* in = source.constScanLine(static_cast<int>(py));
            if (((in[px >> 3] >> (7 - (px & 7))) & 1) == 0) {
                out[x >> 3] = static_cast<std::uint8_t>(out[x >> 3] & ~(0x80 >> (x & 7)));
            }
        }
    }
    return rotated;
}
