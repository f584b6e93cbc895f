/*
 * Hashes a file by streaming it through OpenSSL's SHA-256 in blocks of 256 KiB, so memory use does
 * not grow with the file. The descriptor and the digest context are held by owning objects, which
 * release them on every return. Both results are stored only after the digest is finished, so a
 * false return leaves the caller's values untouched. The warm-up function is optional and affects
 * only when OpenSSL does its setup, not the digests.
 */
#include "core/file_sha256.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "core/unique_fd.h"

bool FileSha256(const std::string& path, int64_t& size, std::string& hexDigest) {
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.Valid()) {
        return false;
    }
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
        return false;
    }
    std::vector<unsigned char> buffer(256 * 1024);
    int64_t total = 0;
    for (;;) {
        const ssize_t got = ::read(file.Get(), buffer.data(), buffer.size());
        // A signal that interrupts the read before any data arrived is no failure; the same read
        // is tried again.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            break;
        }
        EVP_DigestUpdate(context.get(), buffer.data(), static_cast<size_t>(got));
        total += got;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) {
        return false;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    hexDigest.clear();
    for (unsigned int i = 0; i < length; ++i) {
        // High half first, so byte 0xA7 becomes "a7"; the 32 digest bytes give 64 digits.
        hexDigest += kHex[digest[i] >> 4];
        hexDigest += kHex[digest[i] & 0xF];
    }
    size = total;
    return true;
}

void PrepareSha256() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest("", 0, digest, &length, EVP_sha256(), nullptr);
}
