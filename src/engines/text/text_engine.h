// Plain-text printing: a text file is laid out like a word processor would (words wrapped at the text
// width, tab stops every half inch) in the setting's font, within fixed margins, and all its pages printed
// as one document titled "DavodavOvi: " and the display path.
#pragma once

#include <QFont>
#include <string>

#include "engines/job/engine_context.h"
#include "engines/job/job_result.h"

// `path` is the file to print (the locked path), `displayPath` the name shown in the title and footer. The
// text is the file's bytes before the first zero byte, UTF-8 when valid, else Latin-1. An empty font name
// prints in "Courier New", a font size of 0 in 10 points; `resizing` scales the printed text, in per cent.
// A missing file prints nothing and reports nothing; any other failure is two error lines (the message with
// `path`, then "PrintTXT - exception handler" with "failed"). EngineBusy is set from start to end. Never
// throws. Printed when the whole document was delivered.
// The font PrintTXT prints in: `name` (empty: "Courier New") at `size` points (0 or less: 10).
QFont PlainTextFont(const std::string& name, int size, bool bold, bool italic);

JobResult PrintTXT(EngineContext& context, const std::string& path, const std::string& displayPath,
                   const std::string& fontName, int fontSize, bool bold, bool italic, int resizing);
