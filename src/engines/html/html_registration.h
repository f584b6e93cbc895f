// The HTML engine's entry in the engine table (engines/job/engine_table.h): it lives in its own library
// (kelvane_engines_html) because it brings Qt WebEngine, and a process that prints HTML pages puts it in
// the table at start.
#pragma once

// Registers the "HTML" type's engine: the setting's HTML margins, labels and picture fields become the
// options of PrintHTML. Call at start, before the first job; calling it again changes nothing.
void RegisterHtmlEngine();
