// The display's logical resolution, which images without a resolution of their own and rendered metafiles
// take on, and the conversion from an image's dots per metre to whole dots per inch.
#pragma once

// The primary screen's logical dots per inch; 96 without a screen.
int DisplayDpiX();
int DisplayDpiY();

// Rounded to whole dots per inch; 0 for a resolution of 0 or less (unknown).
int DpiFromDotsPerMeter(int dotsPerMeter);
