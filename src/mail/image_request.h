// Which file an HTML page's request for an image, stylesheet or other resource names. Pages come from
// outside (dropped files, incoming mail), so a request is only ever answered with a regular file inside
// the collection folder: never with another local file, never from the network.
#pragma once

#include <string>
#include <string_view>

struct ImageRequest {
    enum class Outcome {
        kServed,   // `path` is a regular file inside the collection folder
        kMissing,  // a name inside the collection folder where no file is; `path` is that name
        kRefused,  // a network or other scheme, a drive letter, a path that leads out, a symbolic link
    };
    Outcome outcome = Outcome::kRefused;
    std::string path;  // kServed: the file's real path; kMissing: the name that was looked for
};

// Resolves `source` (as the page writes it) against `collectionFolder`: a "file:" URL or a plain path,
// percent escapes decoded, "\" read as "/", "." and ".." taken lexically; a relative name lies in the
// collection folder. Symbolic links below the collection folder are not followed: a request whose way
// passes through one, or that names one, is refused (the folder itself may be reached through a link).
ImageRequest ResolveImageRequest(std::string_view source, const std::string& collectionFolder);
