// Prints that are empty or cut are failures, on a real server with the built-in PDF printer: a PDF file of
// no bytes or cut short, and a text whose PDF cannot be written whole because printed/ has no room (the
// full disk stood in for by a file-size limit), are each set aside with an error line, and nothing reaches
// printed/. A text that fits is delivered with every page it began.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/time.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>

#include "queue/controller.h"
#include "queue/job_processor.h"
#include "settings/setting_fields.h"
#include "support/pdf_probe.h"
#include "support/server_start.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteOld(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
    struct timeval times[2];
    ::gettimeofday(&times[0], nullptr);
    times[0].tv_sec -= 60;
    times[1] = times[0];
    ::utimes(path.c_str(), times);
}

std::string ThreePagePdf() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    for (int page = 1; page <= 3; ++page) {
        if (page > 1) {
            writer.newPage();
        }
        painter.drawText(100, 100, QString("Page %1").arg(page));
    }
    painter.end();
    return bytes.toStdString();
}

// A limit on the size of every file this process writes, for the length of one test: writes beyond it
// fail with EFBIG as they would on a full disk.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

class UnfinishedOutputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        program_ = root_.path().toStdString() + "/program/";
        in_ = root_.path().toStdString() + "/in/";
        fs::create_directories(program_);
        fs::create_directories(in_);
        auto* setting = new SettingsLLEntry();
        ApplyNewSettingDefaults(*setting, "Courier New");
        setting->SetField(SettingsLLEntry::Name, "Edges");
        setting->SetField(SettingsLLEntry::Path, in_.c_str());
        for (unsigned printer : {SettingsLLEntry::TxtPrinter, SettingsLLEntry::PDFPrinter}) {
            setting->SetField(printer, "KelvanePDF");
        }
        StartServer(program_, setting, controller_, processor_, [](const std::string&) {});
        fs::create_directories(program_ + "printed");
    }

    std::vector<std::string> Printed() const {
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(program_ + "printed")) {
            files.push_back(entry.path().filename().string());
        }
        return files;
    }

    void Collect() {
        // The folder's events reach the controller first, as the server's event loop hands them on: with
        // every folder watched, a tick alone collects only what a change was seen for.
        QCoreApplication::processEvents();
        CollectEverything(*controller_);
        controller_->tmrProcessJobsTimer();
    }

    QTemporaryDir root_;
    std::string program_, in_;
    std::unique_ptr<Controller> controller_;
    std::unique_ptr<JobProcessor> processor_;
};

}  // namespace

TEST_F(UnfinishedOutputTest, EmptyAndCutPdfFilesAreSetAsideNotPrinted) {
    const std::string whole = ThreePagePdf();
    struct Case {
        const char* name;
        std::string content;
        const char* error;
    } cases[] = {
        {"empty.pdf", "", "The PDF file is empty ("},
        // Cut where a full disk or an interrupted copy leaves it: no cross-reference table, no trailer.
        {"cut.pdf", whole.substr(0, whole.size() / 3), "The PDF file is damaged or cut off: "},
        {"text.pdf", "Not a PDF file at all.\n", "The PDF file is damaged or cut off: "},
    };
    for (const Case& c : cases) {
        WriteOld(in_ + c.name, c.content);
    }
    Collect();
    EXPECT_TRUE(Printed().empty());
    const std::string errors = ReadText(program_ + "kelvane_errors.err");
    for (const Case& c : cases) {
        EXPECT_NE(errors.find(c.error), std::string::npos) << c.name << "\n" << errors;
        EXPECT_NE(
            errors.find("The file could not be printed and was set aside. (" + in_ + "failed/" + c.name),
            std::string::npos)
            << c.name << "\n"
            << errors;
        EXPECT_EQ(ReadText(in_ + "failed/" + c.name), c.content) << c.name;
    }

    // The same file whole prints, all three pages.
    WriteOld(in_ + "whole.pdf", whole);
    Collect();
    ASSERT_EQ(Printed().size(), 1u);
    EXPECT_EQ(ReadPdfInfo(program_ + "printed/" + Printed()[0]).pages, 3);
}

TEST_F(UnfinishedOutputTest, ATextWhosePdfCannotBeWrittenWholeIsSetAside) {
    std::string text;
    for (int line = 1; line <= 400; ++line) {
        text += "Line " + std::to_string(line) + " of a text long enough for several pages.\n";
    }
    WriteOld(in_ + "long.txt", text);
    {
        FileSizeLimit full(4096);  // printed/ has room for 4 kB of any file
        Collect();
    }
    EXPECT_TRUE(Printed().empty());
    const std::string errors = ReadText(program_ + "kelvane_errors.err");
    EXPECT_NE(errors.find("The PDF file is damaged or cut off: "), std::string::npos) << errors;
    EXPECT_NE(errors.find("The file could not be printed and was set aside. (" + in_ + "failed/long.txt)"),
              std::string::npos)
        << errors;
    EXPECT_EQ(ReadText(in_ + "failed/long.txt"), text);

    // With room, the same text prints whole: every page the layout began is in the file.
    fs::rename(in_ + "failed/long.txt", in_ + "again.txt");
    WriteOld(in_ + "again.txt", text);
    Collect();
    ASSERT_EQ(Printed().size(), 1u) << ReadText(program_ + "kelvane_errors.err");
    EXPECT_GT(ReadPdfInfo(program_ + "printed/" + Printed()[0]).pages, 1);
}
