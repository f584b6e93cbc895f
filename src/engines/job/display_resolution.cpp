/*
 * Supplies whole-number resolutions, asking the primary screen anew on each call and falling back
 * to 96 when there is no screen or its value is below 1.
 */
#include "engines/job/display_resolution.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace {

constexpr int kDefaultDpi = 96;

int ScreenDpi(bool horizontal) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return kDefaultDpi;
    }
    const double dpi = horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
    return dpi >= 1 ? static_cast<int>(std::lround(dpi)) : kDefaultDpi;
}

}  // namespace

int DisplayDpiX() {
    return ScreenDpi(true);
}

int DisplayDpiY() {
    return ScreenDpi(false);
}

// An inch is 0.0254 m: 3780 dots per metre give 96.012, rounded to 96.
int DpiFromDotsPerMeter(int dotsPerMeter) {
    return dotsPerMeter <= 0 ? 0 : static_cast<int>(std::lround(dotsPerMeter * 0.0254));
}
