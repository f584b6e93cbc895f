// The e-mail step as a producer of jobs. Inside a collection pass it has one message of a setting
// converted (engines/email/email_step.h) and queues the message's page as an ordinary HTML job, ahead of
// the attachments that the rest of the pass collects as jobs of their own; job processing prints them
// all, with the spooler limit. The message and its inline pictures wait beside the page, claimed so that
// no collection (of this server or another) takes them as files of their own and no page disposes of
// them, until the page's job ends: printed, they are moved or deleted once; failed, they are set aside
// with the page; gone (removed, replaced, the queue emptied), they stay where they are.
// Runs on the controller's thread, between jobs or inside a collection pass.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/file_claim.h"
#include "settings/settings_ll_entry.h"

class Controller;

class EMailCollection {
  public:
    enum class PageEnd { kPrinted, kFailed, kGone };

    explicit EMailCollection(Controller& controller);
    EMailCollection(const EMailCollection&) = delete;
    EMailCollection& operator=(const EMailCollection&) = delete;

    // The e-mail step of one setting: converts its first message and queues the page. `pendingMoves`
    // (the pass's moves to AttMoveDir, "source|destination") is emptied first and gets the attachments.
    void Collect(SettingsLLEntry& setting, std::vector<std::string>& pendingMoves);

    // Job processing's word that the job of the queued file `lockedPath` has ended; nothing for a file
    // that is no message's page. Each page's message is disposed of once: the first word counts.
    void PageEnded(const std::string& lockedPath, PageEnd end);

    // The queue was emptied: the messages waiting for pages stay where they are, unclaimed.
    void Forget() { waiting_.clear(); }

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
    std::map<std::string, Message> waiting_;  // by the locked path of the page
    std::set<std::string> reported_;          // paths passed over with an error line already
};
