#include "engines/html/picture_disposal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "core/collection_files.h"
#include "core/hex_digit.h"
#include "core/lock_marker.h"
#include "platform/file_claim.h"
#include "platform/file_mask.h"
#include "platform/file_placement.h"

namespace {

// Pages longer than this are not read for the names of pictures; such a page keeps every picture.
constexpr off_t kMaxPageBytes = 64 * 1024 * 1024;

// The page's text as its requests are read: percent escapes decoded, "\" made "/".
std::string AsRequests(const std::string& page) {
    std::string out;
    out.reserve(page.size());
    for (size_t i = 0; i < page.size(); ++i) {
        char c = page[i];
        if (c == '%' && i + 2 < page.size()) {
            const int high = HexDigitValue(page[i + 1]);
            const int low = HexDigitValue(page[i + 2]);
            if (high >= 0 && low >= 0) {
                c = static_cast<char>(high * 16 + low);
                i += 2;
            }
        }
        out += c == '\\' ? '/' : c;
    }
    return out;
}

bool ReadPage(int folder, const char* name, std::string& text) {
    const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxPageBytes;
    if (ok) {
        text.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (ok && done < text.size()) {
            const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
            ok = got > 0;
            done += ok ? static_cast<size_t>(got) : 0;
        }
    }
    ::close(fd);
    return ok;
}

// The file names of `pictures` that some page of the folder other than the printed one names. A page that
// cannot be read names them all.
std::vector<bool> WantedElsewhere(const std::vector<ShownPicture>& pictures, const PictureDisposal& how) {
    std::vector<bool> wanted(pictures.size(), false);
    const std::string pageName = how.pagePath.substr(how.pagePath.find_last_of('/') + 1);
    const std::string lockedPage = std::string(LockMarker) + "HTML";
    const FileMask mask(how.pageMask);
    std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(how.collectionFolder.c_str()), ::closedir);
    if (!folder) {
        return std::vector<bool>(pictures.size(), true);
    }
    while (const dirent* entry = ::readdir(folder.get())) {
        const std::string name = entry->d_name;
        const bool queued = name.size() > lockedPage.size() &&
                            name.compare(name.size() - lockedPage.size(), lockedPage.size(), lockedPage) == 0;
        if (name == pageName || name == "." || name == ".." ||
            !(queued || (!how.pageMask.empty() && !CarriesLockMarker(name) && mask.Matches(name)))) {
            continue;
        }
        std::string text;
        if (!ReadPage(::dirfd(folder.get()), name.c_str(), text)) {
            struct stat info {};
            if (::fstatat(::dirfd(folder.get()), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(info.st_mode)) {
                return std::vector<bool>(pictures.size(), true);  // a page that might name anything
            }
            continue;
        }
        text = AsRequests(text);
        for (size_t i = 0; i < pictures.size(); ++i) {
            const std::string leaf = pictures[i].name.substr(pictures[i].name.find_last_of('/') + 1);
            wanted[i] = wanted[i] || text.find(leaf) != std::string::npos;
        }
    }
    return wanted;
}

}  // namespace

void DisposeOfShownPictures(const std::vector<ShownPicture>& pictures, const PictureDisposal& how) {
    if (pictures.empty() || (how.leaveImages && how.imageMoveDir.empty())) {
        return;  // nothing would happen to any of them
    }
    const std::vector<bool> wanted = WantedElsewhere(pictures, how);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const ShownPicture& picture = pictures[i];
        if (wanted[i] || IsSystemFile(picture.name)) {
            continue;
        }
        // Claimed while it is disposed of: a file some server's queue holds (claimed) is left alone, and
        // the claim also tells whether the name still leads to the file that was served.
        const FileClaim claim = FileClaim::Take(picture.path);
        struct stat info {};
        if (!claim.Valid() || !claim.Names(picture.path) || ::lstat(picture.path.c_str(), &info) != 0 ||
            info.st_dev != picture.device || info.st_ino != picture.inode) {
            continue;
        }
        DisposeOfImage(picture.path, how.imageMoveDir, how.leaveImages);
    }
}

void DisposeOfImage(const std::string& imagePath, const std::string& imageMoveDir, bool leaveImages) {
    if (imageMoveDir.empty()) {
        if (!leaveImages) {
            ::unlink(imagePath.c_str());
        }
        return;
    }
    const size_t slash = imagePath.find_last_of('/');
    PlaceFile(imagePath, imageMoveDir, slash == std::string::npos ? imagePath : imagePath.substr(slash + 1),
              leaveImages ? PlaceMode::Copy : PlaceMode::Move);
}
