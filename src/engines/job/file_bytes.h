// Reading a document file whole, for the engines that lay out text.
#pragma once

#include <string>

// The file's bytes. Throws std::runtime_error when it cannot be opened or read.
std::string ReadWholeFile(const std::string& path);
