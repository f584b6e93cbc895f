// Renaming that never replaces an existing file, as a Windows rename does. Locking a collected file,
// unlocking it and the print log's rename lock all depend on a rename failing when the target exists.
#pragma once

#include <string>

// Renames `from` to `to`. Fails (returns false, errno EEXIST) when `to` exists and never replaces it.
// Uses renameat2(RENAME_NOREPLACE); on a file system that does not support it (EINVAL, ENOSYS) it falls
// back to RenameByLink. On failure errno tells why and both names are as they were.
bool RenameNoReplace(const std::string& from, const std::string& to);

// The fallback: link() `from` to `to` (atomic, fails with EEXIST when `to` exists), then unlink `from`.
// Works for files only, not directories, and needs a file system with hard links.
bool RenameByLink(const std::string& from, const std::string& to);
