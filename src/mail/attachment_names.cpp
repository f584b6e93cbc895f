/*
 * Turns the name a message part carries into a file name that is free to use. Take cleans the
 * name, falls back on the part's index and MIME type when nothing is left, then tries numbered
 * candidates until one is neither in `used_` nor reported by the `taken_` callback. `used_` grows
 * with each call, so one AttachmentNames has to serve all parts of a message.
 */
#include "mail/attachment_names.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace {

bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

// The longest prefix of `text` of at most `bytes` bytes that does not end inside a UTF-8 sequence.
std::string CutAtCharacter(const std::string& text, size_t bytes) {
    if (text.size() <= bytes) {
        return text;
    }
    size_t end = bytes;
    // text[end] is the first byte left out: while it is a continuation byte, the cut would split a
    // character. Cutting 61 C3 A9 at 2 finds A9, steps back to C3 and keeps only 61.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

// Splits at the last full stop when what follows is a short extension (1 to 10 characters, no blank).
std::pair<std::string, std::string> SplitExtension(const std::string& name) {
    const size_t dot = name.find_last_of('.');
    // The lengths count the full stop, so 2 to 11 means one to ten characters after it.
    if (dot == std::string::npos || dot == 0 || name.size() - dot > 11 || name.size() - dot < 2 ||
        name.find(' ', dot) != std::string::npos) {
        return {name, ""};
    }
    return {name.substr(0, dot), name.substr(dot)};
}

}  // namespace

std::string PlainFileName(std::string_view name) {
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos) {
        name.remove_prefix(slash + 1);
    }
    std::string plain;
    for (char c : name) {
        if (IsControl(static_cast<unsigned char>(c))) {
            continue;
        }
        // Characters that would mean something else in the page's markup or in an image request's URL.
        plain += std::string_view("\"<>#%?&|:*").find(c) == std::string_view::npos ? c : '_';
    }
    // Trimming follows the removal of control characters, so that none can shield a leading dot. A
    // name like ".." ends here as empty.
    const size_t first = plain.find_first_not_of(".- ");
    if (first == std::string::npos) {
        return {};
    }
    plain.erase(0, first);
    while (!plain.empty() && (plain.back() == '.' || plain.back() == ' ')) {
        plain.pop_back();
    }
    return plain;
}

std::string ExtensionForType(std::string_view mimeType) {
    std::string type(mimeType);
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static const std::pair<const char*, const char*> kTypes[] = {
        {"application/pdf", ".pdf"},    {"image/png", ".png"},      {"image/jpeg", ".jpg"},
        {"image/jpg", ".jpg"},          {"image/pjpeg", ".jpg"},    {"image/gif", ".gif"},
        {"image/bmp", ".bmp"},          {"image/x-bmp", ".bmp"},    {"image/tiff", ".tif"},
        {"image/x-wmf", ".wmf"},        {"image/wmf", ".wmf"},      {"text/plain", ".txt"},
        {"text/html", ".html"},         {"text/rtf", ".rtf"},       {"application/rtf", ".rtf"},
        {"application/msword", ".doc"}, {"message/rfc822", ".eml"},
    };
    for (const auto& [name, extension] : kTypes) {
        if (type == name) {
            return extension;
        }
    }
    return ".bin";
}

AttachmentNames::AttachmentNames(std::string prefix, std::function<bool(const std::string&)> taken)
    : prefix_(std::move(prefix)), taken_(std::move(taken)) {}

std::string AttachmentNames::Take(std::string_view name, std::string_view mimeType, int index) {
    std::string plain = PlainFileName(name);
    if (plain.empty()) {
        plain = "attachment-" + std::to_string(index) + ExtensionForType(mimeType);
    }
    auto [base, extension] = SplitExtension(plain);
    for (int number = 1;; ++number) {
        const std::string suffix = number == 1 ? std::string() : "_" + std::to_string(number);
        // The suffix counts too, so the base is cut anew for each number. A 20-byte prefix, "_2",
        // ".pdf" and the lock room make 38 and leave 217 bytes; a sum past the limit gives 0
        // instead of wrapping round.
        const size_t fixed = prefix_.size() + suffix.size() + extension.size() + kLockRoom;
        const size_t room = fixed < kMaxFileNameBytes ? kMaxFileNameBytes - fixed : 0;
        std::string candidate = CutAtCharacter(base, room) + suffix + extension;
        // `used_` holds names without the prefix, while `taken_` is asked about the whole name and
        // may be unset.
        if (used_.count(candidate) == 0 && !(taken_ && taken_(prefix_ + candidate))) {
            used_.insert(candidate);
            return candidate;
        }
    }
}
