// The dry run against the server's own print of the same file with the same setting on the built-in
// printer: the same pages and paper, the file itself untouched, and refusals that write nothing.
#include "queue/dry_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QImage>
#include <filesystem>
#include <fstream>

#include "engines/job/engine_table.h"
#include "platform/printers.h"
#include "queue/locked_name.h"
#include "settings/file_types.h"
#include "settings/setting_fields.h"
#include "support/pdf_probe.h"
#include "support/printing_fixture.h"

namespace {

using E = SettingsLLEntry;

// Keeps input and output in separate folders so each can be listed whole: a stray file beside the
// source or the PDF shows up as an extra name. The dry run and ServerPrint both read the same
// setting, so a difference in their pages comes from the printing path and not from the
// configuration.
class DryRunTest : public PrintingFixture {
  protected:
    void SetUp() override {
        ApplyNewSettingDefaults(setting, "Liberation Mono");
        setting.SetField(E::Name, "Office");
        setting.SetField(E::Path, in.Path().c_str());
    }

    // The PDF the server prints for `file` with the setting, its printers set to the built-in one.
    PdfPageInfo ServerPrint(const std::string& file, const char* type) {
        // Built on a copy, so the setting under test keeps its own printer names for the dry run.
        // Defaults go in first and only non-empty fields are laid over them, so a field left empty
        // in the setting has its default here.
        SettingsLLEntry builtin;
        ApplyNewSettingDefaults(builtin, "Liberation Mono");
        for (unsigned id = 0; id < 256; ++id) {
            if (*setting.GetField(id) != '\0') {
                builtin.SetField(id, setting.GetField(id));
            }
        }
        // The type must be one the table knows, because the result is dereferenced at once. Only
        // this type's printer is replaced, after the loop, which would otherwise overwrite it.
        const FileType& fileType = *FindFileType(type);
        builtin.SetField(fileType.printer, kBuiltinPdfPrinter);
        // The name is what follows the last slash: "/x/memo.txt" gives "memo.txt". The server
        // prints a copy under the locked name, so the source stays in place; copy_file throws if
        // that name is still there from an earlier call.
        const LockedName locked = LockedName::ForFile(in.Path(), file.substr(file.rfind('/') + 1), type);
        std::filesystem::copy_file(file, locked.Path());
        EXPECT_TRUE(
            PrintQueuedFile(context, fileType, builtin, locked.Path(), locked.DisplayPath()).IsPrinted());
        // Exactly one PDF is expected, so the caller must empty this folder between calls. With
        // none, a default PdfPageInfo is returned instead of calling front() on an empty list.
        const QStringList printed = QDir(QString::fromStdString(folder.File("printed"))).entryList({"*.pdf"});
        EXPECT_EQ(printed.size(), 1);
        return printed.empty() ? PdfPageInfo{}
                               : ReadPdfInfo(folder.File("printed/") + printed.front().toStdString());
    }

