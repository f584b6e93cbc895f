// The floor for any pipeline that treats the pages of a TIFF file: libtiff alone decoding every page into a
// buffer, nothing else. Prints the number of pages and of black bytes seen (so that nothing is optimised
// away). run-tiff-bench times it as a whole process.
//
//   bench_tiff_decode FILE
#include <tiffio.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    TIFF* tiff = TIFFOpen(argv[1], "rm");
    if (tiff == nullptr) {
        return 1;
    }
    long pages = 0;
    long inked = 0;
    std::vector<unsigned char> row;
    do {
        uint32_t height = 0;
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
        row.resize(static_cast<size_t>(TIFFScanlineSize64(tiff)));
        for (uint32_t y = 0; y < height; ++y) {
            if (TIFFReadScanline(tiff, row.data(), y, 0) != 1) {
                return 1;
            }
            for (const unsigned char b : row) {
                inked += b != 0 ? 1 : 0;
            }
        }
        ++pages;
    } while (TIFFReadDirectory(tiff) == 1);
    TIFFClose(tiff);
    std::printf("%ld pages, %ld inked bytes\n", pages, inked);
    return 0;
}
