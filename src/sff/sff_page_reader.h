// Lists one SFF page from a stream without decoding it: walks the page's records through a buffer of
// fixed size, keeping the page's bytes and counting the scan lines they describe. Used by
// TSFFGraphic::ReadStream; the stream is only borrowed for the call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <vector>

#include "sff/sff_image.h"

class SFFPageReader {
  public:
    SFFPageReader(std::istream& in, std::size_t buffer_size);

    SFFPageReader(const SFFPageReader&) = delete;
    SFFPageReader& operator=(const SFFPageReader&) = delete;

    // Reads the page that starts at the stream's position; when the stream starts with a document
    // header instead, checks that header and reads the page its first-page offset points to. Leaves
    // the stream at the 254 that follows the page. The end marker (254, 0) gives a page without data
    // and leaves the stream just past the marker. Throws ESFF(SSFFInvalidFile) on a malformed page
    // and when the stream ends inside one.
    std::shared_ptr<const TSFFImage> Read();

  private:
    std::uint8_t Next();
    void Skip(std::size_t count);
    void Refill();
    void SeekTo(std::streamoff position);
    std::size_t Fill();

    std::istream& in_;
    std::vector<std::uint8_t> buffer_;
    std::size_t length_ = 0;        // bytes held in the buffer
    std::size_t pos_ = 0;           // next byte to walk
    std::streamoff base_ = 0;       // stream position of buffer_[0]
    bool capturing_ = false;        // the walk is inside the page
    std::size_t capture_from_ = 0;  // first buffered byte of the page not yet kept
    std::vector<std::uint8_t> page_;
};
