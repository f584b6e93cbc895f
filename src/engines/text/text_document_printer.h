// Printing a laid-out word-processing document: a QTextDocument is paginated on the printer's page within
// the given margins, scaled by the resizing, and every page goes into one document, with the file-name
// footer on each page when it is on. Shared by the plain-text and rich-text engines.
#pragma once

#include <QtGlobal>
#include <string>

#include "engines/job/engine_context.h"
#include "engines/text/text_layout.h"

class QFont;
class QPaintDevice;
class QTextDocument;

// Layout units per device pixel: the layout counts tab distances (and the lengths the RTF layout scales)
// in units of its own default resolution. Measured by laying a tab of 1000 units out on the device.
qreal LayoutUnitsPerPixel(const QFont& font, QPaintDevice& device);

// The tab distance for stops every half inch (720 twips, the default of both text engines), in the units
// the layout counts tab distances in: those of its own default resolution, not device pixels.
qreal HalfInchTabDistance(const QFont& font, QPaintDevice& device);

// Lays `document` out for the context's printer as it is set up (its orientation is the page's) and prints
// all its pages as one document titled `title`. Throws on failure, after aborting a started document so
// that nothing reaches the printer. Returns the number of pages printed.
int PrintTextDocument(EngineContext& context, QTextDocument& document, const PageMargins& margins,
                      int resizing, const std::string& title);
