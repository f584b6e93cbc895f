// Requests of pages from outside: only regular files inside the collection folder are served, reached
// without a link, relative names looked for beside the page; a hostile request opens nothing.
#include "mail/image_request.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Every test gets its own small tree: the collection folder `in` with three plain pictures, two
// more pictures next to it in `root` that no request may reach, and inside `in` a set of links and
// a pipe that look like pictures by name.
class ImageRequestTest : public testing::Test {
  protected:
    void SetUp() override {
        root = dir.Path();
        in = root + "/in";
        fs::create_directories(in + "/img");
        for (const std::string& file : {in + "/logo.gif", in + "/img/a.gif", in + "/pic one.gif",
                                        root + "/outside.gif", root + "/cwd-only.gif"}) {
            std::ofstream(file) << "GIF89a";
        }
        // One link leads out of the collection folder and the other stays within it. Both are
        // expected to be refused, so the link itself decides, not where it points.
        fs::create_symlink(root + "/outside.gif", in + "/link.gif");
        fs::create_symlink(in + "/logo.gif", in + "/inner-link.gif");
        // Through this link up/in/logo.gif names a file that really lies in the collection folder,
        // as img-link/a.gif does through the next one. A check of the fully resolved path alone
        // would let both through.
        fs::create_symlink(root, in + "/up");
        fs::create_symlink(in + "/img", in + "/img-link");
        // Opening a FIFO for reading normally blocks until a writer comes, so a resolver that
        // opened it like a plain file would hang the test instead of failing it.
        ASSERT_EQ(::mkfifo((in + "/pipe.gif").c_str(), 0600), 0);
    }

    TempDir dir{"kelvane-image-request"};
    std::string root;
    std::string in;
};

