// Reading image files for printing: the first image of a BMP, JPEG, PNG or GIF file through QImageReader, a
// metafile through libwmf, and the JPEG or PNG whose data can go into the document undecoded.
#pragma once

#include <string>

#include "engines/image/source_image.h"

// The first image (first frame) of the file; `format` ("bmp", "gif", ...) is tried first, then the file's
// content decides. Throws std::runtime_error with the reader's message.
SourceImage DecodeImageFile(const std::string& path, const char* format);

// A JPEG or PNG file: its own data with its size and resolution when a PDF can hold that data as it is,
// `decode` is false and `grey` output does not ask for colour to be converted; otherwise the decoded image.
// A JPEG is never lossless. Throws std::runtime_error.
SourceImage ReadJpegFile(const std::string& path, bool decode, bool grey);
SourceImage ReadPngFile(const std::string& path, bool decode, bool grey);

// The metafile rendered at the display's resolution. Throws std::runtime_error.
SourceImage RenderWmfFile(const std::string& path);
