// The file-name footer at the foot of a printed page: 8-point Arial in black, 10 device pixels from the
// left and from the bottom of the printable area.
#pragma once

#include <string>

class QPainter;
class QPaintDevice;

// `pageHeight` is the printable height in device pixels of `device`, which the painter draws on.
void DrawFilenameFooter(QPainter& canvas, QPaintDevice& device, const std::string& text, int pageHeight);
