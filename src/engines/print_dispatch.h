// The interface job processing prints through: which file types have an engine, and printing one queued
// file with its type's printer set-up and engine. EngineContext (engine_context.h) carries the job's state.
#pragma once

#include <string>

#include "engines/engine_context.h"
#include "engines/job_outcome.h"
#include "settings/file_types.h"
#include "settings/settings_ll_entry.h"

// True when the type has a print engine: TIFF (with fax and SFF files), RTF, TXT, BMP, JPG, PNG, GIF, WMF,
// HTML, PDF and DOC.
bool HasEngine(const FileType& type, SettingsLLEntry& setting);

// SetPtr with the type's printer/orientation/paper/colour fields, the engine on the locked file, ReSetPtr.
// displayPath is the unmarked path used in the title and footer. Never throws: failures are error lines.
// Printed only when the engine delivered the whole document; a type without an engine is Failed without
// a line (job processing never asks for one). Never Waiting: whether the scheduler is reachable is job
// processing's question. The file is neither moved nor deleted.
JobOutcome PrintQueuedFile(EngineContext& context, const FileType& type, SettingsLLEntry& setting,
                     const std::string& lockedPath, const std::string& displayPath);
