/*
 * Enters the HTML type in the engine table with a function that reads the setting's fields into
 * fresh options for each job and passes them to PrintHTML.
 */
#include "engines/html/html_registration.h"

#include "engines/html/html_engine.h"
#include "engines/job/engine_table.h"
#include "engines/job/option_fields.h"

namespace {

using E = SettingsLLEntry;

HtmlJobOptions HtmlOptionsOf(SettingsLLEntry& setting) {
    HtmlJobOptions options;
    options.collectionFolder = TextField(setting, E::Path);
    // These are wishes, not final margins: PrintHTML raises each to the printer's own border, so 2
    // mm on a printer with a 4 mm border becomes 4 mm.
    options.marginTop = MillimetreField(setting, E::HTMLMarginTop);
    options.marginLeft = MillimetreField(setting, E::HTMLMarginLeft);
    options.marginRight = MillimetreField(setting, E::HTMLMarginRight);
    options.marginBottom = MillimetreField(setting, E::HTMLMarginBottom);
    // Both label texts keep their leading position letter here; PageLabelLine compares it and cuts
    // it off.
    options.labels.pageText = TextField(setting, E::HTMLPageText);
    options.labels.filenameText = TextField(setting, E::HTMLPrintFilename);
    options.labels.cleanFilename = BoolField(setting, E::HTMLCleanFilename);
    options.leaveImages = BoolField(setting, E::HTMLLeaveImages);
    options.imageMoveDir = TextField(setting, E::HTMLMoveDir);
    options.pageMask = TextField(setting, E::HTMLExtn);
    return options;
}

JobResult PrintHtmlJob(const EngineJob& job) {
    return PrintHTML(job.context, job.lockedPath, job.displayPath, HtmlOptionsOf(job.setting));
}

}  // namespace

void RegisterHtmlEngine() {
    RegisterEngine({"HTML", true, PrintHtmlJob});
}
