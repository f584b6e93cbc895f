// An incoming message as the e-mail step uses it: the header texts, the HTML and plain-text bodies in UTF-8,
// and every other part decoded, in message order. Read with GMime; nothing of GMime shows outside.
#pragma once

#include <ctime>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct MailAddress {
    std::string name;     // decoded, UTF-8; may be empty
    std::string address;  // the bare address without angle brackets; may be empty
};

struct MailPart {
    std::string fileName;   // as the message names the part (RFC 2047 / 2231 decoded), may be empty
    std::string mimeType;   // "image/png"
    std::string contentId;  // without angle brackets, may be empty
    std::string bytes;      // decoded content; a message/rfc822 part is the whole inner message
};

struct MailMessage {
    MailAddress from;
    std::vector<MailAddress> to;
    std::vector<MailAddress> cc;
    std::string subject;
    std::time_t date = 0;  // 0 when the message has no readable date
    std::string html;      // the first HTML body part, UTF-8; empty when there is none
    std::string plain;     // the plain-text body parts, UTF-8, one after the other
    std::vector<MailPart> parts;
    // Parts kept as the message holds them because they do not decode (a damaged BinHex attachment): what
    // is wrong, then " in " and the part's name, one line each, for the error file.
    std::vector<std::string> problems;
};

// The message cannot be read as a message at all.
class MailParseError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Reads a message from its bytes. A message that is damaged further in keeps what could be read; throws
// MailParseError only when no message can be made of the bytes.
MailMessage ReadMailMessage(std::string_view bytes);
