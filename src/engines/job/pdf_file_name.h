// Names of the files that the built-in PDF printer writes into printed/: made from the document title, and
// never replacing a file that is already there.
#pragma once

#include <string>

// The title with every character that is not a letter, a digit, "-", "_" or "." replaced by "_", shortened
// to at most 200 bytes of UTF-8 so that the finished name fits a file system's limit. Never empty.
std::string PdfBaseName(const std::string& title);

// Moves the finished file `from` to folder/base.pdf, or folder/base_1.pdf, base_2.pdf, ... when that name
// is taken, without ever replacing a file. Returns the path written; throws PrinterError on failure (the file
// `from` then stays where it is).
std::string MoveToFreePdfName(const std::string& from, const std::string& folder, const std::string& base);
