// Text put into the HTML pages made for messages: entity escaping of outside text and the conversion of a
// plain-text body into lines of the page.
#pragma once

#include <string>
#include <string_view>

// Every "&" becomes "&amp;", every "<" "&lt;" and every ">" "&gt;"; nothing else changes.
std::string EscapeHtml(std::string_view text);

// Every line end (CR LF, a lone CR or a lone LF) becomes "<BR>", and a text that does not end with one
// gets a final "<BR>"; no line-end character remains. An empty text gives "<BR>".
std::string LinesToBreaks(std::string_view text);
