/*
 * Writes job files into a collection folder with job mode on, runs collection passes and compares
 * the queue with what remains on disk. A file is queued because a job file names it, so each test
 * checks both the queued order and the files left behind.
 */
#include "queue_fixture.h"

class JobFileTest : public CollectionTest {
  protected:
    void SetUp() override {
        CollectionTest::SetUp();
        setting_->SetField(SettingsLLEntry::UseJobs, "1");
    }
    // Gives each row as type and base name, such as "TIFF:b", in queue order, so comparisons cover
    // order as well as content.
    std::vector<std::string> QueuedFiles() const {
        std::vector<std::string> files;
        files.reserve(queue_.Count());
        for (int i = 0; i < queue_.Count(); ++i) {
            files.push_back(queue_.Row(i).type + ":" + queue_.Row(i).file);
        }
        return files;
    }
};

TEST_F(JobFileTest, LinesAreQueuedInTheirOrderAndTheJobFileIsDeleted) {
    for (const char* name : {"a.tif", "b.tif", "X.TIF", "x.pdf", "page.html", "loose.tif", "c.txt"}) {
        WriteFile(folder_ / name);
    }
    setting_->SetField(SettingsLLEntry::PDFPrinter, "NONE");
    // Mixes CRLF, CR and LF endings, a blank line and a last line without an ending. Folder parts
    // of either slash style are dropped: "/elsewhere/a.tif" finds a.tif here. The missing file
    // does not stop c.txt after it.
    WriteFile(folder_ / "order.job",
              "b.tif\r\n/elsewhere/a.tif\rC:\\elsewhere\\X.TIF\nx.pdf\npage.html\n\nmissing.tif\nc.txt");

    monitor_.MonitorFolders(false);

    EXPECT_EQ(QueuedFiles(), (std::vector<std::string>{"TIFF:b", "TIFF:a", "TIFF:X", "TXT:c"}));
    std::set<std::string> left = FilesIn(folder_.Path());
    EXPECT_EQ(left.count("order.job"), 0u);
    // Taken by PDF with printer NONE (not offered to DOC), not taken by "*.htm?", and not named at all.
    EXPECT_EQ(left.count("x.pdf"), 1u);
    EXPECT_EQ(left.count("page.html"), 1u);
    EXPECT_EQ(left.count("loose.tif"), 1u);
}

TEST_F(JobFileTest, OneJobFileIsReadPerPass) {
    WriteFile(folder_ / "1.tif");
    WriteFile(folder_ / "2.tif");
    WriteFile(folder_ / "first.job", "1.tif");
    WriteFile(folder_ / "second.job", "2.tif");

    monitor_.MonitorFolders(false);
    EXPECT_EQ(QueuedFiles(), (std::vector<std::string>{"TIFF:1"}));
    // The second job file and the file it names both wait untouched for the next pass.
    EXPECT_TRUE(fs::exists(folder_ / "second.job"));

    monitor_.MonitorFolders(false);
    EXPECT_EQ(QueuedFiles(), (std::vector<std::string>{"TIFF:1", "TIFF:2"}));
    EXPECT_FALSE(fs::exists(folder_ / "second.job"));
}

TEST_F(JobFileTest, AJobFileNamingAFolderOrAnEmptyLineLocksNothing) {
    fs::create_directory(folder_ / "sub.tif");
    // All three names are directories, so none may be renamed or queued.
    WriteFile(folder_ / "odd.job", "sub.tif\n..\n.\n");
    monitor_.MonitorFolders(false);
    EXPECT_EQ(queue_.Count(), 0);
    EXPECT_TRUE(fs::is_directory(folder_ / "sub.tif"));
}
