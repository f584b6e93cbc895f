// A TSFFFile whose pages are listed from bytes in memory, or from its named file while counting how
// often a stream is opened.
#pragma once

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "sff/sff_file.h"

class MemorySFFFile : public TSFFFile {
  public:
    MemorySFFFile() = default;
    explicit MemorySFFFile(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)), in_memory_(true) {}

    // Lists the pages of the bytes given to the constructor.
    void List() { ScanPages(); }
    int StreamsOpened() const { return streams_opened_; }

  protected:
    std::unique_ptr<std::istream> CreateStream() const override {
        ++streams_opened_;
        if (!in_memory_) {
            return TSFFFile::CreateStream();
        }
        return std::make_unique<std::istringstream>(std::string(bytes_.begin(), bytes_.end()));
    }

  private:
    std::vector<std::uint8_t> bytes_;
    bool in_memory_ = false;
    mutable int streams_opened_ = 0;
};
