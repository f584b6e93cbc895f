// Fuzzes the resolution of image requests against a collection folder that holds files, a folder, links
// leading out and back in, and a neighbour outside. A crash is a finding, and so is any answer that is not
// a regular file inside the collection folder reached without a link.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "mail/image_request.h"

namespace {

struct Folders {
    std::string root;
    std::string in;
};

const Folders& Sandbox() {
    static const Folders folders = [] {
        char pattern[] = "/tmp/kelvane-fuzz-request-XXXXXX";
        if (!::mkdtemp(pattern)) {
            std::abort();
        }
        Folders made{pattern, std::string(pattern) + "/in"};
        ::mkdir(made.in.c_str(), 0700);
        ::mkdir((made.in + "/img").c_str(), 0700);
        for (const std::string& file : {made.in + "/logo.gif", made.in + "/img/a.gif",
                                        made.in + "/pic one.gif", made.root + "/outside.gif"}) {
            std::ofstream(file) << "GIF89a";
        }
        (void)::symlink((made.root + "/outside.gif").c_str(), (made.in + "/link.gif").c_str());
        (void)::symlink(made.root.c_str(), (made.in + "/up").c_str());
        // Kept apart from the folder strings, which are destroyed before the exit handler runs.
        static const std::string* const removed = new std::string(made.root);
        std::atexit([] { std::filesystem::remove_all(*removed); });
        return made;
    }();
    return folders;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Folders& folders = Sandbox();
    const std::string source(reinterpret_cast<const char*>(data), size);
    const ImageRequest request = ResolveImageRequest(source, folders.in + "/img", folders.in);
    if (request.outcome == ImageRequest::Outcome::kServed) {
        struct stat info {};
        if (request.path.compare(0, folders.in.size() + 1, folders.in + "/") != 0 ||
            request.path.find("/up/") != std::string::npos ||
            request.path.find("/link.gif") != std::string::npos ||
            ::lstat(request.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            std::abort();
        }
    }
    if (request.outcome == ImageRequest::Outcome::kMissing &&
        request.path.compare(0, folders.in.size() + 1, folders.in + "/") != 0) {
        std::abort();
    }
    return 0;
}
