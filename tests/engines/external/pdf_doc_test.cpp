// PDF and DOC jobs through the private CUPS scheduler of scripts/test-spooler: the file itself is queued
// with the document title on the setting's printer (the scheduler's default for "default" and unknown
// names, which stays the default), KelvanePDF keeps a copy in printed/, and a DOC file is converted by
// LibreOffice and printed as a PDF. Jobs go to the holding printer "kv-held" so that their documents stay in
// the spool folder to be read back.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <utility>

#include "engines/external/doc_job.h"
#include "engines/job/engine_table.h"
#include "engines/job/pdf_file_name.h"
#include "engines/job/printer.h"
#include "platform/printers.h"
#include "settings/file_types.h"
#include "support/recording_errors.h"
#include "support/spooler_fixture.h"
#include "support/test_files.h"

namespace {

constexpr const char* kHeld = "kv-held";
constexpr const char* kDefault = "kv-printer";

std::set<int> JobIdsOn(const char* printer) {
    cups_job_t* jobs = nullptr;
    // The 0 asks for the jobs of all users, since a job may be submitted under another name, and
    // CUPS_WHICHJOBS_ALL includes finished ones, so a job that has already left the queue is still
    // found.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, printer, 0, CUPS_WHICHJOBS_ALL);
    std::set<int> ids;
    for (int i = 0; i < count; ++i) {
        ids.insert(jobs[i].id);
    }
    cupsFreeJobs(count, jobs);
    return ids;
}

// The job's title and the user it was submitted as.
std::pair<std::string, std::string> TitleAndUserOf(int jobId) {
    cups_job_t* jobs = nullptr;
    // The null name means the jobs of all printers, so the id is enough to find the job.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    std::pair<std::string, std::string> found;
    for (int i = 0; i < count; ++i) {
        if (jobs[i].id == jobId) {
            // The strings are copied here, before cupsFreeJobs releases the ones they come from.
            // An id that is not found gives two empty strings.
            found = {jobs[i].title, jobs[i].user};
        }
    }
    cupsFreeJobs(count, jobs);
    return found;
}

std::string TitleOf(int jobId) {
    return TitleAndUserOf(jobId).first;
}

// A one-page PDF with `text` on it, made by Qt.
void WritePdf(const std::string& path, const QString& text) {
    QPdfWriter writer(QString::fromStdString(path));
    // The painter is declared after the writer and so destroyed before it, which finishes the PDF.
    // The file is complete when this function returns.
    QPainter painter(&writer);
    painter.setFont(QFont("Liberation Sans", 24));
    painter.drawText(QPointF(200, 400), text);
}

std::string PdfText(const std::string& pdf) {
    QProcess tool;
    // The "-" sends the text to standard output. The arguments are passed as a list, without a
    // shell, so spaces in the path do no harm.
    tool.start("pdftotext", {QString::fromStdString(pdf), "-"});
    tool.waitForFinished(30000);
    // simplified() turns line ends and the form feed after the page into single spaces and trims
    // the ends, so the text can be compared as a whole.
    return tool.readAllStandardOutput().simplified().toStdString();
}

// Points PATH somewhere else for one test.
class PathOverride {
  public:
    // The old value is copied before setenv changes the environment that getenv points into. A
    // PATH that was not set comes back as an empty one.
    explicit PathOverride(const std::string& path) : saved_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        ::setenv("PATH", path.c_str(), 1);
    }
    // The destructor restores PATH also when an ASSERT leaves the test early.
    ~PathOverride() { ::setenv("PATH", saved_.c_str(), 1); }
    PathOverride(const PathOverride&) = delete;
    PathOverride& operator=(const PathOverride&) = delete;

  private:
    std::string saved_;
};

// Queues files as job processing would and finds the resulting jobs by difference: a test takes
// the ids on a printer before printing, and NewJobs answers those that were not there.
class PdfDocTest : public SpoolerFixture {
  protected:
    void TearDown() override {
        WordApplication::Shared().Quit();  // its profile lies in the folder about to be removed
        SpoolerFixture::TearDown();
    }

