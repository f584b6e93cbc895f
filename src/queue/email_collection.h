// The e-mail step as a producer of jobs. Inside a collection pass it has the waiting messages of a setting
// converted (engines/email/email_step.h, a bounded number per pass) and hands their pages to collection
// (queue/folder_monitor.h), which queues them as ordinary HTML jobs, in message order, ahead of the
// attachments that the rest of the pass collects as jobs of their own; job processing prints them all, with
// the spooler limit. The message and its inline pictures wait beside the page, claimed so that no collection
// (of this server or another) takes them as files of their own and no page disposes of them, until the page's
// job ends: printed, they are moved or deleted once; failed, they are set aside with the page; gone (removed,
// replaced, the queue emptied), they stay where they are. Runs on the controller's thread, between jobs or
// inside a collection pass.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engines/email/email_step.h"
#include "platform/file_claim.h"
#include "queue/folder_monitor.h"
#include "settings/settings_ll_entry.h"

class Controller;

class EMailCollection {
  public:
    enum class PageEnd { kPrinted, kFailed, kGone };

    explicit EMailCollection(Controller& controller);
    EMailCollection(const EMailCollection&) = delete;
    EMailCollection& operator=(const EMailCollection&) = delete;

    // The e-mail step of one setting: converts its waiting messages and hands their pages to collection,
    // with the attachments' moves to AttMoveDir. A message waits for its page once collection says it
    // queued it; otherwise it stays where it is, unclaimed.
    EMailStepFiles Collect(SettingsLLEntry& setting);

    // Job processing's word that the job of the queued file `lockedPath` has ended; nothing for a file
    // that is no message's page. Each page's message is disposed of once: the first word counts.
    void PageEnded(const std::string& lockedPath, PageEnd end);

    // The queue was emptied: the messages waiting for pages stay where they are, unclaimed.
    void Forget() {
        taken_.clear();
        waiting_.clear();
    }

    // Messages converted per pass at most (the rest wait for the passes that follow).
    void SetMessagesPerPass(size_t count) { messagesPerPass_ = count; }

    // How many messages wait for their pages.
    size_t Waiting() const { return waiting_.size(); }

  private:
    struct Message {
        std::string collectionFolder;
        std::string messageName;  // M, the name the message came with
        std::string flatFile;     // F
        std::vector<std::string> inlineParts;
        bool allPartsSaved = true;
        std::string messageMoveDir;  // EmlMoveDir and HTMLMoveDir as they were when it was taken in
        std::string imageMoveDir;
        std::vector<FileClaim> claims;  // on F and the inline parts
    };

    void Printed(const Message& message);
    void SetAside(const Message& message);
    void ReportOnce(const std::string& path, const char* text);

    Controller& controller_;
    std::map<std::string, Message> taken_;    // converted, the page not yet queued: by its locked path
    std::map<std::string, Message> waiting_;  // by the locked path of the page
    size_t messagesPerPass_ = EMailStepHooks{}.maxMessages;
    std::set<std::string> reported_;  // paths passed over with an error line already
};
