// An e-mail dropped into a collection folder goes the whole road on the built-in PDF printer: the e-mail
// step writes its page and parts, prints the page in the same collection pass with the inline picture in
// place, the attachments are printed as jobs of their own, and the message and the picture are moved.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <memory>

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
        program_ = root_.path().toStdString() + "/program/";
        in_ = root_.path().toStdString() + "/in";
        mail_ = root_.path().toStdString() + "/mail";
        images_ = root_.path().toStdString() + "/images";
        for (const std::string& folder : {program_, in_, mail_, images_}) {
            fs::create_directories(folder);
        }
        auto* setting = new SettingsLLEntry();
        ApplyNewSettingDefaults(*setting, "Courier New");
        for (unsigned printer :
             {SettingsLLEntry::TifPrinter, SettingsLLEntry::RtfPrinter, SettingsLLEntry::TxtPrinter,
              SettingsLLEntry::BmpPrinter, SettingsLLEntry::JpgPrinter, SettingsLLEntry::GifPrinter,
              SettingsLLEntry::WmfPrinter, SettingsLLEntry::DOCPrinter}) {
            setting->SetField(printer, "NONE");
        }
        const std::pair<unsigned, std::string> fields[] = {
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
        for (const auto& [id, value] : fields) {
            setting->SetField(id, value.c_str());
        }
        StartServer(program_, setting, controller_, processor_,
                    [this](const std::string& text) { statuses_.push_back(text); });
    }

    std::vector<std::string> Printed() const {
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(program_ + "printed")) {
            files.push_back(entry.path().filename().string());
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    QTemporaryDir root_;
    std::string program_, in_, mail_, images_;
    std::unique_ptr<Controller> controller_;
    std::unique_ptr<JobProcessor> processor_;
    std::vector<std::string> statuses_;
};

}  // namespace

TEST_F(EMailEndToEndTest, AMessageIsPrintedWithItsPictureAndItsAttachmentsAsJobsOfTheirOwn) {
    // Made once: the PDF inside carries its creation time.
    const std::string message = Message();
    std::ofstream(in_ + "/msg.eml", std::ios::binary) << message;
    SetOld(in_ + "/msg.eml");

    controller_->tmrMonitorFoldersTimer();
    // The page printed within the collection pass; the two attachments wait in the queue.
    ASSERT_EQ(Printed().size(), 1u);
    const std::string page = program_ + "printed/" + Printed()[0];
    EXPECT_EQ(controller_->Queue().Count(), 2);
    controller_->tmrProcessJobsTimer();
    EXPECT_EQ(controller_->Queue().Count(), 0);
    EXPECT_EQ(Printed().size(), 3u);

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
    EXPECT_TRUE(fs::exists(images_ + "/msg_eml_picture.png"));
    EXPECT_TRUE(fs::exists(images_ + "/msg_eml.HTML"));
    EXPECT_TRUE(fs::is_empty(in_)) << fs::directory_iterator(in_)->path();
    EXPECT_FALSE(fs::exists(root_.path().toStdString() + "/chart.png"));
    EXPECT_EQ(ReadText(program_ + "kelvane_errors.err"), "");
    EXPECT_NE(std::find(statuses_.begin(), statuses_.end(), "Loading email msg.eml"), statuses_.end());
    EXPECT_NE(
        std::find(statuses_.begin(), statuses_.end(), "Saving attachment " + in_ + "/msg_eml_report.pdf"),
        statuses_.end());
}

// A message as a mail program wrote it (a public mail library's fixture, tests/mail/messages/README.md):
// an HTML body that shows its inline picture by cid:, and a forwarded message.
TEST_F(EMailEndToEndTest, ARealMessagePrintsItsPageWithItsInlinePicture) {
    fs::copy_file(std::string(KELVANE_SOURCE_DIR) + "/tests/mail/messages/cid_inline_image.eml",
                  in_ + "/real.eml");
    SetOld(in_ + "/real.eml");
    controller_->tmrMonitorFoldersTimer();
    ASSERT_GE(Printed().size(), 1u);
    const std::string page = program_ + "printed/" + Printed()[0];
    EXPECT_EQ(ExtractFirstImage(page, root_.path().toStdString() + "/").size(), QSize(42, 32));
    const QString words = RunPdfTool("pdftotext", {QString::fromStdString(page), "-"});
    EXPECT_TRUE(words.contains("Subject: test")) << words.toStdString();
    EXPECT_TRUE(words.contains("Page: 1")) << words.toStdString();
    EXPECT_TRUE(fs::exists(mail_ + "/real.eml"));
    EXPECT_EQ(ReadText(program_ + "kelvane_errors.err"), "");
}

TEST_F(EMailEndToEndTest, OneMessageIsConvertedPerCollectionPass) {
    std::ofstream(in_ + "/a.eml", std::ios::binary)
        << "From: a@example.org\r\nSubject: first\r\n\r\nBody A\r\n";
    std::ofstream(in_ + "/b.eml", std::ios::binary)
        << "From: b@example.org\r\nSubject: second\r\n\r\nBody B\r\n";
    SetOld(in_ + "/a.eml");
    SetOld(in_ + "/b.eml");
    controller_->tmrMonitorFoldersTimer();
    EXPECT_TRUE(fs::exists(mail_ + "/a.eml"));
    EXPECT_TRUE(fs::exists(in_ + "/b.eml"));
    EXPECT_EQ(Printed().size(), 1u);
    controller_->tmrMonitorFoldersTimer();
    EXPECT_TRUE(fs::exists(mail_ + "/b.eml"));
    EXPECT_EQ(Printed().size(), 2u);
}

TEST_F(EMailEndToEndTest, AFileThatIsNoMessageStaysUnderItsFlatNameWithAnErrorLine) {
    std::ofstream(in_ + "/junk.eml", std::ios::binary) << std::string("\0\0\0\0", 4);
    SetOld(in_ + "/junk.eml");
    controller_->tmrMonitorFoldersTimer();
    EXPECT_TRUE(fs::exists(in_ + "/junk_eml"));
    EXPECT_FALSE(fs::exists(in_ + "/junk_eml.html"));
    EXPECT_FALSE(fs::exists(program_ + "printed"));
    EXPECT_EQ(ReadText(program_ + "kelvane_errors.err"),
              "Unable to read the message (" + in_ + "/junk.eml)\r\n");
    // The flat name no longer matches the e-mail mask: the next pass leaves it alone.
    controller_->tmrMonitorFoldersTimer();
    EXPECT_TRUE(fs::exists(in_ + "/junk_eml"));
}

TEST_F(EMailEndToEndTest, AMessageWhosePageCannotBePrintedIsKept) {
    std::ofstream(program_ + "printed") << "in the way";  // the built-in printer cannot make its folder
    std::ofstream(in_ + "/a.eml", std::ios::binary)
        << "From: a@example.org\r\nSubject: first\r\n\r\nBody A\r\n";
    SetOld(in_ + "/a.eml");
    controller_->tmrMonitorFoldersTimer();
    EXPECT_FALSE(fs::exists(mail_ + "/a.eml"));
    EXPECT_TRUE(fs::exists(in_ + "/a_eml"));
    EXPECT_FALSE(fs::is_empty(in_ + "/failed"));
    const std::string errors = ReadText(program_ + "kelvane_errors.err");
    EXPECT_NE(errors.find("Message kept: a job failed while its page was printed (" + in_ + "/a_eml)"),
              std::string::npos)
        << errors;
}
