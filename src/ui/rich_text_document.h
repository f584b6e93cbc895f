// Rich text and plain text as a QTextDocument the way the RTF and TXT engines lay them out: RTF through the
// engine's own layout of the reader's model (tables, indents, tab stops, pictures, footnotes after the
// text), plain text in the setting's font, words broken at the margin, tabs every half inch of the device.
#pragma once

#include <string>

class QFont;
class QPaintDevice;
class QTextDocument;
struct RtfDocument;

// Replaces the document's content with the RTF model.
void FillRichTextDocument(QTextDocument& document, const RtfDocument& rtf, QPaintDevice& device);
// Replaces the document's content with a plain text (UTF-8) in `font`, the font the setting prints it in.
void FillPlainTextDocument(QTextDocument& document, const std::string& text, QPaintDevice& device,
                           const QFont& font);
// True when the bytes are an RTF file ("{\rtf" after optional blanks), as a word processor decides
// whether to load a file as rich text.
bool LooksLikeRtf(const std::string& bytes);
