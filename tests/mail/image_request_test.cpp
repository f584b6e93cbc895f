// Image requests of pages from outside: only regular files inside the collection folder are answered, after
// percent escapes, file URLs, ".." and symbolic links are taken into account.
#include "mail/image_request.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

class ImageRequestTest : public testing::Test {
  protected:
    void SetUp() override {
        root = dir.Path();
        in = root + "/in";
        fs::create_directories(in + "/img");
        for (const std::string& file :
             {in + "/logo.gif", in + "/img/a.gif", in + "/pic one.gif", root + "/outside.gif"}) {
            std::ofstream(file) << "GIF89a";
        }
        fs::create_symlink(root + "/outside.gif", in + "/link.gif");
        fs::create_symlink(in + "/logo.gif", in + "/inner-link.gif");
        fs::create_symlink(root, in + "/up");
    }

    TempDir dir{"kelvane-image-request"};
    std::string root;
    std::string in;
};

TEST_F(ImageRequestTest, OnlyFilesInsideTheCollectionFolderAreServed) {
    using O = ImageRequest::Outcome;
    const struct {
        std::string source;
        O outcome;
        std::string path;  // relative to the collection folder; "" when refused
    } cases[] = {
        {"logo.gif", O::kServed, "logo.gif"},
        {"img/a.gif", O::kServed, "img/a.gif"},
        {"img\\a.gif", O::kServed, "img/a.gif"},
        {"./img/../logo.gif", O::kServed, "logo.gif"},
        {"pic%20one.gif", O::kServed, "pic one.gif"},
        {"file://" + in + "/pic%20one.gif", O::kServed, "pic one.gif"},
        {"file://localhost" + in + "/logo.gif", O::kServed, "logo.gif"},
        {in + "/logo.gif", O::kServed, "logo.gif"},
        {"missing.gif", O::kMissing, "missing.gif"},
        {"img/missing.gif", O::kMissing, "img/missing.gif"},
        {"../outside.gif", O::kRefused, ""},
        {"%2e%2e/outside.gif", O::kRefused, ""},
        {"img/../../outside.gif", O::kRefused, ""},
        {"..\\outside.gif", O::kRefused, ""},
        {root + "/outside.gif", O::kRefused, ""},
        {"file://" + root + "/outside.gif", O::kRefused, ""},
        {"file:///etc/passwd", O::kRefused, ""},
        {"/etc/passwd", O::kRefused, ""},
        {"link.gif", O::kRefused, ""},
        {"inner-link.gif", O::kRefused, ""},
        {"up/outside.gif", O::kRefused, ""},
        {"up/in/logo.gif", O::kRefused, ""},
        {"img/../up/in/logo.gif", O::kRefused, ""},
        {"up/nothing.gif", O::kRefused, ""},
        {"img", O::kRefused, ""},
        {"http://tracker.example/pixel.gif", O::kRefused, ""},
        {"HTTPS://tracker.example/pixel.gif", O::kRefused, ""},
        {"ftp://example.org/logo.gif", O::kRefused, ""},
        {"//example.org/logo.gif", O::kRefused, ""},
        {"data:image/gif;base64,R0lGODlh", O::kRefused, ""},
        {"cid:logo", O::kRefused, ""},
        {"file://otherhost/logo.gif", O::kRefused, ""},
        {"file:///C|/mail/pic%20one.gif", O::kRefused, ""},
        {"C:\\mail\\logo.gif", O::kRefused, ""},
        {"c|/logo.gif", O::kRefused, ""},
        {"logo.gif%00.png", O::kRefused, ""},
        {"", O::kRefused, ""},
    };
    const std::string realIn = fs::canonical(in).string();
    for (const auto& c : cases) {
        const ImageRequest request = ResolveImageRequest(c.source, in);
        EXPECT_EQ(request.outcome, c.outcome) << c.source;
        if (c.outcome == O::kServed) {
            EXPECT_EQ(request.path, realIn + "/" + c.path) << c.source;
        } else if (c.outcome == O::kMissing) {
            EXPECT_EQ(request.path, in + "/" + c.path) << c.source;
        }
    }
}

TEST_F(ImageRequestTest, ACollectionFolderGivenWithATrailingSlashOrThroughALinkWorksTheSame) {
    fs::create_symlink(in, root + "/in-link");
    for (const std::string& folder : {in + "/", root + "/in-link"}) {
        EXPECT_EQ(ResolveImageRequest("logo.gif", folder).outcome, ImageRequest::Outcome::kServed) << folder;
        EXPECT_EQ(ResolveImageRequest("../outside.gif", folder).outcome, ImageRequest::Outcome::kRefused)
            << folder;
    }
}

}  // namespace
