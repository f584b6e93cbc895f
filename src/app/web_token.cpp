/*
 * Supplies the token from the program folder and compares one that was presented with it. WebToken
 * takes an existing file as it is and otherwise writes a new one; an empty result means there is
 * no usable token, and SameToken then refuses whatever is given.
 */
#include "app/web_token.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace {

constexpr const char* kFileName = "web-token";

std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::string token;
    std::getline(in, token);
    return token;
}

}  // namespace

std::string WebToken(const std::string& programFolder, std::string& problem) {
    const std::string path = programFolder + kFileName;
    struct stat existing {};
    // lstat does not follow links, so even a link that leads nowhere counts as an existing file
    // and is not replaced.
    if (::lstat(path.c_str(), &existing) == 0) {
        // One the administrator wrote is used as it stands, never replaced.
        std::string token = Read(path);
        if (token.size() < 16) {
            problem = path + " holds no token of at least 16 characters; web console actions are refused";
            return {};
        }
        return token;
    }
    // 32 random bytes, filled as 8 words of 4 bytes, become 64 hexadecimal characters.
    QByteArray random(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
    const std::string token = random.toHex().toStdString();
    const std::string line = token + "\n";
    // O_EXCL makes the call fail if the name has appeared since the lstat. The file starts
    // readable by its owner alone; the group gets access below, after it has been set.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        problem = "cannot make " + path + ": " + std::strerror(errno);
        return {};
    }
    struct stat folder {};
    // The owner stays as it is (-1). A failure is reported in `problem`, but the token is still
    // written and returned.
    if (::stat(programFolder.c_str(), &folder) == 0 &&
        ::fchown(fd, static_cast<uid_t>(-1), folder.st_gid) != 0) {
        problem = "cannot give " + path + " the group of " + programFolder + ": " + std::strerror(errno);
    }
    bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    // The call stands before "&& ok" so that it runs after a failed step too; likewise the close
    // below.
    ok = ::fchmod(fd, 0640) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        problem = "cannot write " + path + ": " + std::strerror(errno);
        ::unlink(path.c_str());  // made by this call just now
        return {};
    }
    return token;
}

bool SameToken(const std::string& given, const std::string& token) {
    if (token.empty() || given.size() != token.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (size_t i = 0; i < token.size(); ++i) {
        difference |= static_cast<unsigned char>(given[i] ^ token[i]);
    }
    return difference == 0;
}
