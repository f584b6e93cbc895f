/*
 * Turns message files into HTML pages with their parts saved beside them. CollectEMail searches a
 * folder by mask and hands each file that is not a link to ConvertEMail, which brings the message
 * into the collection folder if needed, moves it to a free name without dots, parses it, and
 * writes the page and then the parts. The free name must be settled before anything is written,
 * because the page and part names are built from it. A message that gives no conversion does not
 * stop the others.
 */
#include "engines/email/email_step.h"

#include <sys/stat.h>

#include "core/dyn_string.h"
#include "engines/job/file_bytes.h"
#include "mail/attachment_names.h"
#include "mail/email_page.h"
#include "mail/mail_message.h"
#include "mail/new_file.h"
#include "platform/file_placement.h"
#include "platform/file_search.h"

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

// lstat also sees a link whose target is gone, so a name held by such a link counts as taken.
bool Present(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

void Show(const EMailStepHooks& hooks, const std::string& text) {
    if (hooks.showStatus) {
        hooks.showStatus(text);
    }
}

// Keeps no memory of its own: whether a repeated path is reported again is up to the hook, and
// without a hook nothing is reported.
void ReportOnce(const EMailStepHooks& hooks, const std::string& path, const char* message) {
    if (hooks.reportOnce) {
        hooks.reportOnce(path, message);
    }
}

// "a.b.eml" becomes "a_b_eml", which a mask such as *.eml no longer matches. Different names can
// turn out equal ("a.b" and "a_b"), so the caller still has to ask for a free one.
std::string FlatName(const std::string& messageName) {
    std::string flat = messageName;
    for (char& c : flat) {
        if (c == '.') {
            c = '_';
        }
    }
    return flat;
}

// Moves the message `source` (never a link) into `path` under a free name. The name it got in `path`;
// empty when it stays where it was.
std::string BringIn(const std::string& source, const std::string& path, const std::string& messageName,
                    ErrorReporter& errors) {
    struct stat info {};
    if (::lstat(source.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return {};  // gone meanwhile, or swapped for a link: found again, and judged, by the next pass
    }
    const std::string placed = PlaceFile(source, path, messageName);
    if (placed.empty()) {
        errors.WriteErrorLine("Unable to bring the message into the collection folder", source.c_str());
        return {};
    }
    // Relies on PlaceFile answering a path that begins with `path`, closing "/" included.
    return placed.substr(path.size());
}

}  // namespace

EMailCollected CollectEMail(SettingsLLEntry& setting, ErrorReporter& errors, const EMailStepHooks& hooks) {
    EMailCollected collected;
    const bool specific = DynString(Field(setting, E::EmlUseSpecificDir).c_str()).ToInt() == 1;
    const std::string folder = specific ? Field(setting, E::EmlSpecificDir) : Field(setting, E::Path);
    const std::string mask = Field(setting, E::EmlExtn);
    // Without a folder or a mask there is nothing to search, and the empty result is given without
    // an error.
    if (folder.empty() || mask.empty()) {
        return collected;
    }
    // Only files the search would take are asked whether someone writes them.
    std::vector<std::string> passedOver;
    FileSearchOptions options;
    options.leaveOutWriters = true;
    options.minAgeSeconds = hooks.minimumFileAge;
    options.passedOver = &passedOver;
    options.limit = hooks.maxMessages;
    options.cutOff = &collected.more;  // the rest are found by the next pass
    const std::vector<FoundFile> found = FindFileEntries(folder, mask, options);
    for (const std::string& name : passedOver) {
        ReportOnce(hooks, WithSlash(folder) + name, "Not a message file: it is passed over.");
    }
    for (const FoundFile& file : found) {
        if (file.link) {
            ReportOnce(hooks, WithSlash(folder) + file.name, "Symbolic links are not read as messages.");
            continue;
        }
        // `specific` tells ConvertEMail which folder the bare name belongs to, and so whether the
        // message must be brought in first.
        if (std::optional<EMailConversion> conversion =
                ConvertEMail(setting, file.name, specific, errors, hooks)) {
            collected.conversions.push_back(std::move(*conversion));
        }
    }
    return collected;
}

// Answers nullopt when the message could not be taken or parsed. A page or part that cannot be
// written is reported but still gives a conversion, with pageFile left unset or allPartsSaved
// false.
std::optional<EMailConversion> ConvertEMail(SettingsLLEntry& setting, const std::string& messageName,
                                            bool fromSpecificFolder, ErrorReporter& errors,
                                            const EMailStepHooks& hooks) {
    const std::string path = WithSlash(Field(setting, E::Path));
    EMailConversion conversion;
    conversion.messageName = messageName;

    // 1. Bring the message into the collection folder, under a free name when M is taken there.
    if (fromSpecificFolder) {
        conversion.messageName =
            BringIn(WithSlash(Field(setting, E::EmlSpecificDir)) + messageName, path, messageName, errors);
        if (conversion.messageName.empty()) {
            return std::nullopt;
        }
    }
    // A reference into `conversion`, so messageName must not change below: the later steps use it
    // as the name before the move.
    const std::string& message = conversion.messageName;

    // 2. Take it out of the search.
    Show(hooks, "Loading email " + message);
    struct stat info {};
    // Must come before the move, after which this path no longer names the message; the
    // modification time read here is used for the written files too.
    if (::lstat((path + message).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;  // found again by the next pass
    }
    // A free name F with its page F.html free too.
    const std::string stem =
        PlaceFile(path + message, path, FlatName(message), PlaceMode::Move, kFromTwo, ".html");
    if (stem.empty()) {
        return std::nullopt;  // found again by the next pass
    }
    // For "a.eml" placed as "a_eml", the page is "a_eml.html" and the names of the parts start
    // with "a_eml_".
    const std::string flat = stem.substr(path.size());
    conversion.flatFile = stem;
    const std::time_t received = info.st_mtime;

    // 3. Parse.
    MailMessage mail;
    try {
        mail = ReadMailMessage(ReadWholeFile(stem));
    } catch (const std::exception& e) {
        // The message already has its flat name at this point and keeps it; the report gives the
        // name it had before.
        errors.WriteErrorLine(e.what(), (path + message).c_str());
        return std::nullopt;
    }

    // 4.-10. The page.
    AttachmentNames names(flat + "_",
                          [&path](const std::string& fileName) { return Present(path + fileName); });
    // Runs parallel to mail.parts: entry i names part i, and the saving loop depends on that. The
    // numbers handed to Take start at 1.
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
    // Built before any part is saved, from the names alone. Its inlineNames later decide whether a
    // saved part is listed as inline or as an attachment.
    const EmailPage page = BuildEmailPage(mail, partNames, options);
    const std::string pageFile = stem + ".html";
    if (WriteNewFile(pageFile, page.html, received)) {
        conversion.pageFile = pageFile;
    } else {
        // A failed page does not end the conversion; the parts are still saved.
        errors.WriteErrorLine("Unable to write the page", pageFile.c_str());
    }

    // 11. The parts.
    for (size_t i = 0; i < mail.parts.size(); ++i) {
        // With the stem ending in "a_eml" and the part name "x.pdf", the file ends in
        // "a_eml_x.pdf".
        const std::string file = stem + "_" + partNames[i];
        Show(hooks, "Saving attachment " + file);
        if (!WriteNewFile(file, mail.parts[i].bytes, received)) {
            errors.WriteErrorLine("Unable to save the attachment", file.c_str());
            // A part that failed appears in neither list, so this flag is how the caller learns of
            // the gap; the remaining parts are still tried.
            conversion.allPartsSaved = false;
            continue;
        }
        (page.inlineNames.count(partNames[i]) != 0 ? conversion.inlineParts : conversion.attachments)
            .push_back(file);
    }
    return conversion;
}
