/*
 * Turns a finished job into one line of text and sends it either to the journal with structured
 * fields or to standard error. TraceJob has JobTraceLine build the text, picks a priority from the
 * outcome and passes both to Write, which chooses the channel afresh for each line. A second line
 * can follow when a printed job ended on the built-in printer. FileOwner stands apart from that
 * path: it looks at the file on disk, so it needs a path where the file still is.
 */
#include "queue/job_trace.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/printable_text.h"
#include "platform/printers.h"
#include "queue/error_file.h"
#include "queue/locked_name.h"

#ifdef KELVANE_HAVE_SYSTEMD
#include <systemd/sd-journal.h>
#endif

namespace {

// A value as it stands when it is one plain word, else in double quotes with \" and \\ escaped.
// Control characters as \xNN, after the quotes and backslashes were escaped, so that each reads back one way.
std::string Quoted(std::string_view value) {
    // An empty value is quoted too and shows as "", so a key is never followed by nothing. An
    // equals sign forces quotes because a bare one would look like the start of another field.
    if (!value.empty() && value.find_first_of(" \"=\\") == std::string::npos &&
        EscapeControlCharacters(value) == value) {
        return std::string(value);
    }
    std::string quoted;
    for (char c : value) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    // Escaping control characters last keeps their backslash single: a real tab comes out as \x09,
    // while the four typed characters \x09 come out as \\x09.
    return "\"" + EscapeControlCharacters(quoted) + "\"";
}

// The comparison is exact, so "Default" with a capital counts as the name of a printer.
bool NamesNoPrinter(const std::string& printerSetting) {
    return printerSetting.empty() || printerSetting == "default";
}

// True when standard error is the journal's stream (systemd sets JOURNAL_STREAM to its device and inode):
// then the journal gets the lines directly, with their fields, and not twice.
bool StandardErrorIsJournal() {
    const char* stream = std::getenv("JOURNAL_STREAM");
    struct stat info {};
    if (stream == nullptr || ::fstat(STDERR_FILENO, &info) != 0) {
        return false;
    }
    // JOURNAL_STREAM holds "device:inode" in decimal, for example "8:12345". The variable is
    // inherited even when standard error was redirected afterwards, so its presence alone proves
    // nothing and the numbers have to match.
    const std::string expected =
        std::to_string(static_cast<unsigned long long>(info.st_dev)) + ":" + std::to_string(info.st_ino);
    return expected == stream;
}

#ifdef KELVANE_HAVE_SYSTEMD
// One journal entry with the line as its message; false when the journal did not take it.
bool ToJournal(const std::string& line, int priority, const JobRecord& record, const std::string& owner) {
    // The array must live until the send below, because the parts only point into these strings.
    // KELVANE_PAGES carries the raw number, so a page count that the text line calls "unknown" is
    // negative here.
    const std::string fields[] = {
        "MESSAGE=" + line,
        "PRIORITY=" + std::to_string(priority),
        "SYSLOG_IDENTIFIER=kelvane",
        "KELVANE_FILE=" + JoinPath(record.folder, record.file),
        "KELVANE_SETTING=" + record.setting,
        "KELVANE_TYPE=" + record.type,
        "KELVANE_PRINTER=" + record.printer,
        "KELVANE_CUPS_JOB=" + std::to_string(record.cupsJob),
        "KELVANE_PAGES=" + std::to_string(record.pages),
        "KELVANE_OWNER=" + owner,
        "KELVANE_OUTCOME=" + record.outcome,
        "KELVANE_REASON=" + record.reason,
    };
    std::vector<iovec> parts;
    for (const std::string& field : fields) {
        parts.push_back({const_cast<char*>(field.data()), field.size()});
    }
    return sd_journal_sendv(parts.data(), static_cast<int>(parts.size())) == 0;
}
#endif

void Write(const std::string& line, int priority, const JobRecord& record, const std::string& owner) {
#ifdef KELVANE_HAVE_SYSTEMD
    // An entry the journal refuses falls through to standard error, so the line is not lost.
    if (StandardErrorIsJournal() && ToJournal(line, priority, record, owner)) {
        return;
    }
#else
    (void)priority;
    (void)record;
    (void)owner;
    (void)StandardErrorIsJournal;
#endif
    ErrorFile::ToStandardError(line);
}

}  // namespace

std::string FileOwner(const std::string& path) {
    struct stat info {};
    // stat follows symbolic links, so for a link this is the owner of the file it points to.
    if (::stat(path.c_str(), &info) != 0) {
        return {};
    }
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user id has no entry and then leaves `found` null, hence
    // both tests. The name lies inside `buffer` and is copied into the returned string before the
    // buffer goes away. An entry too large for the buffer yields an empty name.
    if (::getpwuid_r(info.st_uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        return found->pw_name;
    }
    return {};
}

std::string JobTraceLine(const JobRecord& record, const std::string& owner) {
    std::string line = "job " + record.outcome + ": file=" + Quoted(JoinPath(record.folder, record.file)) +
                       " setting=" + Quoted(record.setting) + " type=" + Quoted(record.type) +
                       " printer=" + Quoted(record.printer) + " cups-job=" + std::to_string(record.cupsJob) +
                       " pages=" + (record.pages >= 0 ? std::to_string(record.pages) : "unknown") +
                       " owner=" + Quoted(owner.empty() ? "unknown" : owner);
    if (!record.reason.empty()) {
        line += " reason=" + Quoted(record.reason);
    }
    return line;
}

void TraceJob(const JobRecord& record, const std::string& owner, const std::string& printerSetting) {
    // Journal priorities: 3 error, 5 notice, 6 informational.
    const int priority = record.outcome == "failed" ? 3 : record.outcome == "printed" ? 6 : 5;
    Write(JobTraceLine(record, owner), priority, record, owner);
    // Only a printed job gets the second line, and not when the setting chose the built-in printer
    // itself. With the setting's printer "Office", the line says that Office is not installed and
    // there is no default printer.
    if (record.outcome == "printed" && record.printer == kBuiltinPdfPrinter &&
        printerSetting != kBuiltinPdfPrinter) {
        const std::string why = NamesNoPrinter(printerSetting)
                                    ? "the setting names no printer and there is no default printer"
                                    : "the printer " + Quoted(printerSetting) +
                                          " is not installed and there is no default printer";
        Write("job went to the built-in printer " + std::string(kBuiltinPdfPrinter) + ": " + why + ": file=" +
                  Quoted(JoinPath(record.folder, record.file)) + " setting=" + Quoted(record.setting),
              5, record, owner);
    }
}
