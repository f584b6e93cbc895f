#include "queue/dry_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>

#include "core/dyn_string.h"
#include "core/error_reporter.h"
#include "engines/job/engine_table.h"
#include "engines/job/printer.h"
#include "platform/file_mask.h"
#include "platform/printers.h"
#include "platform/rename_no_replace.h"
#include "queue/locked_name.h"
#include "settings/file_types.h"

namespace {

constexpr unsigned kLastFieldId = 255;

// The error lines of the dry run, kept to be shown instead of going to the error file.
class KeptLines : public ErrorReporter {
  public:
    explicit KeptLines(std::vector<std::string>& lines) : lines_(lines) {}
    void WriteErrorLine(const char* message, const char* detail) override {
        lines_.push_back(std::string(message ? message : "") + " (" + (detail ? detail : "") + ")");
    }

  private:
    std::vector<std::string>& lines_;
};

// The first type, in the order collection walks them, that the setting collects and whose mask takes the
// name; nullptr when none does.
const FileType* TypeOf(SettingsLLEntry& setting, const std::string& fileName) {
    for (const FileType& type : AllFileTypes()) {
        if (std::string(setting.GetField(type.printer)) == "NONE") {
            continue;
        }
        const std::string mask = type.fixedMask ? type.fixedMask : setting.GetField(type.mask);
        if (MaskMatches(mask, fileName)) {
            return &type;
        }
    }
    return nullptr;
}

void CopyFields(SettingsLLEntry& from, SettingsLLEntry& to) {
    for (unsigned id = 0; id <= kLastFieldId; ++id) {
        const std::string value = from.GetField(id);
        if (!value.empty()) {
            to.SetField(id, value.c_str());
        }
    }
}

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Puts the finished PDF at `outputPdf`: copied whole under a hidden name beside it, then given its name
// without replacing anything. False with a line in `lines` otherwise.
bool PlaceOutput(const std::string& pdf, const std::string& outputPdf, std::vector<std::string>& lines) {
    std::string hidden = FolderOf(outputPdf) + "/.kelvane-preview-XXXXXX";
    const int fd = ::mkstemp(hidden.data());
    if (fd < 0) {
        lines.push_back("Unable to write into the folder of " + outputPdf + ": " + std::strerror(errno));
        return false;
    }
    ::close(fd);
    QFile::remove(QString::fromStdString(hidden));
    if (!QFile::copy(QString::fromStdString(pdf), QString::fromStdString(hidden))) {
        QFile::remove(QString::fromStdString(hidden));
        lines.push_back("Unable to write " + outputPdf);
        return false;
    }
    if (!RenameNoReplace(hidden, outputPdf)) {
        const int error = errno;
        ::unlink(hidden.c_str());
        lines.push_back("Unable to write " + outputPdf + ": " + std::strerror(error));
        return false;
    }
    return true;
}

}  // namespace

DryRun PrintDryRun(SettingsLLEntry& setting, const std::string& file, const std::string& outputPdf) {
    DryRun run;
    struct stat info {};
    if (::stat(outputPdf.c_str(), &info) == 0) {
        run.lines.push_back("The file exists and is not written over (" + outputPdf + ")");
        return run;
    }
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        run.lines.push_back(std::string("Unable to read the file: ") +
                            (S_ISDIR(info.st_mode) ? "it is a folder" : std::strerror(errno)) + " (" + file +
                            ")");
        return run;
    }
    const std::string fileName = FileNameOf(file);
    const FileType* type = TypeOf(setting, fileName);
    if (type == nullptr || FindEngine(*type) == nullptr) {
        run.lines.push_back(
            std::string(type ? "The setting has no print engine for the file type " + std::string(type->name)
                             : "None of the setting's file masks takes the file") +
            " (" + file + ")");
        return run;
    }
    run.type = type->name;

    QTemporaryDir scratch(QDir::tempPath() + "/kelvane-preview-XXXXXX");  // made with mode 0700
    if (!scratch.isValid()) {
        run.lines.push_back("Unable to make a temporary folder: " + scratch.errorString().toStdString());
        return run;
    }
    const std::string folder = scratch.path().toStdString();
    // Named as collection would lock it, so that the engine sees what it sees in the queue; shown with the
    // collection folder's display path, as the server's title and footer show it.
    const std::string copy = LockedName::ForFile(folder, fileName, type->name).Path();
    const std::string displayPath =
        LockedName::ForFile(setting.GetField(SettingsLLEntry::Path), fileName, type->name).DisplayPath();
    if (!QFile::copy(QString::fromStdString(file), QString::fromStdString(copy))) {
        run.lines.push_back("Unable to copy the file (" + file + ")");
        return run;
    }

    SettingsLLEntry onBuiltin;
    CopyFields(setting, onBuiltin);
    onBuiltin.SetField(type->printer, kBuiltinPdfPrinter);
    onBuiltin.SetField(SettingsLLEntry::HTMLLeaveImages, "1");  // the page's pictures are not the run's

    KeptLines lines(run.lines);
    bool busy = false;
    Printer printer;  // the server's printer object and its settings stay as they are
    EngineContext context{lines, {}, busy};
    context.programFolder = folder + "/";
    context.printer = &printer;
    context.FilenameFooterOn = type->filenameFooter != FileType::kNone &&
                               DynString(onBuiltin.GetField(type->filenameFooter)).IsTrue();
    const JobResult result = PrintQueuedFile(context, *type, onBuiltin, copy, displayPath);
    if (!result.IsPrinted()) {
        if (run.lines.empty()) {
            run.lines.push_back(result.message.empty() ? "The file could not be printed" : result.message);
        }
        return run;
    }
    // The built-in printer wrote its one file into the private program folder's printed/.
    const QStringList printed =
        QDir(QString::fromStdString(folder + "/printed")).entryList({"*.pdf"}, QDir::Files | QDir::Hidden);
    if (printed.size() != 1) {
        run.lines.push_back("The print left " + std::to_string(printed.size()) + " PDF files instead of one");
        return run;
    }
    const std::string pdf = folder + "/printed/" + printed.front().toStdString();
    if (!PlaceOutput(pdf, outputPdf, run.lines)) {
        return run;
    }
    run.printed = true;
    run.pages = result.pages;
    return run;
}
