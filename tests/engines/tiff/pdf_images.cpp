/*
 * Turns the text table from ListImages into one ListedImage per row, in table order, by splitting
 * each line at blanks and converting the columns that are kept.
 */
#include "pdf_images.h"

#include <sstream>

#include "support/pdf_probe.h"

std::vector<ListedImage> ImagesOf(const std::string& pdf) {
    std::istringstream lines(ListImages(pdf));
    std::vector<ListedImage> images;
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        ListedImage image;
        // Columns that are not kept are still read, to reach the ones behind them.
        std::string num, type, comp, interp, object, id, xppi, yppi, size;
        if (!(fields >> image.page >> num >> type >> image.width >> image.height >> image.color >> comp >>
              image.bitsPerComponent >> image.encoding >> interp >> object >> id >> xppi >> yppi >> size)) {
            continue;  // the two heading lines
        }
        image.xPpi = std::stoi(xppi);
        image.yPpi = std::stoi(yppi);
        // "512B", "57.4K", "1.2M"
        const char unit = size.back();
        const double value = std::stod(size.substr(0, size.size() - 1));
        // Brought to kilobytes: "1.2M" gives 1228.8 and "512B" gives 0.5.
        image.kilobytes = unit == 'M' ? value * 1024 : unit == 'K' ? value : value / 1024;
        images.push_back(image);
    }
    return images;
}
