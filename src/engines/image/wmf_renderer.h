// Windows metafiles as bitmaps: libwmf plays the metafile through its gd back end onto a white true-colour
// picture of the metafile's size at the given resolution, handed over as a PNG in memory. A placeable
// metafile's frame fills the image (wmf_frame.h).
#pragma once

#include <QByteArray>
#include <QImage>

// A 24-bit image (QImage::Format_RGB32) of the metafile's width and height in pixels at the given
// resolution, carrying that resolution. Throws std::runtime_error when libwmf cannot read or play the data
// or the picture would be unreasonably large.
QImage RenderWmf(const QByteArray& data, int dpiX, int dpiY);
