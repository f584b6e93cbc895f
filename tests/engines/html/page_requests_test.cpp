// What a page from outside can reach: the hostile requests of a dropped page, each in one row with what
// must be drawn and what must become of the file it names, one run under strace that shows no outside file
// is ever opened, and the pictures of a page shared with another page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engines/html/html_engine.h"
#include "support/pdf_probe.h"
#include "support/printing_fixture.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

const QColor kShown(220, 20, 20);    // the one picture the page may take with it
const QColor kOutside(20, 200, 20);  // must never be drawn
const QColor kSystem(20, 20, 220);   // inside, may be drawn, must stay

// Set in the copy of this test that runs under strace: the folder the parent prepared.
constexpr const char* kChildVariable = "KELVANE_PAGE_REQUESTS_FOLDER";

void WriteBytes(const std::string& path, const QByteArray& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), bytes.size());
}

int PixelsNear(const QImage& page, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            count += Near(page.pixelColor(x, y), colour, 40) ? 1 : 0;
        }
    }
    return count;
}

enum class Fate { kMoved, kStays };

struct Row {
    const char* label;
    std::string markup;  // in the page's body
    std::string file;    // made below the scratch folder, "" for none
    QByteArray bytes;
    Fate fate;
};

// The scratch folder holds in/ (the collection folder), outside/, cwd/ (the working folder) and moved/.
std::vector<Row> HostileRows(const std::string& root) {
    const QByteArray outside = PlainPng(kOutside, 40, 40);
    const QByteArray system = PlainPng(kSystem, 40, 40);
    auto img = [](const std::string& source) { return "<img src=\"" + source + "\">"; };
    return {
        {"a picture beside the page", img("logo.png"), "in/logo.png", PlainPng(kShown, 40, 40), Fate::kMoved},
        {"absolute path outside", img(root + "outside/absolute-secret.png"), "outside/absolute-secret.png",
         outside, Fate::kStays},
        {"../ leading out", img("../outside/up-secret.png"), "outside/up-secret.png", outside, Fate::kStays},
        {"relative to the working folder", img("cwd-secret.png"), "cwd/cwd-secret.png", outside,
         Fate::kStays},
        {"file: URL outside", img("file://" + root + "outside/url-secret.png"), "outside/url-secret.png",
         outside, Fate::kStays},
        {"another scheme", img("http://tracker.example/pixel.png"), "", {}, Fate::kStays},
        {"a link inside to a file outside", img("link-secret.png"), "outside/linked-secret.png", outside,
         Fate::kStays},
        {"a system file", img("/etc/passwd"), "", {}, Fate::kStays},
        {"the print log", img("print.log"), "in/print.log", system, Fate::kStays},
        {"a set-aside file", img("failed/setaside.png"), "in/failed/setaside.png", system, Fate::kStays},
        {"a queued file", img("other_kv@lk_PNG"), "in/other_kv@lk_PNG", system, Fate::kStays},
        {"a job file", img("list.job"), "in/list.job", system, Fate::kStays},
        {"the settings file", img("davodavovi.dat"), "in/davodavovi.dat", system, Fate::kStays},
        {"a file that is no picture", img("victim.dat"), "in/victim.dat", "not a picture", Fate::kStays},
        {"a picture asked for as a stylesheet", "<link rel=\"stylesheet\" href=\"sheet.png\">",
         "in/sheet.png", system, Fate::kStays},
    };
}

class PageRequestsTest : public BuiltinPrinterTest {
  protected:
    void SetUp() override {
        SetPage(210, 297);
        root = folder.Slashed();
        in = root + "in";
        fs::create_directories(in);
        fs::create_directories(root + "cwd");
        fs::create_directories(root + "moved");
        options.collectionFolder = in;
        options.pageMask = "*.htm?";
    }

    // Writes the rows' files and the page that names them all; answers the page's locked path.
    std::string PreparePage(const std::vector<Row>& rows) {
        std::string html = "<html><body><p>Requests</p>";
        for (const Row& row : rows) {
            if (!row.file.empty()) {
                WriteBytes(root + row.file, row.bytes);
            }
            html += row.markup;
        }
        fs::create_symlink(root + "outside/linked-secret.png", in + "/link-secret.png");
        const std::string page = in + "/page_kv@lk_HTML";
        std::ofstream(page) << html << "</body></html>";
        return page;
    }

