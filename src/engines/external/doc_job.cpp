#include "engines/external/doc_job.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engines/external/pdf_job.h"
#include "engines/job/engine_frame.h"
#include "engines/job/printer_error.h"

namespace {

// A scratch folder that is removed with everything in it when the job ends.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern = QDir::tempPath().toStdString() + "/kelvane-doc-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            throw PrinterError(std::string("Unable to create a temporary folder: ") + std::strerror(errno));
        }
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

// The locked file under a name that ends in ".doc", which is how LibreOffice picks its import filter when
// the content alone does not tell: a hard link where the file system allows it, else a copy.
std::string AsDocFile(const std::string& lockedPath, const std::string& folder) {
    const std::string document = folder + "/document.doc";
    if (::link(lockedPath.c_str(), document.c_str()) != 0 &&
        !QFile::copy(QString::fromStdString(lockedPath), QString::fromStdString(document))) {
        throw PrinterError("Unable to read the file");
    }
    return document;
}

}  // namespace

JobResult PrintDOC(EngineContext& context, WordApplication& word, const std::string& printerSetting,
                   const std::string& lockedPath, const std::string& displayPath) {
    return RunEngine(
        context, lockedPath,
        [&] {
            if (!word.Attach(context.programFolder + "office-profile")) {
                context.errors.WriteErrorLine("Unable to find Word application.", lockedPath.c_str());
                return JobResult::Failed("Unable to find Word application.", false);
            }
            ScratchFolder scratch;
            const std::string document = AsDocFile(lockedPath, scratch.Path());
            const std::string pdf = word.ConvertToPdf(document, scratch.Path());
            return PrintedAs(PrintPdfFile(context, printerSetting, pdf, kTitlePrefix + displayPath));
        },
        {.missingFileIsSilent = false});
}
