// The one place where a file type meets its print engine: a table with one entry per type that has an engine
// (TIFF with fax and SFF files, RTF, TXT, BMP, JPG, PNG, GIF, WMF, PDF, DOC, and HTML once registered),
// saying whether the job needs the printer set-up and how the setting's fields become the engine's options,
// and printing one queued file through its entry. EngineContext (engine_context.h) carries the job's state;
// every engine runs in the frame of engine_frame.h.
#pragma once

#include <string>

#include "engines/job/engine_context.h"
#include "engines/job/job_result.h"
#include "settings/file_types.h"
#include "settings/settings_ll_entry.h"

// One queued file on its way to its engine.
struct EngineJob {
    EngineContext& context;
    SettingsLLEntry& setting;
    const FileType& type;
    const std::string& lockedPath;   // the file to print
    const std::string& displayPath;  // the unmarked path shown in the title and footer
};

struct EngineEntry {
    const char* typeName;  // FileType::name
    // SetPtr with the type's printer, orientation, paper and colour fields before, ReSetPtr after. PDF and
    // DOC go to external programs, which choose the printer themselves.
    bool printerSetup;
    // Reads the engine's options from the setting and prints; Printed when the whole document was
    // delivered. Never throws (the engines run in their frame).
    JobResult (*print)(const EngineJob& job);
};

// Adds the entry of an engine that lives in a library of its own, or replaces the entry of the same type.
// The HTML engine brings the web engine (Chromium) with it, which a process pays for at start whether it
// prints HTML or not: the server and the settings tool register it (engines/html/html_registration.h), a
// tool that prints other files does not. Call at start, before the first job.
void RegisterEngine(const EngineEntry& entry);

// The entry of a file type; nullptr for a type without an engine.
const EngineEntry* FindEngine(const FileType& type);

// True when the type has a print engine.
bool HasEngine(const FileType& type, SettingsLLEntry& setting);

// The printer set-up when the entry asks for it, the engine on the locked file, ReSetPtr; CUPS jobs are
// submitted in the name of context.jobUser when it is set (see CupsJobUser). A printed result names the
// printer, CUPS job id and pages the document went to. Never throws:
// failures are error lines and a Failed result. A CUPS printer that cannot take jobs now (scheduler down,
// queue stopped or rejecting; known before anything is drawn, or before anything goes to CUPS when the job
// started on the printer's last answer (printer_choice_ahead.h), and told by the delivery) is Waiting,
// without a line. A type without an engine is Failed without a line (job processing never asks for one). The
// file is neither moved nor deleted.
JobResult PrintQueuedFile(EngineContext& context, const FileType& type, SettingsLLEntry& setting,
                          const std::string& lockedPath, const std::string& displayPath);
