// Whether a folder can serve as a collection or destination folder for the account the server runs as:
// it must exist, be a folder, and let that account create, rename and delete files in it. The settings
// tool usually runs as another user (root or an administrator) than the service, so the answer is worked
// out from the folder's owner, group and mode for that account, not from this process's own access.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

struct ServiceAccount {
    uid_t uid = 0;
    std::vector<gid_t> groups;  // primary group first
    std::string name;

    static ServiceAccount Current();
    // The account that owns `path` (the program folder of an installation belongs to its service user);
    // nullopt when `path` cannot be examined.
    static std::optional<ServiceAccount> OwnerOf(const std::string& path);
};

// Empty when `folder` is usable by `account`; otherwise what is wrong, as "does not exist", "is not a
// folder" or "is not writable for user NAME".
std::string FolderProblem(const std::string& folder, const ServiceAccount& account);
