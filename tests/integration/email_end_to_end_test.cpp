// An e-mail dropped into a collection folder goes the whole road on the built-in PDF printer: the e-mail
// step writes its page and parts and queues the page ahead of the attachments, job processing prints them
// all, and the message and its picture follow their page: moved once it printed, kept while it waits, set
// aside with it when it failed. Links and special files named like messages are passed over.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <cups/cups.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engines/html/html_registration.h"
#include "queue/controller.h"
#include "queue/job_processor.h"
#include "settings/setting_fields.h"
#include "settings/settings_file.h"
#include "support/pdf_probe.h"
#include "support/server_start.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void SetOld(const std::string& path) {
    struct timeval times[2];
    ::gettimeofday(&times[0], nullptr);
    times[0].tv_sec -= 60;
    times[1] = times[0];
    ::utimes(path.c_str(), times);
}

std::string Base64Lines(const QByteArray& bytes) {
    const QByteArray encoded = bytes.toBase64();
    std::string lines;
    for (qsizetype at = 0; at < encoded.size(); at += 76) {
        lines += encoded.mid(at, 76).toStdString() + "\r\n";
    }
    return lines;
}

QByteArray OnePagePdf() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    painter.drawText(100, 100, "Attached report");
    painter.end();
    return bytes;
}

// A message as a mail program writes one: an HTML body showing a picture by cid:, the picture, a PDF and
// a PNG attachment.
std::string Message() {
    return "From: Ann Example <ann@example.org>\r\n"
           "To: Print Room <print@example.org>\r\n"
           "Subject: Quarterly figures\r\n"
           "Date: Tue, 10 May 2005 11:26:39 -0600\r\n"
           "MIME-Version: 1.0\r\n"
           "Content-Type: multipart/mixed; boundary=\"outer\"\r\n"
           "\r\n"
           "--outer\r\n"
           "Content-Type: multipart/related; boundary=\"related\"\r\n"
           "\r\n"
           "--related\r\n"
           "Content-Type: text/html; charset=iso-8859-1\r\n"
           "Content-Transfer-Encoding: quoted-printable\r\n"
           "\r\n"
           "<html><body><p>Caf=E9 figures below.</p><img src=3D\"cid:chart@example.org\"></body></html>\r\n"
           "--related\r\n"
           "Content-Type: image/png; name=\"picture.png\"\r\n"
           "Content-Transfer-Encoding: base64\r\n"
           "Content-ID: <chart@example.org>\r\n"
           "Content-Disposition: inline; filename=\"picture.png\"\r\n"
           "\r\n" +
           Base64Lines(PlainPng(QColor(20, 160, 40), 120, 80)) +
           "--related--\r\n"
           "--outer\r\n"
           "Content-Type: application/pdf; name=\"report.pdf\"\r\n"
           "Content-Transfer-Encoding: base64\r\n"
           "Content-Disposition: attachment; filename=\"report.pdf\"\r\n"
           "\r\n" +
           Base64Lines(OnePagePdf()) +
           "--outer\r\n"
           "Content-Type: image/png\r\n"
           "Content-Transfer-Encoding: base64\r\n"
           "Content-Disposition: attachment; filename=\"../../chart.png\"\r\n"
           "\r\n" +
           Base64Lines(PlainPng(QColor(30, 30, 200), 60, 40)) + "--outer--\r\n";
}

class EMailEndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterHtmlEngine();  // as the server's main() does: the pages the messages become are HTML
        program_ = root_.path().toStdString() + "/program/";
        in_ = root_.path().toStdString() + "/in";
        mail_ = root_.path().toStdString() + "/mail";
        images_ = root_.path().toStdString() + "/images";
        for (const std::string& folder : {program_, in_, mail_, images_}) {
            fs::create_directories(folder);
        }
    }

    void TearDown() override {
        if (!cupsServer_.isEmpty()) {
            qputenv("CUPS_SERVER", cupsServer_);
        } else {
            qunsetenv("CUPS_SERVER");
        }
        cupsSetServer(nullptr);  // read from the environment again
    }

    // Starts the server with the setting "Mail" on in_, changed by `changes`.
    void Start(const std::vector<std::pair<unsigned, std::string>>& changes = {}) {
        auto* setting = new SettingsLLEntry();
        ApplyNewSettingDefaults(*setting, "Courier New");
        for (unsigned printer :
             {SettingsLLEntry::TifPrinter, SettingsLLEntry::RtfPrinter, SettingsLLEntry::TxtPrinter,
              SettingsLLEntry::BmpPrinter, SettingsLLEntry::JpgPrinter, SettingsLLEntry::GifPrinter,
              SettingsLLEntry::WmfPrinter, SettingsLLEntry::DOCPrinter}) {
            setting->SetField(printer, "NONE");
        }
        std::vector<std::pair<unsigned, std::string>> fields = {
            {SettingsLLEntry::Name, "Mail"},
            {SettingsLLEntry::Path, in_},
            {SettingsLLEntry::EMail, "1"},
            {SettingsLLEntry::EmlMoveDir, mail_},
            {SettingsLLEntry::HTMLMoveDir, images_},
            {SettingsLLEntry::HTMLPrinter, "KelvanePDF"},
            {SettingsLLEntry::PngPrinter, "KelvanePDF"},
            {SettingsLLEntry::PDFPrinter, "KelvanePDF"},
            {SettingsLLEntry::HTMLPageText, "FPage:"},
        };
        fields.insert(fields.end(), changes.begin(), changes.end());
        for (const auto& [id, value] : fields) {
            setting->SetField(id, value.c_str());
        }
        StartServer(program_, setting, controller_, processor_,
                    [this](const std::string& text) { statuses_.push_back(text); });
    }

    std::vector<std::string> Printed() const {
        std::vector<std::string> files;
        if (fs::exists(program_ + "printed")) {
            for (const auto& entry : fs::directory_iterator(program_ + "printed")) {
                files.push_back(entry.path().filename().string());
            }
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    static std::vector<std::string> Names(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string Errors() const { return ReadText(program_ + "kelvane_errors.err"); }

    void Drop(const std::string& path, const std::string& message) {
        std::ofstream(path, std::ios::binary) << message;
        SetOld(path);
    }

    QTemporaryDir root_;
    std::string program_, in_, mail_, images_;
    std::unique_ptr<Controller> controller_;
    std::unique_ptr<JobProcessor> processor_;
    std::vector<std::string> statuses_;
    QByteArray cupsServer_ = qgetenv("CUPS_SERVER");
};

}  // namespace

TEST_F(EMailEndToEndTest, AMessageIsPrintedWithItsPictureAndItsAttachmentsAsJobsOfTheirOwn) {
    Start();
    // Made once: the PDF inside carries its creation time.
    const std::string message = Message();
    Drop(in_ + "/msg.eml", message);

    CollectEverything(*controller_);
    // The page is queued first, then the two attachments; the message and its picture wait beside it.
    ASSERT_EQ(controller_->Queue().Count(), 3);
    EXPECT_EQ(controller_->Queue().Row(0).type, "HTML");
    EXPECT_TRUE(Printed().empty());
    EXPECT_TRUE(fs::exists(in_ + "/msg_eml"));
    EXPECT_TRUE(fs::exists(in_ + "/msg_eml_picture.png"));
    controller_->tmrProcessJobsTimer();
    EXPECT_EQ(controller_->Queue().Count(), 0);
    const std::vector<std::string> printed = Printed();
    ASSERT_EQ(printed.size(), 3u);
    const auto pageFile = std::find_if(printed.begin(), printed.end(), [](const std::string& name) {
        return name.find("msg_eml.HTML") != std::string::npos;
    });
    ASSERT_NE(pageFile, printed.end());
    const std::string page = program_ + "printed/" + *pageFile;

    // The page shows the picture that the message carried, and its header block.
    const QImage picture = ExtractFirstImage(page, root_.path().toStdString() + "/");
    EXPECT_EQ(picture.size(), QSize(120, 80));
    EXPECT_TRUE(Near(picture.pixelColor(5, 5), QColor(20, 160, 40), 2));
    QProcess text;
    text.start("pdftotext", {QString::fromStdString(page), "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString words = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* expected : {"From: Ann Example (ann@example.org)", "Subject: Quarterly figures",
                                 "Attachments: report.pdf, chart.png", "Café figures below.", "Page: 1"}) {
        EXPECT_TRUE(words.contains(QString::fromUtf8(expected))) << expected << "\n" << words.toStdString();
    }
    EXPECT_FALSE(words.contains("picture.png"));

    // The message went to EmlMoveDir under its own name, the picture to HTMLMoveDir; the page and the
    // attachments were printed and deleted, so nothing is left behind.
    EXPECT_TRUE(fs::exists(mail_ + "/msg.eml"));
    EXPECT_EQ(ReadText(mail_ + "/msg.eml"), message);
    EXPECT_EQ(Names(images_), (std::vector<std::string>{"msg_eml.HTML", "msg_eml_picture.png"}));
    EXPECT_TRUE(fs::is_empty(in_)) << fs::directory_iterator(in_)->path();
    EXPECT_FALSE(fs::exists(root_.path().toStdString() + "/chart.png"));
    EXPECT_EQ(Errors(), "");
    EXPECT_NE(std::find(statuses_.begin(), statuses_.end(), "Loading email msg.eml"), statuses_.end());
    EXPECT_NE(
        std::find(statuses_.begin(), statuses_.end(), "Saving attachment " + in_ + "/msg_eml_report.pdf"),
        statuses_.end());
}

// A message written by another mail program (see tests/mail/messages/README.md): its HTML body shows a
// 42x32 PNG by cid: inside multipart/related, inside multipart/mixed.
TEST_F(EMailEndToEndTest, ARealMessageShowsItsInlinePictureOnThePrintedPage) {
    Start();
    const std::string message =
        ReadText(std::string(KELVANE_SOURCE_DIR) + "/tests/mail/messages/cid_inline_image.eml");
    ASSERT_FALSE(message.empty());
    Drop(in_ + "/real.eml", message);

    CollectEverything(*controller_);
    controller_->tmrProcessJobsTimer();
    EXPECT_EQ(controller_->Queue().Count(), 0);
    const std::vector<std::string> printed = Printed();
    const auto pageFile = std::find_if(printed.begin(), printed.end(), [](const std::string& name) {
        return name.find("real_eml.HTML") != std::string::npos;
    });
    ASSERT_NE(pageFile, printed.end()) << Errors();
    const QImage picture =
        ExtractFirstImage(program_ + "printed/" + *pageFile, root_.path().toStdString() + "/");
    EXPECT_EQ(picture.size(), QSize(42, 32));

    QProcess text;
    text.start("pdftotext", {QString::fromStdString(program_ + "printed/" + *pageFile), "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString words = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(words.contains("Subject: test")) << words.toStdString();
    EXPECT_EQ(ReadText(mail_ + "/real.eml"), message);
    EXPECT_EQ(Errors(), "");
}

TEST_F(EMailEndToEndTest, TheInlinePictureIsDisposedOfOnceWhateverHTMLLeaveImagesSays) {
    for (const char* leave : {"0", "1"}) {
        SCOPED_TRACE(leave);
        fs::remove_all(images_);
        fs::create_directories(images_);
        Start({{SettingsLLEntry::HTMLLeaveImages, leave}});
        Drop(in_ + "/msg.eml", Message());
        CollectEverything(*controller_);
        controller_->tmrProcessJobsTimer();
        EXPECT_EQ(Names(images_), (std::vector<std::string>{"msg_eml.HTML", "msg_eml_picture.png"}));
        EXPECT_TRUE(fs::is_empty(in_)) << fs::directory_iterator(in_)->path();
        EXPECT_EQ(Errors(), "");
        fs::remove_all(mail_);
        fs::create_directories(mail_);
    }
}

TEST_F(EMailEndToEndTest, APictureThatCannotBeMovedIsSetAsideAndSaid) {
    Start();
    fs::remove_all(images_);
    std::ofstream(images_) << "in the way";  // HTMLMoveDir is a file: neither page nor picture can go there
    Drop(in_ + "/msg.eml", Message());
    CollectEverything(*controller_);
    controller_->tmrProcessJobsTimer();
    // The page printed: the message goes on as printed; the page and its picture are kept in failed/.
    EXPECT_EQ(Names(mail_), std::vector<std::string>{"msg.eml"});
    EXPECT_EQ(Names(in_ + "/failed"), (std::vector<std::string>{"msg_eml.html", "msg_eml_picture.png"}));
    EXPECT_NE(Errors().find("The picture could not be moved; it was set aside. (" + in_ +
                            "/failed/msg_eml_picture.png)"),
              std::string::npos)
        << Errors();
}

TEST_F(EMailEndToEndTest, AMessageWaitsWithItsPageAndNoneOfItsFilesIsTakenMeanwhile) {
    // A CUPS printer whose scheduler cannot be reached: the page waits in the queue.
    qputenv("CUPS_SERVER", QByteArray::fromStdString(root_.path().toStdString() + "/no-scheduler"));
    cupsSetServer(nullptr);
    Start({{SettingsLLEntry::HTMLPrinter, "Office"}});
    Drop(in_ + "/msg.eml", Message());
    for (int pass = 0; pass < 2; ++pass) {
        CollectEverything(*controller_);
        controller_->tmrProcessJobsTimer();
    }
    ASSERT_EQ(controller_->Queue().Count(), 1);
    EXPECT_EQ(controller_->Queue().Row(0).type, "HTML");
    EXPECT_EQ(Printed().size(), 2u);  // the attachments
    EXPECT_TRUE(fs::exists(in_ + "/msg_eml"));
    EXPECT_TRUE(fs::exists(in_ + "/msg_eml_picture.png"));
    EXPECT_TRUE(fs::is_empty(mail_));
    EXPECT_TRUE(fs::is_empty(images_));
    EXPECT_EQ(controller_->EMail().Waiting(), 1u);
}

TEST_F(EMailEndToEndTest, AMessageWhosePageFailedIsSetAsideWithIt) {
    Start();
    std::ofstream(program_ + "printed") << "in the way";  // the built-in printer cannot make its folder
    Drop(in_ + "/a.eml", "From: a@example.org\r\nSubject: first\r\n\r\nBody A\r\n");
    CollectEverything(*controller_);
    controller_->tmrProcessJobsTimer();
    EXPECT_TRUE(fs::is_empty(mail_));
    EXPECT_EQ(Names(in_), std::vector<std::string>{"failed"});
    EXPECT_EQ(Names(in_ + "/failed"), (std::vector<std::string>{"a.eml", "a_eml.html"}));
    EXPECT_NE(Errors().find("The message was set aside with its page. (" + in_ + "/failed/a.eml)"),
              std::string::npos)
        << Errors();
    EXPECT_EQ(controller_->EMail().Waiting(), 0u);
}

// The messages waiting are converted by one pass, in the order of the search, up to the pass's bound; the
// rest are taken by the next pass, which follows soon.
TEST_F(EMailEndToEndTest, WaitingMessagesAreConvertedInOnePassUpToItsBound) {
    Start();
    controller_->EMail().SetMessagesPerPass(2);
    for (const char* name : {"c", "a", "b"}) {
        Drop(in_ + "/" + name + ".eml",
             std::string("From: ") + name + "@example.org\r\nSubject: " + name + "\r\n\r\nBody\r\n");
    }
    controller_->tmrMonitorFoldersTimer();
    ASSERT_EQ(controller_->Queue().Count(), 2);
    EXPECT_EQ(controller_->Queue().Row(0).originalName, "a_eml.html");
    EXPECT_EQ(controller_->Queue().Row(1).originalName, "b_eml.html");
    EXPECT_TRUE(fs::exists(in_ + "/c.eml"));
    EXPECT_TRUE(controller_->Monitor().Unfinished());
    const std::vector<std::string> loading = {"Loading email a.eml", "Loading email b.eml"};
    std::vector<std::string> seen;
    for (const std::string& status : statuses_) {
        if (status.rfind("Loading email ", 0) == 0) {
            seen.push_back(status);
        }
    }
    EXPECT_EQ(seen, loading);
    // The processing pass collects again between its jobs (the last pass left messages), so the third
    // message prints in it or in the pass after.
    controller_->tmrProcessJobsTimer();
    CollectEverything(*controller_);
    controller_->tmrProcessJobsTimer();
    EXPECT_EQ(Names(mail_), (std::vector<std::string>{"a.eml", "b.eml", "c.eml"}));
    EXPECT_EQ(Printed().size(), 3u);
    EXPECT_FALSE(controller_->Monitor().Unfinished());
}

TEST_F(EMailEndToEndTest, AFileThatIsNoMessageStaysUnderItsFlatNameWithAnErrorLine) {
    Start();
    Drop(in_ + "/junk.eml", std::string("\0\0\0\0", 4));
    CollectEverything(*controller_);
    controller_->tmrProcessJobsTimer();
    EXPECT_TRUE(fs::exists(in_ + "/junk_eml"));
    EXPECT_FALSE(fs::exists(in_ + "/junk_eml.html"));
    EXPECT_FALSE(fs::exists(program_ + "printed"));
    EXPECT_EQ(Errors(), "Unable to read the message (" + in_ + "/junk.eml)\r\n");
    // The flat name no longer matches the e-mail mask: the next pass leaves it alone.
    CollectEverything(*controller_);
    EXPECT_TRUE(fs::exists(in_ + "/junk_eml"));
}

// A link or a folder named like a message is passed over with one error line, and the messages after it
// in the folder are converted all the same.
TEST_F(EMailEndToEndTest, LinksAndFoldersNamedLikeMessagesArePassedOver) {
    const std::string outside = root_.path().toStdString() + "/secret.eml";
    Drop(outside, "From: root@example.org\r\nSubject: secret\r\n\r\nSecret\r\n");
    ::chmod(outside.c_str(), 0600);
    const struct {
        const char* label;
        bool specificFolder;
    } rows[] = {{"collection folder", false}, {"EmlSpecificDir", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const std::string source = row.specificFolder ? root_.path().toStdString() + "/source" : in_;
        fs::create_directories(source);
        Start({{SettingsLLEntry::EmlUseSpecificDir, row.specificFolder ? "1" : "0"},
               {SettingsLLEntry::EmlSpecificDir, source}});
        fs::create_symlink(outside, source + "/0000.eml");
        fs::create_directories(source + "/0001.eml");
        Drop(source + "/zzz.eml", "From: a@example.org\r\nSubject: z\r\n\r\nBody Z\r\n");
        ::chmod((source + "/zzz.eml").c_str(), 0640);
        for (int pass = 0; pass < 2; ++pass) {
            CollectEverything(*controller_);
            controller_->tmrProcessJobsTimer();
        }
        EXPECT_TRUE(fs::exists(mail_ + "/zzz.eml"));
        struct stat info {};
        ASSERT_EQ(::stat((mail_ + "/zzz.eml").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0640u);
        EXPECT_TRUE(fs::is_symlink(source + "/0000.eml"));
        EXPECT_EQ(Printed().size(), 1u);
        EXPECT_EQ(Errors(), "Not a message file: it is passed over. (" + source +
                                "/0001.eml)\r\nSymbolic links are not read as messages. (" + source +
                                "/0000.eml)\r\n");
        fs::remove_all(mail_);
        fs::create_directories(mail_);
        fs::remove_all(program_ + "printed");
        fs::remove(program_ + "kelvane_errors.err");
        fs::remove(source + "/0000.eml");
        fs::remove_all(source + "/0001.eml");
    }
    EXPECT_TRUE(fs::exists(outside));
}
