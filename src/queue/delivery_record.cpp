/*
 * Keeps a small hidden text file beside a locked file as proof that this very file was delivered.
 * A record is first written and flushed under a temporary name, then renamed into place, so a
 * reader never finds a half-written one under the final name. Prepare does the first half in the
 * calling thread and Preparation flushes in a second thread, while Commit does the rename and
 * flushes the folder. Delivered and RemoveStale compare the file name and identity stored in the
 * record with the file on disk now, so a new file under an old name does not count as delivered.
 */
#include "queue/delivery_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/crc32.h"
#include "core/unique_fd.h"
#include "platform/rename_no_replace.h"

namespace {

constexpr const char* kSuffix = ".delivered";
constexpr const char* kTemporarySuffix = ".tmp";
constexpr const char* kFirstLine = "kelvane delivery record 1";
constexpr size_t kMaxFileNameBytes = 255;

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".")
           : slash == 0               ? std::string("/")
                                      : path.substr(0, slash);
}

// Without a slash, rfind gives npos, and npos + 1 wraps to 0, so the whole path is the leaf.
std::string LeafOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// What tells the file apart from a new one dropped under the same name later: inode, size and
// modification time (the rename that locked it changes none of them; NFS keeps all three).
std::string IdentityOf(const std::string& path) {
    struct stat info {};
    // lstat does not follow a link, so a link gets an empty identity, as a missing file does.
    // Callers take empty as "no such file".
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return {};
    }
    // The nanoseconds are not padded with zeros: 5 ns after second 12 reads "12.5". The text is
    // only compared for equality, never read back as a time.
    return std::to_string(info.st_ino) + " " + std::to_string(info.st_size) + " " +
           std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
}

// For a person reading the record: which server wrote it.
std::string HostName() {
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    return host;
}

struct Contents {
    std::string fileName;
    std::string identity;
};

// True only when the first line matches and both fields are there. Other lines, such as host and
// pid, are skipped.
bool Read(const std::string& recordPath, Contents& contents) {
    std::ifstream in(recordPath);
    std::string first;
    if (!std::getline(in, first) || first != kFirstLine) {
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("file ", 0) == 0) {
            contents.fileName = line.substr(5);
        } else if (line.rfind("identity ", 0) == 0) {
            contents.identity = line.substr(9);
        }
    }
    return !contents.fileName.empty() && !contents.identity.empty();
}

// A rename is an entry in the folder, so flushing the file alone would not keep it through a power
// cut.
bool SyncFolder(const std::string& folder) {
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.Valid() && ::fsync(fd.Get()) == 0;
}

