// The SHA-256 of a file's bytes, as the job history records a file: OpenSSL's, which uses the processor's
// SHA instructions where it has them (several times the speed of a portable implementation).
#pragma once

#include <cstdint>
#include <string>

// Reads `path` whole; true with its size and lower-case hex digest, false when it cannot be opened or read.
bool FileSha256(const std::string& path, int64_t& size, std::string& hexDigest);

// Loads what OpenSSL sets up on its first digest (its provider, the algorithm's implementation), a few
// milliseconds that would otherwise fall on the first job.
void PrepareSha256();
