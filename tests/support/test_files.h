// Fixtures made by code for the engine tests: two-colour test images in every format the
// engines read, and a small Windows metafile written byte by byte.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <string>

#include "support/temp_dir.h"

inline const QColor kLeftColour(230, 20, 20);
inline const QColor kRightColour(20, 20, 230);

// Left half kLeftColour, right half kRightColour, at the given resolution.
QImage TwoColourImage(int width, int height, int dpi);

// A PNG file's bytes: width x height pixels of one colour.
QByteArray PlainPng(const QColor& colour, int width, int height);

// Writes the image in `format` ("bmp", "png", "jpeg"); GIF goes through ImageMagick, which Qt cannot write.
void SaveImage(const QImage& image, const std::string& path, const char* format);

// A placeable metafile of widthInches x heightInches, left half kLeftColour, right half kRightColour (left
// undrawn when `drawRight` is false), drawn as filled rectangles without outline. `scalable` sets the
// anisotropic map mode; without it the placeable header's own units apply.
void WriteTwoColourWmf(const std::string& path, double widthInches, double heightInches,
                       bool drawRight = true, bool scalable = true);

std::string ReadBytes(const std::string& path);
