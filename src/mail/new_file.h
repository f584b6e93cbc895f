// Writing a file the system makes for itself (an e-mail page, a saved attachment, a message brought in)
// without ever replacing or writing through something that is already there.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <string>
#include <string_view>

// Creates `path` (it must not exist; a symbolic link is not followed), writes `bytes` and closes it; when
// `modified` is not 0 it becomes the file's modification time. False on any failure, after removing
// whatever was created.
bool WriteNewFile(const std::string& path, std::string_view bytes, std::time_t modified = 0);

// Creates `path` as above with the whole content of the open file `source` (read from its start), and the
// read, write and execute bits of `mode` exactly (not narrowed by the umask; never set-user-ID and the like).
// False on any failure, after removing whatever was created.
bool CopyToNewFile(int source, const std::string& path, mode_t mode);
