// One page of a TIFF or fax file from decoded pixels to the printed page: fix fax Y, scale to fax, crop,
// the no-scale-up rule, deskew of one-bit pages, then drawing with the single-image geometry (full page or
// original size) at the top-left corner of the printable area.
#pragma once

#include <QSize>
#include <functional>

#include "engines/job/engine_context.h"
#include "engines/tiff/page_transforms.h"
#include "engines/tiff/working_page.h"

class PdfImageSpill;

// The page options of a TIFF setting.
struct TiffPageOptions {
    bool fixFaxY = false;     // double the rows of pages below 196 dpi down
    int maxDeskewAngle = 0;   // degrees; 0 never deskews
    bool scaleToPage = true;  // full page; false: original size
    int cropMode = kRemoveBorders;
    int cropLeft = 0;
    int cropTop = 0;
    int cropRight = 0;
    int cropBottom = 0;
    bool scaleToFax = false;
    int absoluteWidth = 1728;  // pixels; only pages this wide are scaled to fax
    int faxXDpi = 204;
    int faxYDpi = 196;
    bool noScaleUp = false;  // pages smaller than the printable area print at their own size
};

// The size of the stand-in image drawn in place of a page whose CCITT data goes into the finished PDF
// (ReplaceStandIns). No page is drawn as pixels of that size while stand-ins are drawn.
inline constexpr QSize kFaxStandIn{3, 2};

// Treats `page` and draws it on the context's printer, which must not be in the middle of a page that
// something else is drawing. `beginPage` is called once the page is ready to draw, with nothing left that can
// fail on the page's side: it starts the document or a new page. Status texts go to context.showStatus.
// Throws std::exception (for instance "Invalid crop parameters") before `beginPage` when the page cannot be
// treated, so that a failed page never leaves an empty sheet behind.
// With a `spill`, a one-bit page is drawn as a stand-in of kFaxStandIn pixels and its CCITT data (the
// page's stored data when its pixels were not changed, else the pixels encoded as Group 4) is added to the
// spill, for the finished document to get in the stand-in's place. A page without pixels (passed through) is
// decoded when a treatment changes them; "Checking skew angle.." decodes it as well.
void PrintTiffPage(EngineContext& context, WorkingPage page, const TiffPageOptions& options,
                   const std::function<void()>& beginPage, PdfImageSpill* spill = nullptr);