    JobResult Print(const char* type, const std::string& printerName, const std::string& file,
                    const std::string& displayPath) {
        // The type has to be one of the known file types, as the result is used without a check.
        const FileType& fileType = *FindFileType(type);
        SettingsLLEntry setting;
        // Each file type has its own printer field in the setting; fileType.printer says which one
        // to fill.
        setting.SetField(fileType.printer, printerName.c_str());
        EXPECT_TRUE(HasEngine(fileType, setting)) << type;
        return PrintQueuedFile(context, fileType, setting, file, displayPath);
    }

    // The ids of the jobs that appeared on `printerName` since `before`, remembered for cancelling.
    std::vector<int> NewJobs(const char* printerName, const std::set<int>& before) {
        std::vector<int> added;
        for (int id : JobIdsOn(printerName)) {
            // With ids 4 and 5 taken before and 4, 5 and 6 now, the answer is 6. The set is
            // sorted, so several new jobs come in the order of their ids.
            if (before.count(id) == 0) {
                added.push_back(id);
                submitted.emplace_back(printerName, id);
            }
        }
        return added;
    }
};

TEST_F(PdfDocTest, APdfIsOneJobWithTheTitleAndTheFilesOwnBytes) {
    // Shell syntax in the name stays part of the name: nothing runs it.
    const std::string file = folder.File("re port; touch hacked $(touch hacked2)_kv@lk_PDF");
    WritePdf(file, "Quarterly report");
    const auto beforeHeld = JobIdsOn(kHeld);
    const auto beforeDefault = JobIdsOn(kDefault);

    const JobResult result = Print("PDF", kHeld, file, "/in/re port.pdf");

    // The text after << is evaluated when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(errors.lines.empty()) << errors.lines.front();
    const std::vector<int> jobs = NewJobs(kHeld, beforeHeld);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(result.cupsJob, jobs[0]);
    EXPECT_EQ(result.printer, kHeld);
    EXPECT_EQ(result.pages, 1);
    EXPECT_EQ(TitleOf(jobs[0]), "DavodavOvi: /in/re port.pdf");
    // Equal bytes show that the file was queued as it is, without being converted on the way.
    EXPECT_EQ(ReadBytes(Document(jobs[0])), ReadBytes(file));
    EXPECT_TRUE(NewJobs(kDefault, beforeDefault).empty());
    EXPECT_FALSE(std::filesystem::exists(folder.File("hacked")));
    // The path is relative, so this looks in the working directory of the test, where a shell
    // started from here would run its touch.
    EXPECT_FALSE(std::filesystem::exists("hacked2"));
    // The locked file is job processing's to dispose of.
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(PdfDocTest, APdfJobIsSubmittedInTheNameOfTheJobUser) {
    const std::string file = folder.File("memo_kv@lk_PDF");
    WritePdf(file, "Memo");
    const auto before = JobIdsOn(kHeld);

    context.jobUser = "kv-owner";
    const JobResult result = Print("PDF", kHeld, file, "/in/memo.pdf");

    EXPECT_TRUE(errors.lines.empty()) << errors.lines.front();
    const std::vector<int> jobs = NewJobs(kHeld, before);
    ASSERT_EQ(jobs.size(), 1u);
    // The user is the one the scheduler recorded for the job, not a value handed back by the
    // engine.
    EXPECT_EQ(TitleAndUserOf(jobs[0]).second, "kv-owner");
    EXPECT_EQ(result.cupsJob, jobs[0]);
}

TEST_F(PdfDocTest, DefaultAndUnknownNamesPrintOnTheDefaultPrinterWhichStaysTheDefault) {
    const std::string file = folder.File("memo_kv@lk_PDF");
    WritePdf(file, "Memo");
    const std::string defaultBefore = DefaultPrinterName();
    // The loop below proves something only if the scheduler starts out with this default, so the
    // test stops here when it does not.
    ASSERT_EQ(defaultBefore, kDefault);
    // "KV-HELD" differs from an existing printer in case alone and still counts as unknown:
    // printer names are matched exactly.
    for (const char* name : {"default", "no-such-printer", "KV-HELD"}) {
        const auto beforeHeld = JobIdsOn(kHeld);
        const auto beforeDefault = JobIdsOn(kDefault);

        const JobResult result = Print("PDF", name, file, std::string("/in/") + name + ".pdf");

        EXPECT_TRUE(errors.lines.empty()) << name;
        const std::vector<int> jobs = NewJobs(kDefault, beforeDefault);
        ASSERT_EQ(jobs.size(), 1u) << name;
        // The default was chosen; the result names it.
        EXPECT_EQ(result.printer, kDefault) << name;
        EXPECT_EQ(result.cupsJob, jobs[0]) << name;
        // The name is part of the display path, so each round looks for a title of its own.
        EXPECT_EQ(TitleOf(jobs[0]), std::string("DavodavOvi: /in/") + name + ".pdf");
        EXPECT_TRUE(NewJobs(kHeld, beforeHeld).empty()) << name;
        EXPECT_EQ(DefaultPrinterName(), defaultBefore) << name;
    }
}

TEST_F(PdfDocTest, APdfForAStoppedOrRejectingPrinterWaitsAndQueuesNothing) {
    struct Case {
        const char* hold;  // the administrator's command that holds the printer back
        const char* release;
        WaitReason reason;
    };
    const Case cases[] = {
        {"cupsreject", "cupsaccept", WaitReason::PrinterRejecting},
        {"cupsdisable", "cupsenable", WaitReason::PrinterStopped},
    };
    const std::string file = folder.File("memo_kv@lk_PDF");
    WritePdf(file, "Memo");
    const auto admin = [](const char* command) {
        // The shell that system() starts expands $PATH and adds the sbin folders, where the CUPS
        // administration commands often lie outside an ordinary user's path.
        const std::string line = std::string("PATH=\"$PATH:/usr/sbin:/sbin\" ") + command + " kv-second";
        // An ASSERT in a lambda returns from the lambda, not from the test, so the release command
        // still runs after a failed hold.
        ASSERT_EQ(std::system(line.c_str()), 0) << line;
    };
    for (const Case& c : cases) {
        const auto before = JobIdsOn("kv-second");
        admin(c.hold);

        const JobResult result = Print("PDF", "kv-second", file, "/in/memo.pdf");

        // Released before the results are checked, so the next case starts from a printer that
        // takes jobs and has just one reason to wait.
        admin(c.release);
        EXPECT_EQ(result.waitReason, c.reason) << c.hold;
        EXPECT_TRUE(NewJobs("kv-second", before).empty()) << c.hold;
        EXPECT_TRUE(errors.lines.empty()) << c.hold;
    }
}

TEST_F(PdfDocTest, KelvanePdfKeepsACopyInPrintedUnderTheDocumentName) {
    const std::string file = folder.File("scan_kv@lk_PDF");
    WritePdf(file, "Scan");
    const auto beforeDefault = JobIdsOn(kDefault);

    const JobResult result = Print("PDF", kBuiltinPdfPrinter, file, "/in/scan.pdf");
    // The same document a second time: its copy must not replace the first one and gets "_1" added
    // to its name.
    Print("PDF", kBuiltinPdfPrinter, file, "/in/scan.pdf");

    EXPECT_EQ(result.printer, kBuiltinPdfPrinter);
    // No job reaches the scheduler for this printer, which the result shows as job 0.
    EXPECT_EQ(result.cupsJob, 0);
    EXPECT_EQ(result.pages, 1);
    EXPECT_TRUE(errors.lines.empty()) << errors.lines.front();
    const std::string base = folder.File("printed/") + PdfBaseName("DavodavOvi: /in/scan.pdf");
    EXPECT_EQ(ReadBytes(base + ".pdf"), ReadBytes(file));
    EXPECT_EQ(ReadBytes(base + "_1.pdf"), ReadBytes(file));
    EXPECT_EQ(QDir(QString::fromStdString(folder.File("printed"))).count(), 2u + 2u);  // with "." and ".."
    EXPECT_TRUE(NewJobs(kDefault, beforeDefault).empty());
}

TEST_F(PdfDocTest, AFileThatCannotBeReadIsAnErrorLineWithTheReasonAndTheLockedPath) {
    const std::string file = folder.File("gone_kv@lk_PDF");  // never written
    const auto before = JobIdsOn(kHeld);

    const JobResult result = Print("PDF", kHeld, file, "/in/gone.pdf");

    EXPECT_FALSE(result.IsPrinted());
    EXPECT_TRUE(NewJobs(kHeld, before).empty());
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_NE(errors.lines[0].find("No such file or directory"), std::string::npos) << errors.lines[0];
    // Compares the last file.size() + 2 characters, the 2 being the brackets. The path at the end
    // is that of the locked file, not the display path.
    EXPECT_EQ(errors.lines[0].substr(errors.lines[0].size() - file.size() - 2), "(" + file + ")");
}

// Writes a Word 97 file with `text` in it, converted by LibreOffice from plain text.
std::string MakeDocFile(const std::string& folder, const std::string& text) {
    // The names are simply added to the folder, so it has to end in a slash; the caller passes
    // Slashed().
    const std::string textFile = folder + "letter.txt";
    std::FILE* out = std::fopen(textFile.c_str(), "w");
    std::fputs(text.c_str(), out);
    std::fclose(out);
    QProcess soffice;
    // LibreOffice runs one instance per user profile. A profile of its own keeps this conversion
    // apart from the instance the engine starts and leaves running.
    soffice.start("soffice",
                  {"-env:UserInstallation=file://" + QString::fromStdString(folder) + "fixture-profile",
                   "--headless", "--convert-to", "doc:MS Word 97", "--outdir", QString::fromStdString(folder),
                   QString::fromStdString(textFile)});
    soffice.waitForFinished(120000);
    return folder + "letter.doc";
}

TEST_F(PdfDocTest, DocFilesAreConvertedAndPrintedAsOnePdfJobEach) {
    if (QStandardPaths::findExecutable("soffice").isEmpty()) {
        GTEST_SKIP() << "needs LibreOffice (scripts/install-deps)";
    }
    const std::string doc = MakeDocFile(folder.Slashed(), "Hello from a DOC file\n");
    const std::string tempFolder = QDir::tempPath().toStdString();
    // Counts the converter's folders in the temporary folder. The count after the jobs has to
    // equal the one before, so each conversion must remove its own.
    const auto scratchFolders = [&] {
        return QDir(QString::fromStdString(tempFolder)).entryList({"kelvane-doc-*"}, QDir::Dirs).size();
    };
    const auto scratchBefore = scratchFolders();

    // Two in a row: the second reaches the instance the first one left running.
    for (const std::string name : {"letter", "reply"}) {
        const std::string locked = folder.File(name + "_kv@lk_DOC");
        std::filesystem::copy_file(doc, locked);
        const auto before = JobIdsOn(kHeld);

        Print("DOC", kHeld, locked, "/in/" + name + ".DOC");

        EXPECT_TRUE(errors.lines.empty()) << errors.lines.front();
        const std::vector<int> jobs = NewJobs(kHeld, before);
        ASSERT_EQ(jobs.size(), 1u) << name;
        EXPECT_EQ(TitleOf(jobs[0]), "DavodavOvi: /in/" + name + ".DOC");
        EXPECT_EQ(ReadBytes(Document(jobs[0])).substr(0, 5), "%PDF-");
        // The text is read from the spooled document, which shows that the letter itself arrived
        // and not just some PDF.
        EXPECT_EQ(PdfText(Document(jobs[0])), "Hello from a DOC file");
        EXPECT_TRUE(std::filesystem::exists(locked));
        EXPECT_TRUE(WordApplication::Shared().Running()) << name;
    }
    EXPECT_EQ(scratchFolders(), scratchBefore);
    WordApplication::Shared().Quit();
    EXPECT_FALSE(WordApplication::Shared().Running());
}

TEST_F(PdfDocTest, WithoutTheWordProcessorTheJobIsTheUnableToFindWordLine) {
    const std::string locked = folder.File("letter_kv@lk_DOC");
    std::FILE* out = std::fopen(locked.c_str(), "w");
    std::fputs("not read", out);
    std::fclose(out);
    // The folder exists but holds no programs, so a search along PATH ends without finding the
    // word processor.
    QDir().mkpath(QString::fromStdString(folder.File("empty-bin")));
    const auto before = JobIdsOn(kHeld);
    {
        // The inner block gives PATH back before the checks below and the fixture's clean-up,
        // which may need to start programs.
        PathOverride path(folder.File("empty-bin"));
        Print("DOC", kHeld, locked, "/in/letter.DOC");
    }
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_EQ(errors.lines[0], "Unable to find Word application. (" + locked + ")");
    EXPECT_TRUE(NewJobs(kHeld, before).empty());
    EXPECT_TRUE(std::filesystem::exists(locked));
}

}  // namespace
