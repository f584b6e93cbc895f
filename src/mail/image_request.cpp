#include "mail/image_request.h"

#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <cstdlib>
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
        out = "/";
    }
    return true;
}

bool Inside(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

std::string RealPath(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) {
        return {};
    }
    std::string result(real);
    std::free(real);
    return result;
}

}  // namespace

ImageRequest ResolveImageRequest(std::string_view source, const std::string& collectionFolder) {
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
    if (!Normalised(collectionFolder, folder)) {
        return request;
    }
    std::string lexical;
    if (!Normalised(name[0] == '/' ? name : folder + "/" + name, lexical) || !Inside(lexical, folder)) {
        return request;
    }
    // Links are not followed: below the collection folder the real path must be the name as written.
    const std::string realFolder = RealPath(folder);
    if (realFolder.empty()) {
        return request;
    }
    const std::string expected = realFolder + lexical.substr(folder.size());
    struct stat info {};
    if (::lstat(lexical.c_str(), &info) != 0) {
        const size_t slash = expected.find_last_of('/');
        const std::string parent = lexical.substr(0, lexical.find_last_of('/'));
        const std::string realParent = RealPath(parent);
        if (realParent.empty() || realParent == expected.substr(0, slash)) {
            request.outcome = ImageRequest::Outcome::kMissing;
            request.path = lexical;
        }
        return request;
    }
    if (!S_ISREG(info.st_mode) || RealPath(lexical) != expected) {
        return request;
    }
    request.outcome = ImageRequest::Outcome::kServed;
    request.path = expected;
    return request;
}
