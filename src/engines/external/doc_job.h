// DOC files are printed through the word processor: LibreOffice converts the document to PDF, and that PDF
// is printed as a PDF job is (one CUPS job on the setting's printer, or a copy for KelvanePDF). See
// doc/printing.md.
#pragma once

#include <string>

#include "engines/external/word_application.h"
#include "engines/job/engine_context.h"
#include "engines/job/job_result.h"

// The DOC job: attaches to (or starts) `word`, with its profile in programFolder/office-profile, converts
// the locked file to a temporary PDF, prints it on `printerSetting` titled "DavodavOvi: " + displayPath
// and removes the temporary files. Never throws: without the word processor the error line is "Unable to
// find Word application." with the locked path, any other failure its message with the locked path. The
// locked file is neither moved nor deleted. Printed when the converted document was accepted for printing.
JobResult PrintDOC(EngineContext& context, WordApplication& word, const std::string& printerSetting,
                   const std::string& lockedPath, const std::string& displayPath);
