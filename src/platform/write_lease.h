// Asks the kernel whether any process holds a file open for writing, in four system calls: a read lease
// can only be taken on a file that nobody has open for writing (nor maps writable, nor runs). Far cheaper
// than reading every process's descriptors in /proc (OpenWriters), so the file search asks this first and
// /proc only about the files for which it gets no answer.
#pragma once

#include <sys/types.h>

// True only when the kernel confirms that no process on this machine has `name` (in the folder open as
// `dirFd`; never through a link) open for writing, and the file is still (device, inode). False when it
// cannot tell: leases are off or not supported by the file system, the file belongs to another user (a
// lease needs the owner or CAP_LEASE), a writer or a running program holds it, or it changed.
bool NoProcessWrites(int dirFd, const char* name, dev_t device, ino_t inode);
