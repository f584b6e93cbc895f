// Which file an HTML page's request for an image, stylesheet or other resource names, and that file opened.
// Pages come from outside (dropped files, incoming mail), so a request is only ever answered with a regular
// file inside the collection folder, reached without following a link: never another local file, never
// the network. Every renderer of pages asks here, and opens nothing itself.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "core/unique_fd.h"

struct ImageRequest {
    enum class Outcome {
        kServed,   // `file` is open: a regular file inside the collection folder
        kMissing,  // a name inside the collection folder where no file is
        kRefused,  // a network or other scheme, a drive letter, a name that leads out, a link, no regular
                   // file
    };
    Outcome outcome = Outcome::kRefused;
    // kServed and kMissing: the collection folder as given ("." and ".." taken out, no final "/"), "/" and
    // `name`. Empty when refused.
    std::string path;
    std::string name;  // the name inside the collection folder, "img/a.gif"
    UniqueFd file;     // kServed: open for reading
    dev_t device = 0;  // kServed: which file was opened
    ino_t inode = 0;
};

// Resolves `source` (as the page writes it) for the page that lies in `pageFolder`: a "file:" URL or a plain
// path, percent escapes decoded, "\" read as "/", "." and ".." taken lexically. A relative name is looked
// for beside the page (never in the process's working folder); an absolute one must lie in
// `collectionFolder`. The folders are absolute paths; `pageFolder` empty is the collection folder, and one
// outside the collection folder has no relative names in it. Below the collection folder the file is
// reached one name at a time without following links (the collection folder itself may be reached
// through one), and nothing but the folders on the way and the served file is ever opened: a refused
// request opens nothing.
ImageRequest ResolveImageRequest(std::string_view source, const std::string& pageFolder,
                                 const std::string& collectionFolder);

// The whole of a served file into `bytes`. False when it is longer than `limit` bytes or cannot be read.
bool ReadRequestedFile(const ImageRequest& request, std::string& bytes, size_t limit);
