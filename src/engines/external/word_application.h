// The word processor that DOC files are printed through: one headless LibreOffice instance with a profile
// folder of its own, started at the first DOC job and kept for the next ones, which reach it by converting
// with the same profile. Quit() ends it at shutdown.
#pragma once

#include <memory>
#include <string>

#include "platform/external_program.h"

class WordApplication {
  public:
    // `program` is the soffice executable, found on PATH when it has no "/".
    explicit WordApplication(std::string program = "soffice");
    // Quits.
    ~WordApplication();
    WordApplication(const WordApplication&) = delete;
    WordApplication& operator=(const WordApplication&) = delete;

    // The instance the DOC jobs of job processing use; it lives until the process ends.
    static WordApplication& Shared();

    // Makes sure an instance with the profile in `profileFolder` runs: attaches to the one started before
    // when it still runs with that profile, else starts a new one. False when the program is not installed
    // or cannot be started.
    bool Attach(const std::string& profileFolder);
    bool Running();

    // Converts `document` into a PDF file in `outputFolder` through the instance and returns its path.
    // Attach() first. Throws PrinterError when soffice fails or writes no PDF.
    std::string ConvertToPdf(const std::string& document, const std::string& outputFolder);

    // Ends the instance, if one runs. Never throws.
    void Quit() noexcept;

  private:
    std::string ProfileArgument() const;

    std::string program_;
    std::string profileFolder_;
    std::unique_ptr<ExternalProgram> instance_;
};
