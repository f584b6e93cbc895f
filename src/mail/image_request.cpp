#include "mail/image_request.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <vector>

#include "core/hex_digit.h"

namespace {

std::string PercentDecoded(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = HexDigitValue(text[i + 1]);
            const int low = HexDigitValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool IsAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The scheme of a URL ("http" of "http://..."), lower case; "" when the text has none. A single letter
// before the colon is a drive letter, not a scheme, and is answered as "drive".
std::string SchemeOf(std::string_view text) {
    size_t i = 0;
    while (i < text.size() &&
           (IsAlpha(text[i]) || (i > 0 && (std::isdigit(static_cast<unsigned char>(text[i])) ||
                                           text[i] == '+' || text[i] == '-' || text[i] == '.')))) {
        ++i;
    }
    if (i == 0 || i >= text.size() || (text[i] != ':' && text[i] != '|')) {
        return {};
    }
    if (i == 1) {
        return "drive";
    }
    if (text[i] == '|') {
        return {};
    }
    std::string scheme(text.substr(0, i));
    for (char& c : scheme) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme;
}

// "/a/./b/../c" becomes "/a/c"; false when ".." would climb above the root.
bool Normalised(const std::string& absolute, std::string& out) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= absolute.size()) {
        size_t slash = absolute.find('/', start);
        if (slash == std::string::npos) {
            slash = absolute.size();
        }
        const std::string part = absolute.substr(start, slash - start);
        if (part == "..") {
            if (parts.empty()) {
                return false;
            }
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    out.clear();
    for (const std::string& part : parts) {
        out += "/" + part;
    }
    if (out.empty()) {
        // Appended rather than assigned: GCC 12 takes `out = "/"` here for an overlapping copy (-Wrestrict).
        out.push_back('/');
    }
    return true;
}

bool Inside(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

// Opens `name` (relative, "a/b/c") below the open folder `folder` one name at a time: each folder on the
// way must be a folder and no link, the last name a regular file and no link. A name is looked at
// (fstatat) before it is opened, so that a link, a pipe or a device is never opened at all; the open itself
// does not follow a link either, for a name swapped in between.
void Walk(int folder, const std::string& name, ImageRequest& request) {
    UniqueFd current;
    int at = folder;
    size_t start = 0;
    while (true) {
        const size_t slash = name.find('/', start);
        const bool last = slash == std::string::npos;
        const std::string part = name.substr(start, last ? std::string::npos : slash - start);
        struct stat info {};
        if (::fstatat(at, part.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) {
                request.outcome = ImageRequest::Outcome::kMissing;
            }
            return;
        }
        if (last) {
            if (!S_ISREG(info.st_mode)) {
                return;
            }
            UniqueFd file(::openat(at, part.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            struct stat opened {};
            if (!file.Valid() || ::fstat(file.Get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
                opened.st_dev != info.st_dev || opened.st_ino != info.st_ino) {
                return;
            }
            request.outcome = ImageRequest::Outcome::kServed;
            request.file = std::move(file);
            request.device = opened.st_dev;
            request.inode = opened.st_ino;
            return;
        }
        if (!S_ISDIR(info.st_mode)) {
            return;
        }
        current.Reset(::openat(at, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!current.Valid()) {
            return;
        }
        at = current.Get();
        start = slash + 1;
    }
}

}  // namespace

ImageRequest ResolveImageRequest(std::string_view source, const std::string& pageFolder,
                                 const std::string& collectionFolder) {
    ImageRequest request;
    if (collectionFolder.empty() || collectionFolder[0] != '/') {
        return request;
    }
    std::string_view rest = source;
    const std::string scheme = SchemeOf(rest);
    if (scheme == "file") {
        rest.remove_prefix(5);
        if (rest.substr(0, 2) == "//") {
            // file://host/path: only an empty host or localhost is this machine.
            rest.remove_prefix(2);
            const size_t slash = rest.find('/');
            const std::string_view host = rest.substr(0, slash);
            if (!host.empty() && host != "localhost") {
                return request;
            }
            rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash);
        }
    } else if (!scheme.empty()) {
        return request;  // http:, https:, ftp:, data:, cid:, a drive letter, ...
    }
    std::string name = PercentDecoded(rest);
    if (name.empty() || name.find('\0') != std::string::npos) {
        return request;
    }
    for (char& c : name) {
        if (c == '\\') {
            c = '/';
        }
    }
    // A drive letter ("C:" or "C|", perhaps after the slash a file URL leaves) names nothing here.
    const size_t drive = name[0] == '/' ? 1 : 0;
    if (name.size() > drive + 1 && IsAlpha(name[drive]) &&
        (name[drive + 1] == ':' || name[drive + 1] == '|')) {
        return request;
    }
    std::string folder;
    if (!Normalised(collectionFolder, folder) || folder == "/") {
        return request;
    }
    std::string besidePage = folder;
    if (name[0] != '/') {
        if (!pageFolder.empty() &&
            (!Normalised(pageFolder, besidePage) || (besidePage != folder && !Inside(besidePage, folder)))) {
            return request;
        }
        name = besidePage + "/" + name;
    }
    std::string lexical;
    if (!Normalised(name, lexical) || !Inside(lexical, folder)) {
        return request;
    }
    request.name = lexical.substr(folder.size() + 1);
    // The collection folder itself may be a link (an installation's choice); nothing below it may.
    const UniqueFd top(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!top.Valid()) {
        return request;
    }
    Walk(top.Get(), request.name, request);
    if (request.outcome != ImageRequest::Outcome::kRefused) {
        request.path = lexical;
    } else {
        request.name.clear();
    }
    return request;
}

bool ReadRequestedFile(const ImageRequest& request, std::string& bytes, size_t limit) {
    bytes.clear();
    if (!request.file.Valid()) {
        return false;
    }
    char buffer[65536];
    off_t offset = 0;
    while (true) {
        const ssize_t got = ::pread(request.file.Get(), buffer, sizeof buffer, offset);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        if (bytes.size() + static_cast<size_t>(got) > limit) {
            return false;
        }
        bytes.append(buffer, static_cast<size_t>(got));
        offset += got;
    }
}
