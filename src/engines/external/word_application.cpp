#include "engines/external/word_application.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <vector>

#include "engines/job/printer_error.h"

namespace {

// A long document may take a while; a hung conversion must not hold the queue forever.
constexpr int kConvertTimeLimitMs = 180000;
// How long a finished instance takes to go away after a conversion it served (see Attach).
constexpr int kInstanceExitWaitMs = 1500;

// What soffice said, on one line, without its warning about the Java helper that a headless
// installation does not have.
std::string OneLine(const std::string& output) {
    std::string text;
    size_t begin = 0;
    while (begin < output.size()) {
        size_t end = output.find('\n', begin);
        if (end == std::string::npos) {
            end = output.size();
        }
        std::string line = output.substr(begin, end - begin);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
            line.pop_back();
        }
        if (!line.empty() && line.find("javaldx") == std::string::npos) {
            text += (text.empty() ? "" : " ") + line;
        }
        begin = end + 1;
    }
    return text;
}

}  // namespace

WordApplication::WordApplication(std::string program) : program_(std::move(program)) {}

WordApplication::~WordApplication() {
    Quit();
}

WordApplication& WordApplication::Shared() {
    // Never destroyed: the kelvane executable quits it explicitly before it exits.
    static WordApplication* const application = new WordApplication();
    return *application;
}

std::string WordApplication::ProfileArgument() const {
    return "-env:UserInstallation=" + QUrl::fromLocalFile(QString::fromStdString(profileFolder_))
                                          .toString(QUrl::FullyEncoded)
                                          .toStdString();
}

bool WordApplication::Running() {
    return instance_ && instance_->Running();
}

bool WordApplication::Attach(const std::string& profileFolder) {
    const std::string absolute =
        QFileInfo(QString::fromStdString(profileFolder)).absoluteFilePath().toStdString();
    if (Running() && absolute == profileFolder_) {
        return true;
    }
    Quit();
    if (ExternalProgram::Find(program_).empty()) {
        return false;
    }
    if (!QDir().mkpath(QString::fromStdString(absolute))) {
        return false;
    }
    profileFolder_ = absolute;
    instance_ = std::make_unique<ExternalProgram>(
        std::vector<std::string>{program_, ProfileArgument(), "--headless", "--norestore", "--nologo",
                                 "--nodefault", "--nolockcheck"});
    if (!instance_->Started()) {
        instance_.reset();
        return false;
    }
    return true;
}

std::string WordApplication::ConvertToPdf(const std::string& document, const std::string& outputFolder) {
    if (!instance_) {
        throw PrinterError("The word processor is not running");
    }
    const ExternalProgram::Result result =
        ExternalProgram::Run({program_, ProfileArgument(), "--headless", "--convert-to", "pdf", "--outdir",
                              outputFolder, document},
                             kConvertTimeLimitMs);
    // LibreOffice ends an instance once it has served a conversion; a fresh one is started now so that
    // the next document finds it ready instead of waiting for a cold start.
    if (instance_->WaitForExit(kInstanceExitWaitMs)) {
        Attach(profileFolder_);
    }
    if (!result.started) {
        throw PrinterError("Unable to start " + program_ + ": " + OneLine(result.output));
    }
    if (result.timedOut) {
        throw PrinterError("The conversion to PDF did not finish within " +
                           std::to_string(kConvertTimeLimitMs / 1000) + " seconds");
    }
    const QFileInfo source(QString::fromStdString(document));
    const std::string pdf = outputFolder + "/" + source.completeBaseName().toStdString() + ".pdf";
    const QFileInfo written(QString::fromStdString(pdf));
    if (result.exitCode != 0 || !written.isFile() || written.size() == 0) {
        const std::string said = OneLine(result.output);
        throw PrinterError("Unable to convert the document to PDF" + (said.empty() ? "" : ": " + said));
    }
    return pdf;
}

void WordApplication::Quit() noexcept {
    if (instance_) {
        instance_->Stop();
        instance_.reset();
    }
}
