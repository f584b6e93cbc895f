/*
 * Lists a file's pages by checking the document header, seeking to the first page and letting each
 * TSFFGraphic load its own records from one shared stream. The loop relies on every load leaving
 * the stream at the next page header.
 */
#include "sff/sff_file.h"

#include <filesystem>
#include <fstream>

#include "sff/esff.h"
#include "sff/sff_consts.h"
#include "sff/sff_records.h"

namespace {

void ReadExact(std::istream& in, void* to, std::size_t count) {
    if (!in.read(static_cast<char*>(to), static_cast<std::streamsize>(count))) {
        throw std::ios_base::failure("stream read error");
    }
}

std::uint8_t ReadByte(std::istream& in) {
    std::uint8_t byte = 0;
    ReadExact(in, &byte, 1);
    return byte;
}

}  // namespace

void TSFFFile::SetFilename(const std::string& name) {
    if (name == filename_) {
        return;
    }
    ClearPageList();
    // Stored before the scan because CreateStream opens this name; it stays set if the scan
    // throws.
    filename_ = name;
    std::error_code error;
    // With the error code overload, a failed file check counts as "not a regular file" instead of
    // throwing.
    if (!filename_.empty() && std::filesystem::is_regular_file(filename_, error)) {
        ScanPages();
    }
}

TSFFGraphic* TSFFFile::GetGraphics(int index) const {
    if (index < 0 || index >= GetPageCount()) {
        return nullptr;
    }
    return pages_[static_cast<std::size_t>(index)].get();
}

std::unique_ptr<std::istream> TSFFFile::CreateStream() const {
    auto stream = std::make_unique<std::ifstream>(filename_, std::ios::binary);
    if (!*stream) {
        throw std::ios_base::failure("cannot open " + filename_);
    }
    return stream;
}

void TSFFFile::ScanPages() {
    std::unique_ptr<std::istream> stream = CreateStream();
    ReadExact(*stream, header_.data(), header_.size());
    if (header_[0] != 'S' || header_[1] != 'f' || header_[2] != 'f' || header_[3] != 'f') {
        throw ESFF(SSFFInvalidFile);
    }
    // The first page's offset is stored low byte first: bytes 0x14 0x00 mean 20.
    stream->seekg(header_[10] | header_[11] << 8);
    for (;;) {
        if (ReadByte(*stream) != kPageHeaderId) {
            throw ESFF(SSFFInvalidFile);
        }
        // A zero after the page header id ends the list.
        if (ReadByte(*stream) == 0) {
            break;
        }
        // Steps back over the two bytes just peeked at, so the page reads its header from the
        // start.
        stream->seekg(-2, std::ios::cur);
        // Only pages read whole join the list.
        auto page = std::make_unique<TSFFGraphic>();
        page->LoadFromStream(*stream);
        pages_.push_back(std::move(page));
    }
}
