// The e-mail step of a collection pass, its file work only: the message files waiting in a setting's e-mail
// folder (a bounded number per pass) are taken out of the search, parsed, and written as HTML pages with
// their parts saved beside them in the collection folder. It prints nothing and disposes of nothing: the
// caller queues the page as a job, and the message and its inline pictures wait, held, for that job's outcome
// (queue/email_collection.h). The files it writes are described in doc/email-pages.md.
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/error_reporter.h"
#include "settings/settings_ll_entry.h"

struct EMailStepHooks {
    std::function<void(const std::string&)> showStatus;  // shown and repainted at once
    // The "Sent:" text of a message date: the short date and the long time of the system's locale.
    std::function<std::string(std::time_t)> formatDate;
    // One error line for a path, written only the first time the path is passed over.
    std::function<void(const std::string& path, const char* message)> reportOnce;
    int minimumFileAge = 2;  // seconds a message file must be left alone before it is taken
    // Messages taken in per pass at most, so that a pass over a full mailbox still ends soon; the rest
    // are taken by the passes that follow.
    size_t maxMessages = 32;
};

// What converting one message left in the collection folder (all paths are full paths there).
struct EMailConversion {
    std::string messageName;               // M: the message's name in the collection folder
    std::string flatFile;                  // the message under its flat name F
    std::string pageFile;                  // F.html; empty when it could not be written
    std::vector<std::string> inlineParts;  // the parts the page shows through cid:
    std::vector<std::string> attachments;  // the other parts
    bool allPartsSaved = true;             // else the message is never disposed of
};

// What one e-mail step took in.
struct EMailCollected {
    std::vector<EMailConversion> conversions;  // in the order the search lists the messages
    bool more = false;                         // messages were left for the next pass (maxMessages)
};

// Finds the setting's message files (EmlExtn in EmlSpecificDir when EmlUseSpecificDir is 1, else in Path)
// and converts them in the order of the search, at most hooks.maxMessages. Names the mask takes that are
// links or no regular files are passed over, each with one error line (reportOnce), and never keep the
// next message from its turn. A message that could not be taken in or read gives no conversion.
EMailCollected CollectEMail(SettingsLLEntry& setting, ErrorReporter& errors, const EMailStepHooks& hooks);

// Converts the message `messageName` (a name in the e-mail folder).
//
// A message of EmlSpecificDir is first copied into the collection folder (under a free name when M is
// taken there) from a descriptor opened without following a link, keeping its permission bits, and
// removed from EmlSpecificDir once the copy is whole. The message M is then renamed to the flat name F (M
// with full stops made underscores; F_2, F_3, ... when taken) so that the mask no longer finds it. A
// message that cannot be read at all gets one error line and stays as F (nothing is answered); one that
// reads in part gives a page of what was read. The page F.html and the parts F_A are new files (nothing
// is replaced) and carry the message file's time, so that the same pass takes them at once.
std::optional<EMailConversion> ConvertEMail(SettingsLLEntry& setting, const std::string& messageName,
                                            bool fromSpecificFolder, ErrorReporter& errors,
                                            const EMailStepHooks& hooks);
