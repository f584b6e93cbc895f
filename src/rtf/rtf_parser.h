// Reads a rich-text (RTF) file into the document model: text with its character and paragraph
// formatting, the font and colour tables resolved, and the page geometry. Anything the model has no room
// for (pictures, headers, fields' instructions, unknown destinations) is passed over.
#pragma once

#include <string_view>

#include "rtf/rtf_document.h"

// Never fails: whatever the bytes, the answer is the text that could be read. Input that is not RTF at
// all reads as its bytes in Windows-1252.
RtfDocument ParseRtf(std::string_view bytes);
