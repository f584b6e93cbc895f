// Fuzzes the message conversion on whole message files: read, name the parts, build the page and save the
// parts into a collection folder of its own. A crash is a finding, and so is any file that appears outside
// that folder or in a folder below it, or a part name that is not a plain file name.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "mail/attachment_names.h"
#include "mail/email_page.h"
#include "mail/mail_message.h"
#include "mail/new_file.h"

namespace {

const std::string& Sandbox() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/kelvane-fuzz-mail-XXXXXX";
        if (!::mkdtemp(pattern)) {
            std::abort();
        }
        // Kept apart from the folder string, which is destroyed before the exit handler runs.
        static const std::string* const removed = new std::string(pattern);
        std::atexit([] { std::filesystem::remove_all(*removed); });
        return std::string(pattern);
    }();
    return folder;
}

// The collection folder is inside the sandbox, so that a file written beside it would be seen.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        ::closedir(dir);
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& sandbox = Sandbox();
    const std::string collection = sandbox + "/in";
    ::mkdir(collection.c_str(), 0700);
    MailMessage message;
    try {
        message = ReadMailMessage(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const MailParseError&) {
        return 0;
    }
    AttachmentNames names("msg_eml_", nullptr);
    std::vector<std::string> partNames;
    for (size_t i = 0; i < message.parts.size(); ++i) {
        const std::string name = names.Take(message.parts[i].fileName, message.parts[i].mimeType, int(i) + 1);
        if (name.empty() || name.find('/') != std::string::npos || name.find('\0') != std::string::npos ||
            name == "." || name == "..") {
            std::abort();
        }
        partNames.push_back(name);
    }
    EmailPageOptions options;
    options.flatName = "msg_eml";
    options.printTitle = true;
    options.formatDate = [](std::time_t) { return std::string("date"); };
    const EmailPage page = BuildEmailPage(message, partNames, options);
    if (page.html.size() < 2 || page.html.compare(page.html.size() - 2, 2, "\r\n") != 0) {
        std::abort();
    }
    WriteNewFile(collection + "/msg_eml.html", page.html);
    for (size_t i = 0; i < partNames.size(); ++i) {
        WriteNewFile(collection + "/msg_eml_" + partNames[i], message.parts[i].bytes);
    }
    const std::vector<std::string> outside = Entries(sandbox);
    if (outside.size() != 1 || outside[0] != "in") {
        std::abort();
    }
    for (const std::string& name : Entries(collection)) {
        const std::string path = collection + "/" + name;
        if (::unlink(path.c_str()) != 0) {
            std::abort();  // a folder: something was written below the collection folder
        }
    }
    return 0;
}
