/*
 * Works out who an account is, with its groups from the user database, and whether that account
 * can change the contents of a folder. ServiceAccount::Current and OwnerOf both build their result
 * through AccountFor, and FolderProblem then weighs it against the folder's owner, group and mode.
 */
#include "app/folder_access.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

ServiceAccount AccountFor(uid_t uid, gid_t primary) {
    ServiceAccount account;
    account.uid = uid;
    account.groups.push_back(primary);
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    // getpwuid_r also returns 0 when the user has no entry, so `found` must be tested too. Such an
    // account keeps its number as name and only the primary group.
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        account.name = found->pw_name;
        int count = 64;
        std::vector<gid_t> groups(static_cast<size_t>(count));
        // When the room for 64 groups is too small, the call returns a negative value and sets
        // count to the number needed, which sizes the second attempt.
        if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0 && count > 64) {
            groups.resize(static_cast<size_t>(count));
            ::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count);
        }
        groups.resize(static_cast<size_t>(std::max(count, 0)));
        for (gid_t group : groups) {
            // The list usually repeats the primary group, which already stands first and must stay
            // there.
            if (std::find(account.groups.begin(), account.groups.end(), group) == account.groups.end()) {
                account.groups.push_back(group);
            }
        }
    } else {
        account.name = std::to_string(uid);
    }
    return account;
}

}  // namespace

ServiceAccount ServiceAccount::Current() {
    return AccountFor(::geteuid(), ::getegid());
}

std::optional<ServiceAccount> ServiceAccount::OwnerOf(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    // The group of the path itself serves only when its owner has no entry in the user database.
    gid_t primary = info.st_gid;
    if (::getpwuid_r(info.st_uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        primary = found->pw_gid;
    }
    return AccountFor(info.st_uid, primary);
}

std::string FolderProblem(const std::string& folder, const ServiceAccount& account) {
    struct stat info;
    if (::stat(folder.c_str(), &info) != 0) {
        return "does not exist";
    }
    if (!S_ISDIR(info.st_mode)) {
        return "is not a folder";
    }
    bool writable;
    if (account.uid == ::geteuid()) {
        writable = ::access(folder.c_str(), W_OK | X_OK) == 0;
    } else if (account.uid == 0) {
        writable = true;
    } else if (account.uid == info.st_uid) {
        // The first class that fits decides alone, as in the kernel: with mode 0077 the owner is
        // refused although group and others may write. Write permission needs search permission
        // beside it, or no file can be created or renamed inside.
        writable = (info.st_mode & S_IWUSR) && (info.st_mode & S_IXUSR);
    } else if (std::find(account.groups.begin(), account.groups.end(), info.st_gid) != account.groups.end()) {
        writable = (info.st_mode & S_IWGRP) && (info.st_mode & S_IXGRP);
    } else {
        writable = (info.st_mode & S_IWOTH) && (info.st_mode & S_IXOTH);
    }
    return writable ? "" : "is not writable for user " + account.name;
}
