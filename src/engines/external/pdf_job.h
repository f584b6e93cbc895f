// PDF files are not drawn by us: they go to CUPS as they are, as one job, on the setting's printer when it
// is an installed CUPS printer and on the user's default otherwise. The user's default printer is never
// changed. The built-in KelvanePDF printer keeps a copy of the file in printed/ instead. See doc/printing.md.
#pragma once

#include <string>

#include "engines/job/engine_context.h"
#include "engines/job/job_result.h"
#include "engines/job/print_output.h"

// The PDF job: prints the locked file on `printerSetting` ("default", or a printer name), titled
// "DavodavOvi: " + displayPath. Waits for the scheduler to accept the job. Never throws: a failure is one
// error line, its message with the locked path. The file is neither moved nor deleted. Printed when CUPS
// accepted the job (or the built-in printer's copy is complete).
JobResult PrintPDF(EngineContext& context, const std::string& printerSetting, const std::string& lockedPath,
                   const std::string& displayPath);

// Prints the PDF file `pdf` as PrintPDF does, under `title`, and says where it went. Throws PrinterError
// when the file cannot be read or is not a whole PDF, the scheduler refuses the job, or the copy for
// KelvanePDF cannot be written; PrinterWaiting when the queue or the scheduler went away.
Delivery PrintPdfFile(EngineContext& context, const std::string& printerSetting, const std::string& pdf,
                      const std::string& title);

// The result of a job printed as `delivery`: Printed, with its printer, CUPS job id and pages.
JobResult PrintedAs(const Delivery& delivery);
