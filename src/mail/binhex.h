// BinHex 4.0 (RFC 1741), the encoding Macintosh mail programs such as Eudora gave attachments: between two
// colons, six-bit characters carry a run-length coded stream of the file's name, its data fork and its
// resource fork, each checked by a CRC. The data fork is the file other systems can use; the rest is read
// only to check it.
#pragma once

#include <string>
#include <string_view>

struct BinHexFile {
    std::string name;  // as the header gives it, in the Macintosh character set
    std::string data;  // the data fork
};

// Decodes the BinHex text in `text` (anything before "(This file must be converted with BinHex" or the
// first colon is passed over). False, with `error` saying what is wrong, when the text is not BinHex, ends
// early, holds a character outside the alphabet, or fails a CRC; `file` is then left empty.
bool DecodeBinHex(std::string_view text, BinHexFile& file, std::string& error);
