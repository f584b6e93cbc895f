#include "engines/email/email_step.h"

#include <sys/stat.h>
#include <unistd.h>

#include "core/dyn_string.h"
#include "core/file_utils.h"
#include "engines/job/file_bytes.h"
#include "mail/attachment_names.h"
#include "mail/email_page.h"
#include "mail/mail_message.h"
#include "mail/new_file.h"
#include "platform/file_search.h"
#include "platform/rename_no_replace.h"

namespace {

using E = SettingsLLEntry;

std::string Field(SettingsLLEntry& setting, unsigned id) {
    DynString value;
    setting.GetField(id, value);
    return value.Text();
}

std::string WithSlash(const std::string& folder) {
    return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

bool Present(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void Show(const EMailStepHooks& hooks, const std::string& text) {
    if (hooks.showStatus) {
        hooks.showStatus(text);
    }
}

std::string FlatName(const std::string& messageName) {
    std::string flat = messageName;
    for (char& c : flat) {
        if (c == '.') {
            c = '_';
        }
    }
    return flat;
}

// F, or F_2, F_3, ... so that neither F nor its page F.html exists in the folder.
std::string FreeFlatName(const std::string& folder, const std::string& flat) {
    std::string candidate = flat;
    for (int number = 2; Present(folder + candidate) || Present(folder + candidate + ".html"); ++number) {
        candidate = flat + "_" + std::to_string(number);
    }
    return candidate;
}

}  // namespace

bool CollectEMail(SettingsLLEntry& setting, std::vector<std::string>& pendingMoves, ErrorReporter& errors,
                  const EMailStepHooks& hooks) {
    pendingMoves.clear();
    const bool specific = DynString(Field(setting, E::EmlUseSpecificDir).c_str()).ToInt() == 1;
    const std::string folder = specific ? Field(setting, E::EmlSpecificDir) : Field(setting, E::Path);
    const std::string mask = Field(setting, E::EmlExtn);
    if (folder.empty() || mask.empty()) {
        return false;
    }
    // Only files the search would take are asked about in /proc.
    FileSearchOptions options;
    options.leaveOutWriters = true;
    options.minAgeSeconds = hooks.minimumFileAge;
    const std::vector<std::string> found = FindFiles(folder, mask, options);
    if (found.empty()) {
        return false;
    }
    ConvertEMail(setting, found.front(), pendingMoves, specific, errors, hooks);
    return true;
}

void ConvertEMail(SettingsLLEntry& setting, const std::string& messageName,
                  std::vector<std::string>& pendingMoves, bool fromSpecificFolder, ErrorReporter& errors,
                  const EMailStepHooks& hooks) {
    const std::string path = WithSlash(Field(setting, E::Path));
    std::string message = messageName;

    // 1. Bring the message into the collection folder, under a free name when M is taken there.
    if (fromSpecificFolder) {
        const std::string target = FreeFileName(path, messageName);
        message = target.substr(path.size());
        CopyThenDelete((WithSlash(Field(setting, E::EmlSpecificDir)) + messageName).c_str(), target.c_str());
    }

    // 2. Take it out of the search.
    Show(hooks, "Loading email " + message);
    const std::string flat = FreeFlatName(path, FlatName(message));
    const std::string stem = path + flat;
    struct stat info {};
    if (::lstat((path + message).c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        !RenameNoReplace(path + message, stem)) {
        return;  // found again by the next pass
    }
    const std::time_t received = info.st_mtime;

    // 3. Parse.
    MailMessage mail;
    try {
        mail = ReadMailMessage(ReadWholeFile(stem));
    } catch (const std::exception& e) {
        errors.WriteErrorLine(e.what(), (path + message).c_str());
        return;
    }

    // 4.-10. The page.
    AttachmentNames names(flat + "_",
                          [&path](const std::string& fileName) { return Present(path + fileName); });
    std::vector<std::string> partNames;
    for (size_t i = 0; i < mail.parts.size(); ++i) {
        partNames.push_back(
            names.Take(mail.parts[i].fileName, mail.parts[i].mimeType, static_cast<int>(i) + 1));
    }
    EmailPageOptions options;
    options.printTitle = DynString(Field(setting, E::EMailPrintTitle).c_str()).IsTrue();
    options.settingName = Field(setting, E::Name);
    options.messageName = message;
    options.flatName = flat;
    options.beforePlainText = Field(setting, E::HTMLBeforePlainText);
    options.afterPlainText = Field(setting, E::HTMLAfterPlainText);
    options.formatDate = hooks.formatDate;
    const EmailPage page = BuildEmailPage(mail, partNames, options);
    const std::string pageFile = stem + ".html";
    if (!WriteNewFile(pageFile, page.html, received)) {
        errors.WriteErrorLine("Unable to write the page", pageFile.c_str());
    }

    // 11. The parts.
    bool allSaved = true;
    for (size_t i = 0; i < mail.parts.size(); ++i) {
        const std::string file = stem + "_" + partNames[i];
        Show(hooks, "Saving attachment " + file);
        if (!WriteNewFile(file, mail.parts[i].bytes, received)) {
            errors.WriteErrorLine("Unable to save the attachment", file.c_str());
            allSaved = false;
        }
    }

    // 12. Print.
    if (hooks.queuePages) {
        hooks.queuePages(setting);
    }
    const bool nothingFailed = hooks.processJobs ? hooks.processJobs() : true;

    // 13. Inline pictures.
    const std::string imageMoveDir = Field(setting, E::HTMLMoveDir);
    for (const std::string& name : page.inlineNames) {
        const std::string file = stem + "_" + name;
        if (!imageMoveDir.empty() && Present(file)) {
            CopyThenDelete(file.c_str(), FreeFileName(imageMoveDir, flat + "_" + name).c_str());
        }
        if (Present(file)) {
            ::unlink(file.c_str());
        }
    }

    // 14. The message.
    const std::string messageMoveDir = Field(setting, E::EmlMoveDir);
    if (!allSaved) {
        errors.WriteErrorLine("Message kept: not all of its parts could be saved", stem.c_str());
    } else if (!nothingFailed) {
        // The page, set aside in failed/, is not the message: the original is kept for another try.
        errors.WriteErrorLine("Message kept: a job failed while its page was printed", stem.c_str());
    } else if (messageMoveDir.empty()) {
        ::unlink(stem.c_str());
    } else if (!IsFolder(messageMoveDir)) {
        errors.WriteErrorLine("Directory doesn't exist.", messageMoveDir.c_str());
    } else if (CopyThenDelete(stem.c_str(), FreeFileName(messageMoveDir, message).c_str()) != 0) {
        errors.WriteErrorLine("Failed to move file.", stem.c_str());
    }

    // 15. The other attachments, when the rest of the pass leaves them.
    const std::string attachmentMoveDir = Field(setting, E::AttMoveDir);
    if (!attachmentMoveDir.empty()) {
        for (const std::string& name : partNames) {
            if (page.inlineNames.count(name) == 0) {
                pendingMoves.push_back(stem + "_" + name + "|" + WithSlash(attachmentMoveDir) + flat + "_" +
                                       name);
            }
        }
    }
}
