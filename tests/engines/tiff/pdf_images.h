// The images of a printed PDF as poppler's "pdfimages -list" reports them, one entry per image drawn, in page
// order: enough to tell which page was printed where, at what bit depth and with which compression.
#pragma once

#include <string>
#include <vector>

struct ListedImage {
    int page = 0;
    int width = 0;
    int height = 0;
    std::string color;  // "gray", "rgb", ...
    int bitsPerComponent = 0;
    std::string encoding;  // "image" (Flate), "jpeg", "ccitt", ...
    double kilobytes = 0;  // the stored stream
    int xPpi = 0;          // pixels per inch as placed on the page, rounded by pdfimages
    int yPpi = 0;
};

std::vector<ListedImage> ImagesOf(const std::string& pdf);