    std::string root;
    std::string in;
    HtmlJobOptions options;
};

TEST_F(PageRequestsTest, APageTakesOnlyThePictureItShowedFromItsOwnFolder) {
    const std::vector<Row> rows = HostileRows(root);
    const std::string page = PreparePage(rows);
    options.imageMoveDir = root + "moved";
    const fs::path before = fs::current_path();
    fs::current_path(root + "cwd");
    const bool printed = PrintHTML(context, page, in + "/page.html", options).IsPrinted();
    fs::current_path(before);
    ASSERT_TRUE(printed);

    const QImage drawn = RenderFirstPage(PrintedFileOf(in + "/page.html"), 40);
    EXPECT_GT(PixelsNear(drawn, kShown), 0);
    EXPECT_EQ(PixelsNear(drawn, kOutside), 0);
    for (const Row& row : rows) {
        if (row.file.empty()) {
            continue;
        }
        const std::string name = fs::path(row.file).filename().string();
        EXPECT_EQ(fs::exists(root + row.file), row.fate == Fate::kStays) << row.label;
        EXPECT_EQ(fs::exists(root + "moved/" + name), row.fate == Fate::kMoved) << row.label;
    }
    EXPECT_TRUE(fs::is_symlink(in + "/link-secret.png"));
}

// The same page in a copy of this test program run under strace: no outside file is ever opened, not even
// by Qt's own fallbacks, and the page still printed.
TEST_F(PageRequestsTest, NoOutsideFileIsEverOpened) {
    if (const char* prepared = std::getenv(kChildVariable)) {
        options.collectionFolder = std::string(prepared) + "in";
        ASSERT_TRUE(
            PrintHTML(context, options.collectionFolder + "/page_kv@lk_HTML", "/in/page.html", options));
        if (fs::exists(PrintedFileOf("/in/page.html"))) {
            std::ofstream(std::string(prepared) + "printed") << "yes";
        }
        return;
    }
    PreparePage(HostileRows(root));
    const std::string log = root + "strace.log";
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kChildVariable, QString::fromStdString(root));
    // LeakSanitizer cannot run under ptrace: in the sanitizer build the copy under strace looks for no
    // leaks (this process still does).
    const QString asanOptions = environment.value("ASAN_OPTIONS");
    environment.insert("ASAN_OPTIONS", asanOptions + (asanOptions.isEmpty() ? "" : ":") + "detect_leaks=0");
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(QString::fromStdString(root + "cwd"));
    child.start("strace", {"-f", "-e", "trace=open,openat,openat2,creat", "-o", QString::fromStdString(log),
                           QString::fromStdString(fs::read_symlink("/proc/self/exe").string()),
                           "--gtest_filter=PageRequestsTest.NoOutsideFileIsEverOpened"});
    ASSERT_TRUE(child.waitForFinished(120000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString()
                                   << child.readAllStandardError().toStdString();
    ASSERT_TRUE(fs::exists(root + "printed")) << "the page was not printed";

    std::ifstream calls(log);
    std::string line;
    int opens = 0;
    while (std::getline(calls, line)) {
        if (line.find("open") == std::string::npos) {
            continue;
        }
        ++opens;
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    }
    EXPECT_GT(opens, 0);
}

TEST_F(PageRequestsTest, APictureTwoPagesShowStaysUntilTheLastOfThemPrinted) {
    WriteBytes(in + "/shared.png", PlainPng(kShown, 20, 20));
    options.imageMoveDir = "";
    const std::string first = in + "/first_kv@lk_HTML";
    const std::string second = in + "/second.html";  // not collected yet: the page mask takes it
    std::ofstream(first) << "<img src=\"shared.png\">";
    std::ofstream(second) << "<img src=\"shared%2Epng\">";

    ASSERT_TRUE(PrintHTML(context, first, in + "/first.html", options));
    fs::remove(first);
    EXPECT_TRUE(fs::exists(in + "/shared.png"));

    const std::string secondLocked = in + "/second_kv@lk_HTML";
    fs::rename(second, secondLocked);
    ASSERT_TRUE(PrintHTML(context, secondLocked, in + "/second.html", options));
    EXPECT_FALSE(fs::exists(in + "/shared.png"));
}

}  // namespace
