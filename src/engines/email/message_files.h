// Moving the files an e-mail step made (the message, its inline pictures) to where they go once their
// page printed, without ever replacing a file that is there.
#pragma once

#include <string>

// Moves `source` into `folder` as `name`, or under the first free name_2.ext, ... when that is taken: a
// rename on the same file system, else a copy (with the file's permission bits) and the source removed
// once the copy is whole. False when the file stays where it was.
bool MoveToFreeName(const std::string& source, const std::string& folder, const std::string& name);
