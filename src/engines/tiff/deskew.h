// Straightening scanned black-and-white pages: an estimate of the skew of text lines by projection
// profiles, and a rotation of one-bit pages that keeps the page size and fills uncovered corners white.
// Both work on QImage::Format_Mono pages with black at index 0 (working_page.h).
#pragma once

#include <QImage>

// The angle in degrees to pass to RotateBilevel to make the page's text lines horizontal, searched within
// +/- maxDegrees; 0 when the page shows no skew (a blank page, no line structure, or less than a tenth of a
// degree, which moves a fax line by less than 3 pixels from end to end). maxDegrees is clamped to 0-45.
double EstimateSkewAngle(const QImage& page, int maxDegrees);

// The page turned by `degrees` about its centre, clockwise on the page for positive angles (as
// QTransform::rotate turns it with y pointing down); same size, nearest pixel, white where no source pixel
// falls. Keeps resolution and format.
QImage RotateBilevel(const QImage& page, double degrees);
