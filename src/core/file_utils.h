// File helpers: byte-for-byte copy and move of one file with the low-level file calls. They report by
// result and never throw.
#pragma once

// 0 when every byte was written and the destination closed cleanly; -1 when the source cannot be opened
// or read; -2 when the destination cannot be opened, written or closed (or is the source itself).
// The destination is created (mode 0666 less the umask) or emptied; attributes and times are not copied.
int CopyInBlocks(const char* source, const char* destination);

// CopyInBlocks, then on success deletes the source: 0 deleted, -1 not deleted (both files stay).
// On a failed copy returns its result and keeps the source.
int CopyThenDelete(const char* source, const char* destination);