TEST_F(ImageRequestTest, OnlyRegularFilesInsideTheCollectionFolderAreServed) {
    using O = ImageRequest::Outcome;
    // A working folder that holds a file of the requested name must not matter.
    const fs::path before = fs::current_path();
    // Here cwd-only.gif can be opened by its bare name, yet its row expects kMissing, because the
    // name is looked for only in the page's folder.
    fs::current_path(root);
    const struct {
        std::string source;
        std::string page;  // the page's folder below the collection folder, "" for the folder itself
        O outcome;
        std::string name;  // inside the collection folder, for kServed and kMissing
    } cases[] = {
        {"logo.gif", "", O::kServed, "logo.gif"},
        {"img/a.gif", "", O::kServed, "img/a.gif"},
        {"img\\a.gif", "", O::kServed, "img/a.gif"},
        {"./img/../logo.gif", "", O::kServed, "logo.gif"},
        {"pic%20one.gif", "", O::kServed, "pic one.gif"},
        {"file://" + in + "/pic%20one.gif", "", O::kServed, "pic one.gif"},
        {"file://localhost" + in + "/logo.gif", "", O::kServed, "logo.gif"},
        {in + "/logo.gif", "", O::kServed, "logo.gif"},
        // Beside the page, and up to the collection folder but no further.
        {"a.gif", "img", O::kServed, "img/a.gif"},
        {"../logo.gif", "img", O::kServed, "logo.gif"},
        {"../../outside.gif", "img", O::kRefused, ""},
        {"missing.gif", "", O::kMissing, "missing.gif"},
        {"img/missing.gif", "", O::kMissing, "img/missing.gif"},
        {"cwd-only.gif", "", O::kMissing, "cwd-only.gif"},
        {"nothing/x.gif", "", O::kMissing, "nothing/x.gif"},
        // Leading out.
        {"../outside.gif", "", O::kRefused, ""},
        {"%2e%2e/outside.gif", "", O::kRefused, ""},
        {"img/../../outside.gif", "", O::kRefused, ""},
        {"..\\outside.gif", "", O::kRefused, ""},
        {root + "/outside.gif", "", O::kRefused, ""},
        {"file://" + root + "/outside.gif", "", O::kRefused, ""},
        {"file:///etc/passwd", "", O::kRefused, ""},
        {"/etc/passwd", "", O::kRefused, ""},
        {"/proc/self/environ", "", O::kRefused, ""},
        {in, "", O::kRefused, ""},
        // Links, folders and special files inside.
        {"link.gif", "", O::kRefused, ""},
        {"inner-link.gif", "", O::kRefused, ""},
        {"up/outside.gif", "", O::kRefused, ""},
        {"up/in/logo.gif", "", O::kRefused, ""},
        {"img/../up/in/logo.gif", "", O::kRefused, ""},
        {"up/nothing.gif", "", O::kRefused, ""},
        {"img-link/a.gif", "", O::kRefused, ""},
        {"img", "", O::kRefused, ""},
        {"logo.gif/x.gif", "", O::kRefused, ""},
        {"pipe.gif", "", O::kRefused, ""},
        // Schemes and names of other machines.
        {"http://tracker.example/pixel.gif", "", O::kRefused, ""},
        {"HTTPS://tracker.example/pixel.gif", "", O::kRefused, ""},
        {"ftp://example.org/logo.gif", "", O::kRefused, ""},
        {"//example.org/logo.gif", "", O::kRefused, ""},
        {"data:image/gif;base64,R0lGODlh", "", O::kRefused, ""},
        {"cid:logo", "", O::kRefused, ""},
        {"qrc:/logo.gif", "", O::kRefused, ""},
        {"file://otherhost/logo.gif", "", O::kRefused, ""},
        {"file:///C|/mail/pic%20one.gif", "", O::kRefused, ""},
        {"C:\\mail\\logo.gif", "", O::kRefused, ""},
        {"c|/logo.gif", "", O::kRefused, ""},
        {"logo.gif%00.png", "", O::kRefused, ""},
        {"", "", O::kRefused, ""},
    };
    for (const auto& c : cases) {
        // From the page folder in/img, "../logo.gif" lands on in/logo.gif and is served, while
        // "../../outside.gif" climbs one level further, to root, and is refused.
        const std::string page = c.page.empty() ? in : in + "/" + c.page;
        const ImageRequest request = ResolveImageRequest(c.source, page, in);
        EXPECT_EQ(request.outcome, c.outcome) << c.source;
        EXPECT_EQ(request.name, c.name) << c.source;
        // A missing file still has a name and a path, as "img/missing.gif" shows, though no file
        // is open. A refusal leaves both empty.
        EXPECT_EQ(request.path, c.name.empty() ? "" : in + "/" + c.name) << c.source;
        EXPECT_EQ(request.file.Valid(), c.outcome == O::kServed) << c.source;
        if (c.outcome == O::kServed) {
            struct stat info {};
            ASSERT_EQ(::stat(request.path.c_str(), &info), 0);
            // All the pictures hold the same six bytes, so their content cannot tell which one was
            // opened; the inode can.
            EXPECT_EQ(request.inode, info.st_ino) << c.source;
            std::string bytes;
            EXPECT_TRUE(ReadRequestedFile(request, bytes, 100)) << c.source;
            EXPECT_EQ(bytes, "GIF89a") << c.source;
            // The last argument limits the size in bytes. The six bytes of "GIF89a" fit into 100
            // but not into 5, and a file over the limit makes the read fail instead of returning
            // its first part as a success.
            EXPECT_FALSE(ReadRequestedFile(request, bytes, 5)) << c.source;
        }
    }
    // The working folder belongs to the whole process, so it is set back for the tests that run
    // after this one.
    fs::current_path(before);
}

// The page is passed as "" here, and relative names are then looked for in the collection folder
// itself.
TEST_F(ImageRequestTest, ACollectionFolderGivenWithATrailingSlashOrThroughALinkWorksTheSame) {
    fs::create_symlink(in, root + "/in-link");
    // A link is accepted as the collection folder, since the caller chose it; the ban on links
    // applies to the part of the path below it.
    for (const std::string& folder : {in + "/", root + "/in-link"}) {
        EXPECT_EQ(ResolveImageRequest("logo.gif", "", folder).outcome, ImageRequest::Outcome::kServed)
            << folder;
        EXPECT_EQ(ResolveImageRequest("../outside.gif", "", folder).outcome, ImageRequest::Outcome::kRefused)
            << folder;
    }
}

// Seen from root, "in/logo.gif" would name a real picture in the collection folder, but it is
// refused because the page lies outside. The absolute path to the same picture does not depend on
// the page and is served.
TEST_F(ImageRequestTest, APageOutsideTheCollectionFolderHasNoRelativeNames) {
    EXPECT_EQ(ResolveImageRequest("in/logo.gif", root, in).outcome, ImageRequest::Outcome::kRefused);
    EXPECT_EQ(ResolveImageRequest(in + "/logo.gif", root, in).outcome, ImageRequest::Outcome::kServed);
}

}  // namespace
