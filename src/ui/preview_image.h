// Reading a queued file for the image preview with the decoders the engines print with: the first page
// of a TIFF file (or of an SFF fax file), the first image of a JPEG, BMP, PNG or GIF file, a metafile
// rendered by libwmf.
#pragma once

#include <QImage>
#include <string>

// True for the queue types that preview as an image.
bool IsImagePreviewType(const std::string& type);
// True for "RTF" and "TXT".
bool IsTextPreviewType(const std::string& type);

// The picture of the file at `path`, queued as `type`. Throws std::exception with what failed.
QImage LoadPreviewImage(const std::string& path, const std::string& type);
