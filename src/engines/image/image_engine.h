// Single-image printing: a BMP, JPEG, PNG, GIF or WMF file becomes one page of one document, the image
// placed by one of seven print modes (image_geometry.h) at the top-left corner of the printable area, with
// the display path at the foot of the page when the file-name footer is on. The document is titled
// "DavodavOvi: " and the display path.
//
// Pixels reach the PDF without loss, except for a JPEG source. A JPEG or PNG file's own compressed data goes
// into the document as it is whenever the pixels need no change; otherwise the decoded image is drawn, and
// Qt compresses a JPEG source as JPEG again.
#pragma once

#include <string>

#include "engines/image/source_image.h"
#include "engines/job/engine_context.h"
#include "engines/job/job_result.h"

// The entry points. `path` is the file to print (the locked path), `displayPath` the name shown in the
// title and footer; `imageWidth` and `imageHeight` are millimetres in modes 2-4 and per cent in mode 6.
// A missing file prints nothing and reports nothing; any other failure is one error line with its message
// and `path`. EngineBusy is set from start to end. They never throw. Printed when the page was delivered to
// the printer; Failed for a missing file and after a failure (engine_frame.h says which is a wait).
JobResult PrintBMP(EngineContext& context, const std::string& path, const std::string& displayPath,
                   int printMode, int imageWidth, int imageHeight);
JobResult PrintJPG(EngineContext& context, const std::string& path, const std::string& displayPath,
                   int printMode, int imageWidth, int imageHeight);
JobResult PrintPNG(EngineContext& context, const std::string& path, const std::string& displayPath,
                   int printMode, int imageWidth, int imageHeight);
JobResult PrintGIF(EngineContext& context, const std::string& path, const std::string& displayPath,
                   int printMode, int imageWidth, int imageHeight);
JobResult PrintWMF(EngineContext& context, const std::string& path, const std::string& displayPath,
                   int printMode, int imageWidth, int imageHeight);

// Prints one image as one page on the context's printer as it is set up. Throws on failure (after aborting
// a started document, so that nothing reaches the printer); the entry points turn that into an error line.
void PrintImage(EngineContext& context, SourceImage image, const std::string& displayPath, int printMode,
                int imageWidth, int imageHeight);
