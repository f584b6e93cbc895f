/*
 * Turns the waiting e-mail messages of a setting into HTML pages for collection, and disposes of
 * each message's files once its page's job has ended. Collect converts the messages and parks each
 * one in taken_ under the locked path its page will get. The callback handed out with the page
 * then moves the entry to waiting_ if the page was queued, or drops it if not. PageEnded later
 * finds the entry by that same path and passes it to Printed or SetAside, or leaves the files
 * where they are. The claims travel inside the entry, so the files stay claimed for as long as it
 * lives.
 */
#include "queue/email_collection.h"

#include <sys/stat.h>
#include <unistd.h>

#include "engines/email/email_step.h"
#include "engines/job/job_events.h"
#include "platform/file_placement.h"
#include "queue/controller.h"
#include "queue/locked_name.h"
#include "queue/queue_row.h"
#include "settings/file_types.h"

namespace {

// Uses lstat, so a symbolic link counts as present even when its target is missing.
bool Present(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Uses stat, unlike Present, so a link that leads to a folder is accepted as one.
bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Without a "/" the search gives npos, and npos + 1 wraps to 0, so the whole string comes back.
// "/in/a.eml" gives "a.eml".
std::string LeafOf(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

std::string WithSlash(const std::string& folder) {
    return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

}  // namespace

EMailCollection::EMailCollection(Controller& controller) : controller_(controller) {}

// The insert succeeds for a path's first report only. Forget() leaves reported_ alone, so emptying
// the queue does not bring old lines back.
void EMailCollection::ReportOnce(const std::string& path, const char* text) {
    if (reported_.insert(path).second) {
        controller_.Errors().WriteErrorLine(text, path.c_str());
    }
}

EMailStepFiles EMailCollection::Collect(SettingsLLEntry& setting) {
    EMailStepFiles files;
    EMailStepHooks hooks;
    hooks.showStatus = [this](const std::string& text) {
        controller_.ShowStatus(QString::fromStdString(text));
        ProcessEventsInsideJob();
    };
    hooks.formatDate = [](std::time_t date) { return QueueRow::DateTimeText(date); };
    hooks.reportOnce = [this](const std::string& path, const char* text) { ReportOnce(path, text); };
    hooks.maxMessages = messagesPerPass_;
    EMailCollected collected = CollectEMail(setting, controller_.Errors(), hooks);
    files.more = collected.more;
    const std::string folder = setting.GetField(SettingsLLEntry::Path);
    const std::string attachmentMoveDir = setting.GetField(SettingsLLEntry::AttMoveDir);
    for (EMailConversion& conversion : collected.conversions) {
        // Stands before the check for a page, so the attachments of a message without one are
        // moved too. With the folder "/done", "/in/a.pdf" becomes "/in/a.pdf|/done/a.pdf"; an
        // attachment that collection has locked no longer exists under its source name, and its
        // move is skipped.
        if (!attachmentMoveDir.empty()) {
            // Carried out at the end of the setting's pass for the attachments no type collected.
            for (const std::string& attachment : conversion.attachments) {
                files.pendingMoves.push_back(attachment + "|" + WithSlash(attachmentMoveDir) +
                                             LeafOf(attachment));
            }
        }
        if (conversion.pageFile.empty()) {
            continue;  // reported: the message stays under its flat name
        }

        Message message;
        message.collectionFolder = folder;
        message.messageName = conversion.messageName;
        message.flatFile = conversion.flatFile;
        message.inlineParts = conversion.inlineParts;
        message.allPartsSaved = conversion.allPartsSaved;
        message.messageMoveDir = setting.GetField(SettingsLLEntry::EmlMoveDir);
        message.imageMoveDir = setting.GetField(SettingsLLEntry::HTMLMoveDir);
        for (const std::string& file : conversion.inlineParts) {
            message.claims.push_back(FileClaim::Take(file));
        }
        message.claims.push_back(FileClaim::Take(message.flatFile));

        // The pages go into the queue first, ahead of the attachments the rest of the pass collects; a
        // message waits for its page once it is queued.
        const std::string page = LeafOf(conversion.pageFile);
        // Must be built from the same folder, name and type that FolderMonitor::Lock uses for the
        // page, or PageEnded would never find the message.
        const std::string lockedPage = LockedName::ForFile(folder, page, "HTML").Path();
        taken_[lockedPage] = std::move(message);
        // Copied because the callback runs after Collect has returned and `collected` is gone.
        const std::string pageFile = conversion.pageFile;
        files.pages.push_back({page, [this, pageFile, lockedPage](bool queued) {
                                   // Forget() may have emptied taken_ before collection reports
                                   // back; then there is nothing left to do.
                                   auto found = taken_.find(lockedPage);
                                   if (found == taken_.end()) {
                                       return;
                                   }
                                   if (queued) {
                                       waiting_[lockedPage] = std::move(found->second);
                                   } else {
                                       controller_.Errors().WriteErrorLine(
                                           "The page of the message could not be queued; the message stays.",
                                           pageFile.c_str());
                                   }
                                   // Needed in both cases: after a move it removes the emptied
                                   // entry, otherwise it ends the message and its claims.
                                   taken_.erase(found);
                               }});
    }
    return files;
}

void EMailCollection::PageEnded(const std::string& lockedPath, PageEnd end) {
    auto found = waiting_.find(lockedPath);
    if (found == waiting_.end()) {
        return;
    }
    // Out of the list before anything is done, so that a second word about the page finds nothing.
    const Message message = std::move(found->second);
    // The local message keeps the claims until this method returns, so the files stay claimed
    // while they are moved or deleted.
    waiting_.erase(found);
    switch (end) {
        case PageEnd::kPrinted:
            Printed(message);
            break;
        case PageEnd::kFailed:
            SetAside(message);
            break;
        case PageEnd::kGone:
            controller_.Errors().WriteErrorLine("The page of the message was not printed; the message stays.",
                                                message.flatFile.c_str());
            break;
    }
}

// Handles the pictures first and the message file last; a picture that cannot be moved does not
// hold back the message.
void EMailCollection::Printed(const Message& message) {
    for (const std::string& part : message.inlineParts) {
        if (!Present(part)) {
            continue;
        }
        if (message.imageMoveDir.empty() || !PlaceFile(part, message.imageMoveDir, LeafOf(part)).empty()) {
            ::unlink(part.c_str());  // not to be kept, or a copy is placed (gone already after a move)
            continue;
        }
        // A picture that could not be moved is kept where a person finds it, with the set-aside files,
        // rather than deleted unseen.
        const std::string placed =
            controller_.Disposal().SetAside(part, message.collectionFolder, LeafOf(part));
        if (placed.empty()) {
            controller_.Errors().WriteErrorLine("The picture could not be moved or set aside; it stays.",
                                                part.c_str());
        } else {
            controller_.Errors().WriteErrorLine("The picture could not be moved; it was set aside.",
                                                placed.c_str());
        }
    }
    const char* file = message.flatFile.c_str();
    // Tested before the move folder, so an incomplete message is neither deleted nor moved: its
    // file may be the sole source of the parts that were not saved.
    if (!message.allPartsSaved) {
        controller_.Errors().WriteErrorLine("Message kept: not all of its parts could be saved", file);
    } else if (message.messageMoveDir.empty()) {
        ::unlink(file);
    } else if (!IsFolder(message.messageMoveDir)) {
        controller_.Errors().WriteErrorLine("Directory doesn't exist.", message.messageMoveDir.c_str());
    } else if (PlaceFile(message.flatFile, message.messageMoveDir, message.messageName).empty()) {
        controller_.Errors().WriteErrorLine("Failed to move file.", file);
    }
}

// The message goes first, under its original name, and the pictures follow under their own. One
// file's failure is reported and the loop goes on with the rest.
void EMailCollection::SetAside(const Message& message) {
    std::vector<std::pair<std::string, std::string>> files{{message.flatFile, message.messageName}};
    for (const std::string& part : message.inlineParts) {
        files.emplace_back(part, LeafOf(part));
    }
    for (const auto& [file, name] : files) {
        if (!Present(file)) {
            continue;
        }
        const std::string placed = controller_.Disposal().SetAside(file, message.collectionFolder, name);
        if (placed.empty()) {
            // Success is reported for the message file alone, so a message with three pictures
            // gives one line, not four.
            controller_.Errors().WriteErrorLine("The file could not be set aside; it stays.", file.c_str());
        } else if (file == message.flatFile) {
            controller_.Errors().WriteErrorLine("The message was set aside with its page.", placed.c_str());
        }
    }
}
