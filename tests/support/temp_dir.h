// TempDir: a fresh folder under the system's temporary folder for one test, removed with everything in it at
// the end of its scope. The one temporary-folder helper of the tests; plain C++, so that the sanitizer build
// uses it too.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class TempDir {
  public:
    // The folder is named `prefix` and six random characters.
    explicit TempDir(const std::string& prefix = "kelvane-test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + ".XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Without a final "/".
    const std::string& Path() const { return path_; }
    // The folder with a final "/", as the program folder and collection folders are passed.
    std::string Slashed() const { return path_ + "/"; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    std::string operator/(const std::string& name) const { return File(name); }

    std::string Write(const std::string& name, const std::string& content) const {
        std::string path = File(name);
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

  private:
    std::string path_;
};
