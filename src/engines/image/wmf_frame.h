// The picture frame of a placeable metafile in the device units of libwmf's player. libwmf fits the drawn
// extent of a metafile to the bitmap; the frame, which the placeable header gives in logical units, is what
// a metafile is meant to fill, margins included. It is found by following the mapping records (map mode,
// window and viewport) up to the first drawing record, as the player maps them.
#pragma once

#include <QByteArray>

struct WmfFrame {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

// False when the metafile has no placeable header or the mapping cannot be followed; the drawn extent is
// then all there is.
bool FindWmfFrame(const QByteArray& data, WmfFrame& frame);

// False when the metafile's header says its largest record is longer than the whole metafile. libwmf
// allocates that size before it reads a record, so a few damaged bytes could ask for gigabytes.
bool WmfLargestRecordFits(const QByteArray& data);
