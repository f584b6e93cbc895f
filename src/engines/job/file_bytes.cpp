/*
 * Loads a whole file into a string, byte for byte, and turns stream failures into exceptions; an
 * empty file gives an empty string.
 */
#include "engines/job/file_bytes.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

std::string ReadWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("Unable to open the file");
    }
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        throw std::runtime_error("Unable to read the file");
    }
    return bytes;
}
