// Byte-for-byte copy of one file into a file the caller made for it, with the low-level file calls; it
// reports by result and never throws. Placing a file under a free name is platform/file_placement.h.
#pragma once

// 0 when every byte was written and the destination closed cleanly; -1 when the source cannot be opened
// or read; -2 when the destination cannot be opened, written or closed (or is the source itself).
// The destination is created (mode 0666 less the umask) or emptied; attributes and times are not copied.
int CopyInBlocks(const char* source, const char* destination);
