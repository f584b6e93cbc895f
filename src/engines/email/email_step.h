// The e-mail step of a collection pass: one message file of a setting's e-mail folder is taken out of the
// search, parsed, written as an HTML page with its parts saved beside it in the collection folder, printed
// at once through the HTML engine, and then moved away; its inline pictures are moved or deleted and its
// other attachments are left for the rest of the pass to collect (or moved to AttMoveDir at its end).
// The files it writes are described in doc/email-pages.md.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "core/error_reporter.h"
#include "settings/settings_ll_entry.h"

// What the step asks of the collection side.
struct EMailStepHooks {
    std::function<void(const std::string&)> showStatus;  // shown and repainted at once
    // Queues the HTML files of the setting's collection folder (the page among them) as the collection
    // pass would.
    std::function<void(SettingsLLEntry&)> queuePages;
    // Prints the queue without waiting for the spoolers (job processing's e-mail-step mode). False when a
    // job failed on the way: the message is then kept, as its page may be what failed.
    std::function<bool()> processJobs;
    // The "Sent:" text of a message date: the short date and the long time of the system's locale.
    std::function<std::string(std::time_t)> formatDate;
    int minimumFileAge = 2;  // seconds a message file must be left alone before it is taken
};

// Finds the setting's first message file (EmlExtn in EmlSpecificDir when EmlUseSpecificDir is 1, else in
// Path) and converts it. `pendingMoves` is emptied first. True when a message was found.
bool CollectEMail(SettingsLLEntry& setting, std::vector<std::string>& pendingMoves, ErrorReporter& errors,
                  const EMailStepHooks& hooks);

// Converts, prints and disposes of the message `messageName` (a name in the e-mail folder).
//
// The message M is renamed to the flat name F (M with full stops made underscores; F_2, F_3, ... when taken)
// so that the mask no longer finds it. A message that cannot be read at all gets one error line and stays
// as F in the collection folder; one that reads in part prints what was read. The page F.html and the
// parts F_A are new files (nothing is replaced) and carry the message file's time, so that the rest of the
// pass takes them at once. After printing, the inline pictures go to HTMLMoveDir or are deleted, and the
// message goes to EmlMoveDir under its own name M (a free name when M is taken) or is deleted when that is
// empty. A message whose EmlMoveDir is missing, or one of whose parts could not be saved, stays as F in the
// collection folder with an error line: it is never deleted unless all of it was printed or saved.
void ConvertEMail(SettingsLLEntry& setting, const std::string& messageName,
                  std::vector<std::string>& pendingMoves, bool fromSpecificFolder, ErrorReporter& errors,
                  const EMailStepHooks& hooks);
