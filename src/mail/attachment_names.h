// Names for the files an incoming message's parts are saved as. A part's name comes from the message, that
// is from outside: it is reduced to a plain file name before it becomes part of a path, and two parts never
// get the same file.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>

// The name a message part gives itself reduced to a plain file name: the text after the last "/" or "\",
// without control characters, without leading dots, dashes and blanks and without trailing dots and blanks,
// and with the characters that mean something in markup or URLs (" < > # % ? & | : *) made "_".
// "" when nothing is left.
std::string PlainFileName(std::string_view name);

// The extension (with its full stop) for a MIME type, ".bin" for one not known.
std::string ExtensionForType(std::string_view mimeType);

class AttachmentNames {
  public:
    // Every name is saved as `prefix` + name (the flat message name and an underscore). `taken` tells
    // whether a file of that whole name exists already, so that no file is ever replaced.
    static constexpr size_t kMaxFileNameBytes = 255;
    // Room kept for the lock marker and type name that collection adds to the name without its extension.
    static constexpr size_t kLockRoom = 12;

    AttachmentNames(std::string prefix, std::function<bool(const std::string& fileName)> taken);

    // The name A for part number `index` (from 1): PlainFileName of `name`, or "attachment-<index>" with the
    // extension of `mimeType` when that is empty; cut on a character boundary, keeping a short extension,
    // so that prefix + A with the lock room fits in kMaxFileNameBytes; "_2", "_3", ... before the extension
    // when the name is already used in this message or by an existing file.
    std::string Take(std::string_view name, std::string_view mimeType, int index);

  private:
    std::string prefix_;
    std::function<bool(const std::string&)> taken_;
    std::set<std::string> used_;
};