    TempDir in{"kelvane-in"};
    TempDir out{"kelvane-out"};
    SettingsLLEntry setting;
};

std::string Text(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Whole nanoseconds, so that a rewrite with identical bytes within the same second can still be
// noticed: 2 s and 5 ns give 2000000005.
long long ModifiedNs(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec;
}

}  // namespace

TEST_F(DryRunTest, ThePreviewHasTheServersPagesAndPaperAndLeavesTheFileAlone) {
    struct Case {
        const char* label;
        const char* type;
        const char* name;
        // Runs before the file is written and changes the fixture's setting, which is not reset
        // between cases; a later case inherits what earlier ones set.
        std::function<void()> set;
        std::function<void(const std::string&)> write;
    } cases[] = {
        {"text of several pages, on the default paper", "TXT", "memo.txt", [] {},
         [](const std::string& path) {
             std::ofstream file(path);
             for (int line = 0; line < 200; ++line) {
                 file << "line " << line << "\n";
             }
         }},
        {"image on the setting's own landscape paper", "PNG", "photo.png",
         [this] {
             // The dry run has to succeed although the setting names this printer; ServerPrint
             // swaps in the built-in one for its own run.
             setting.SetField(E::PngPrinter, "no-such-printer");
             setting.SetField(E::PngPaperSize, "1");
             setting.SetField(E::PngWidth, "100");
             setting.SetField(E::PngHeight, "150");
             setting.SetField(E::PngOrientation, "1");
         },
         [](const std::string& path) {
             QImage image(60, 30, QImage::Format_RGB32);
             image.fill(Qt::darkGreen);
             image.save(QString::fromStdString(path), "PNG");
         }},
    };
    for (const Case& c : cases) {
        c.set();
        const std::string file = in.File(c.name);
        c.write(file);
        const std::string before = Text(file);
        const long long modified = ModifiedNs(file);
        const std::string pdf = out.File(std::string(c.name) + ".pdf");

        const DryRun run = PrintDryRun(setting, file, pdf);

        // Stops the test here, since the checks below read the PDF. The first reported line, if
        // there is one, goes into the failure message.
        ASSERT_TRUE(run.printed) << c.label << ": " << (run.lines.empty() ? "" : run.lines.front());
        EXPECT_EQ(run.type, c.type) << c.label;
        const PdfPageInfo preview = ReadPdfInfo(pdf);
        EXPECT_EQ(run.pages, preview.pages) << c.label;
        // The file is as it was, under its own name, and nothing else appeared beside it.
        EXPECT_EQ(Text(file), before) << c.label;
        EXPECT_EQ(ModifiedNs(file), modified) << c.label;
        // Must come before ServerPrint, which puts its locked copy into this same folder. Hidden
        // files are listed too, so a leftover temporary file would be caught.
        EXPECT_EQ(QDir(QString::fromStdString(in.Path())).entryList(QDir::Files | QDir::Hidden),
                  QStringList{c.name})
            << c.label;

        const PdfPageInfo server = ServerPrint(file, c.type);
        EXPECT_EQ(preview.pages, server.pages) << c.label;
        // Sizes may differ by up to half a point, while page count and rotation must match
        // exactly.
        EXPECT_NEAR(preview.widthPoints, server.widthPoints, 0.5) << c.label;
        EXPECT_NEAR(preview.heightPoints, server.heightPoints, 0.5) << c.label;
        EXPECT_EQ(preview.rotation, server.rotation) << c.label;
        // Clears the way for the next case: ServerPrint counts the PDFs in "printed", and the
        // listing above expects the case's own file alone.
        std::filesystem::remove_all(folder.File("printed"));
        std::filesystem::remove(in.File(LockedName::ForFile(in.Path(), c.name, c.type).FileName()));
        std::filesystem::remove(file);
    }
    // The output folder is not emptied between cases, so the first preview can be read again.
    // Without this check, equal page counts could both be 1 and prove nothing about page breaks.
    EXPECT_GT(ReadPdfInfo(out.File("memo.txt.pdf")).pages, 1);
}

TEST_F(DryRunTest, WhatCannotBePreviewedWritesNothingAndSaysWhy) {
    const std::string text = in.File("memo.txt");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // dry run reads it.
    std::ofstream(text) << "memo\n";
    const std::string taken = out.File("taken.pdf");
    std::ofstream(taken) << "someone else's";
    setting.SetField(E::RtfPrinter, "NONE");
    const std::string rtf = in.File("letter.rtf");
    std::ofstream(rtf) << "{\\rtf1 letter}";
    std::ofstream(in.File("notes.xyz")) << "notes";
    struct Case {
        const char* label;
        std::string file;
        std::string output;
        std::string says;
    } cases[] = {
        {"the PDF exists", text, taken, "The file exists and is not written over"},
        {"no mask takes the name", in.File("notes.xyz"), out.File("a.pdf"),
         "None of the setting's file masks takes the file"},
        {"the type is not collected", rtf, out.File("b.pdf"),
         "None of the setting's file masks takes the file"},
        {"a folder", in.Path(), out.File("c.pdf"), "Unable to read the file: it is a folder"},
    };
    for (const Case& c : cases) {
        const DryRun run = PrintDryRun(setting, c.file, c.output);
        EXPECT_FALSE(run.printed) << c.label;
        ASSERT_EQ(run.lines.size(), 1u) << c.label;
        // rfind with position 0 can match only at the start, so this is a prefix test: the message
        // may go on after the expected words.
        EXPECT_EQ(run.lines.front().rfind(c.says, 0), 0u) << c.label << ": " << run.lines.front();
    }
    EXPECT_EQ(Text(taken), "someone else's");
    // One listing after all the cases proves that no refusal left a PDF, partial or hidden, in the
    // output folder.
    EXPECT_EQ(QDir(QString::fromStdString(out.Path())).entryList(QDir::Files | QDir::Hidden),
              QStringList{"taken.pdf"});
}