// Reads errno, so it has to run before any other call that could change it, such as the unlink
// that cleans up.
std::string Describe(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// The record's text written under its temporary name, not yet flushed; an invalid descriptor with
// `problem` set when it could not be.
UniqueFd WriteTemporary(const std::string& lockedPath, std::string& temporary, std::string& problem) {
    const std::string identity = IdentityOf(lockedPath);
    if (identity.empty()) {
        problem = "the locked file " + lockedPath + " is not there";
        return {};
    }
    temporary = DeliveryRecord::PathOf(lockedPath) + kTemporarySuffix;
    const std::string text = std::string(kFirstLine) + "\nfile " + LeafOf(lockedPath) + "\nidentity " +
                             identity + "\nhost " + HostName() + "\npid " + std::to_string(::getpid()) + "\n";
    // Only the server holding the locked file's claim writes its record; a temporary already there was
    // left by a server that died before its delivery.
    ::unlink(temporary.c_str());
    UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (!fd.Valid()) {
        problem = Describe("cannot create", temporary);
        return {};
    }
    if (::write(fd.Get(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        problem = Describe("cannot write", temporary);
        ::unlink(temporary.c_str());
        return {};
    }
    return fd;
}

}  // namespace

std::string DeliveryRecord::PathOf(const std::string& lockedPath) {
    const std::string name = LeafOf(lockedPath);
    std::string leaf = "." + name + kSuffix;
    // Room for the temporary's suffix too.
    const size_t room = kMaxFileNameBytes - std::strlen(kTemporarySuffix);
    // The limit is 255 - 4 = 251 bytes, and the dot and suffix take 11, so names up to 240 bytes
    // stay whole. A longer one keeps its first 231 bytes: 1 + 231 + 9 for the checksum + 10 = 251.
    // The checksum covers the full name, to tell apart long names that begin alike.
    if (leaf.size() > room) {
        char checksum[16];
        std::snprintf(checksum, sizeof checksum, "~%08x", Crc32(name.data(), name.size()));
        leaf = "." + name.substr(0, room - 1 - std::strlen(checksum) - std::strlen(kSuffix)) + checksum +
               kSuffix;
    }
    return FolderOf(lockedPath) + "/" + leaf;
}

bool DeliveryRecord::Prepare(const std::string& lockedPath, std::string& problem) {
    std::string temporary;
    UniqueFd fd = WriteTemporary(lockedPath, temporary, problem);
    if (!fd.Valid()) {
        return false;
    }
    if (::fsync(fd.Get()) != 0) {
        problem = Describe("cannot write", temporary);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

// The initializer of fd_ fills temporary_ and problem_, so both must be declared before fd_ in the
// class. From here until the join, fd_ and flushError_ belong to the flushing thread.
DeliveryRecord::Preparation::Preparation(const std::string& lockedPath)
    : fd_(WriteTemporary(lockedPath, temporary_, problem_)) {
    if (fd_.Valid()) {
        flush_ = std::thread([this] { flushError_ = ::fsync(fd_.Get()) == 0 ? 0 : errno; });
    }
}

DeliveryRecord::Preparation::~Preparation() {
    // Destroying a thread that is still joinable ends the process, and the thread uses members of
    // this object. The temporary stays on disk.
    if (flush_.joinable()) {
        flush_.join();
    }
}

bool DeliveryRecord::Preparation::Written(std::string& problem) const {
    if (fd_.Valid()) {
        return true;
    }
    problem = problem_;
    return false;
}

bool DeliveryRecord::Preparation::Wait(std::string& problem) {
    if (flush_.joinable()) {
        flush_.join();
    }
    if (!fd_.Valid()) {
        problem = problem_;
        return false;
    }
    if (flushError_ != 0) {
        // Only the first failed call deletes the temporary; a later one could hit a file written
        // under that name since.
        if (!waited_) {
            ::unlink(temporary_.c_str());
        }
        waited_ = true;
        // errno is separate for each thread, so the flush's error is carried over in flushError_
        // and put back for Describe.
        errno = flushError_;
        problem = Describe("cannot write", temporary_);
        return false;
    }
    waited_ = true;
    return true;
}

bool DeliveryRecord::Commit(const std::string& lockedPath, std::string& problem) {
    const std::string record = PathOf(lockedPath);
    const std::string temporary = record + kTemporarySuffix;
    struct stat info {};
    // A temporary already there is renamed as it stands, so the caller must first have had success
    // from Prepare or Wait. Without one, it is written and flushed now.
    if (::lstat(temporary.c_str(), &info) != 0 && !Prepare(lockedPath, problem)) {
        return false;
    }
    if (!RenameNoReplace(temporary, record)) {
        // Saved because the unlink and Delivered below can overwrite errno.
        const int error = errno;
        ::unlink(temporary.c_str());
        // An existing record is never replaced. It counts as success only if it describes this
        // same file; one left by an earlier file of that name makes Commit fail.
        if (error == EEXIST && Delivered(lockedPath)) {
            return true;  // recorded already
        }
        errno = error;
        problem = Describe("cannot rename into place", record);
        return false;
    }
    // The rename alone makes the record count for a server that dies now; the flush makes it survive a
    // power cut.
    if (!SyncFolder(FolderOf(record))) {
        // The record is already in place at this point, so Delivered finds it although Commit
        // reports failure.
        problem = Describe("cannot flush the folder of", record);
        return false;
    }
    return true;
}

bool DeliveryRecord::Write(const std::string& lockedPath, std::string& problem) {
    return Prepare(lockedPath, problem) && Commit(lockedPath, problem);
}

bool DeliveryRecord::Delivered(const std::string& lockedPath) {
    Contents contents;
    if (!Read(PathOf(lockedPath), contents)) {
        return false;
    }
    const std::string identity = IdentityOf(lockedPath);
    // The name is compared too, since shortened record names rest on a checksum that two names
    // could share.
    return contents.fileName == LeafOf(lockedPath) && !identity.empty() && contents.identity == identity;
}

void DeliveryRecord::Remove(const std::string& lockedPath) {
    const std::string record = PathOf(lockedPath);
    ::unlink(record.c_str());
    ::unlink((record + kTemporarySuffix).c_str());
}

// Returns how many files were really deleted. A folder that cannot be listed ends the loop quietly
// with the count so far.
int DeliveryRecord::RemoveStale(const std::string& folder) {
    int removed = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string leaf = it->path().filename().string();
        const auto endsWith = [&leaf](const std::string& suffix) {
            return leaf.size() > suffix.size() + 1 && leaf[0] == '.' &&
                   leaf.compare(leaf.size() - suffix.size(), std::string::npos, suffix) == 0;
        };
        const bool temporary = endsWith(std::string(kSuffix) + kTemporarySuffix);
        if (!endsWith(kSuffix) && !temporary) {
            continue;
        }
        const std::string path = it->path().string();
        Contents contents;
        if (!Read(path, contents)) {
            continue;  // not one of ours
        }
        const std::string lockedPath = folder + "/" + contents.fileName;
        // The record must carry the name PathOf would give it: for "a.pdf" that is
        // ".a.pdf.delivered", plus ".tmp" for a temporary.
        const std::string expected = LeafOf(PathOf(lockedPath)) + (temporary ? kTemporarySuffix : "");
        // A stored name with a slash would lead out of this folder. If the locked file is gone its
        // identity is empty, which never equals a stored one, so its record goes as well.
        if (contents.fileName.find('/') != std::string::npos || expected != leaf ||
            IdentityOf(lockedPath) != contents.identity) {
            if (::unlink(path.c_str()) == 0) {
                ++removed;
            }
        }
    }
    return removed;
}
