/*
 * Reads the raw bytes of a mail into a MailMessage with GMime. ReadMailMessage takes the header
 * fields first, then PartCollector walks the MIME tree and sorts its leaves into the HTML body,
 * the plain text and the saved parts. Body text comes out as UTF-8, saved parts as bytes with
 * their transfer encoding undone. Input that cannot be parsed or has no headers throws
 * MailParseError, whereas a BinHex part that fails to decode only adds an entry to `problems`.
 */
#include "mail/mail_message.h"

#include <gmime/gmime.h>

#include <cstring>
#include <memory>
#include <mutex>

#include "mail/binhex.h"

namespace {

// GMime has to be initialised before use; call_once keeps this to a single run even when several
// threads read their first message together.
void InitGMime() {
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// Gives back one reference when a GPtr goes out of scope. GPtr is for objects this code created;
// pointers that GMime's getters lend out stay raw, since releasing them would take a reference
// their owner still counts on.
struct GObjectUnref {
    void operator()(gpointer object) const {
        if (object) {
            g_object_unref(object);
        }
    }
};
template <typename T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

std::string Text(const char* text) {
    // Building a std::string from a null pointer is undefined, and GMime returns null for absent
    // fields.
    return text ? std::string(text) : std::string();
}

std::string StreamBytes(GMimeStream* stream) {
    GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    // The copy uses the stored length, so NUL bytes in binary data survive, and it stays valid
    // after the stream that owns the array is released.
    return array ? std::string(reinterpret_cast<const char*>(array->data), array->len) : std::string();
}

// The addresses of a list in order, with the members of groups in their place.
void AppendAddresses(InternetAddressList* list, std::vector<MailAddress>& out, int depth = 0) {
    // Groups may contain groups; counting from 0, lists nested deeper than level 8 are dropped,
    // which bounds the recursion.
    if (!list || depth > 8) {
        return;
    }
    const int count = internet_address_list_length(list);
    for (int i = 0; i < count; ++i) {
        InternetAddress* address = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_GROUP(address)) {
            InternetAddressList* members =
                internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address));
            if (!members || internet_address_list_length(members) == 0) {
                // An empty group ("undisclosed-recipients:;") is shown as the header writes it.
                out.push_back({Text(internet_address_get_name(address)) + ":;", std::string()});
            } else {
                // Only the members are added; the name of a group that has some is not kept.
                AppendAddresses(members, out, depth + 1);
            }
        } else if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
            out.push_back({Text(internet_address_get_name(address)),
                           Text(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)))});
        }
    }
}

std::string MimeType(GMimeObject* object) {
    GMimeContentType* type = g_mime_object_get_content_type(object);
    if (!type) {
        return "application/octet-stream";
    }
    return Text(g_mime_content_type_get_media_type(type)) + "/" +
           Text(g_mime_content_type_get_media_subtype(type));
}

std::string DecodedContent(GMimePart* part) {
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (!content) {
        return {};
    }
    GPtr<GMimeStream> stream(g_mime_stream_mem_new());
    // Writing through the data wrapper undoes the transfer encoding, such as base64, so the stream
    // receives the content itself. The charset of text is left as it was.
    g_mime_data_wrapper_write_to_stream(content, stream.get());
    return StreamBytes(stream.get());
}

// Text of a text part in UTF-8: GMime converts from the part's charset; text it cannot convert is taken
// as it is when valid UTF-8, else as Latin-1.
std::string TextOf(GMimeTextPart* part) {
    if (char* text = g_mime_text_part_get_text(part)) {
        std::string result(text);
        g_free(text);
        // The result is checked even after GMime's conversion, because BuildEmailPage declares the
        // page as UTF-8 and relies on the text being so.
        if (g_utf8_validate(result.data(), static_cast<gssize>(result.size()), nullptr)) {
            return result;
        }
    }
    const std::string raw = DecodedContent(GMIME_PART(part));
    if (g_utf8_validate(raw.data(), static_cast<gssize>(raw.size()), nullptr)) {
        return raw;
    }
    gsize written = 0;
    // Latin-1 has a character for every byte value, which makes it usable as the last resort: a
    // lone byte E9 is not valid UTF-8 and becomes the two bytes C3 A9. If the conversion still
    // fails, the text is empty.
    char* converted = g_convert(raw.data(), static_cast<gssize>(raw.size()), "UTF-8", "ISO-8859-1", nullptr,
                                &written, nullptr);
    std::string result = converted ? std::string(converted, written) : std::string();
    g_free(converted);
    return result;
}

// A file name alone is enough, so a named text part is saved as a file even when it is not marked
// as an attachment.
bool IsAttachment(GMimeObject* object) {
    const char* disposition = g_mime_object_get_disposition(object);
    if (disposition && g_ascii_strcasecmp(disposition, "attachment") == 0) {
        return true;
    }
    return GMIME_IS_PART(object) && g_mime_part_get_filename(GMIME_PART(object)) != nullptr;
}

bool EndsWithNoCase(const std::string& text, const char* ending) {
    const size_t length = std::strlen(ending);
    // The length test comes first, as the pointer would otherwise start before the text.
    return text.size() >= length && g_ascii_strcasecmp(text.c_str() + text.size() - length, ending) == 0;
}

// A BinHex attachment becomes the file it holds: its data fork, under the part's name, or under the name
// BinHex gives (in the Macintosh character set) when the part has none or names the BinHex text itself
// (".hqx"). One that does not decode is kept as it came, named ".hqx" so that a BinHex tool opens it, and
// the reason goes to `problems`.
void UnpackBinHex(MailPart& part, std::vector<std::string>& problems) {
    BinHexFile file;
    std::string error;
    if (!DecodeBinHex(part.bytes, file, error)) {
        // An empty name stays empty here, and the problem entry then says "an attachment" instead.
        if (!part.fileName.empty() && !EndsWithNoCase(part.fileName, ".hqx")) {
            part.fileName += ".hqx";
        }
        problems.push_back(error + " in " + (part.fileName.empty() ? "an attachment" : part.fileName));
        return;
    }
    if (part.fileName.empty() || EndsWithNoCase(part.fileName, ".hqx")) {
        gsize written = 0;
        char* name = g_convert(file.name.data(), static_cast<gssize>(file.name.size()), "UTF-8", "MACINTOSH",
                               nullptr, &written, nullptr);
        // When the name cannot be converted or is empty, the part keeps the name it had.
        if (name && written > 0) {
            part.fileName.assign(name, written);
        }
        g_free(name);
    }
    // The declared BinHex type no longer describes the unpacked bytes, so the generic type
    // replaces it.
    part.mimeType = "application/octet-stream";
    part.bytes = std::move(file.data);
}

// Fills the referenced message, which must outlive the collector. Parts are appended depth first
// in message order; BuildEmailPage depends on that order when it pairs them with their names by
// index.
class PartCollector {
  public:
    explicit PartCollector(MailMessage& message) : message_(message) {}

    void Visit(GMimeObject* object, int depth) {
        // The depth limit bounds the recursion for deeply nested multiparts; whatever lies below
        // level 64 is left out.
        if (!object || depth > 64) {
            return;
        }
        if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart* multipart = GMIME_MULTIPART(object);
            const int count = g_mime_multipart_get_count(multipart);
            for (int i = 0; i < count; ++i) {
                Visit(g_mime_multipart_get_part(multipart, i), depth + 1);
            }
            return;
        }
        // An enclosed message is saved whole and not entered, so its text and attachments do not
        // mix with those of the outer message.
        if (GMIME_IS_MESSAGE_PART(object)) {
            AddMessagePart(object);
            return;
        }
        if (!GMIME_IS_PART(object)) {
            return;
        }
        const std::string type = MimeType(object);
        if (GMIME_IS_TEXT_PART(object) && !IsAttachment(object)) {
            // The first HTML text becomes the body, and `haveHtml_` is set even if that text is
            // empty. Later HTML parts match neither branch and are saved as parts, as are text
            // parts of other types.
            if (g_ascii_strcasecmp(type.c_str(), "text/html") == 0 && !haveHtml_) {
                message_.html = TextOf(GMIME_TEXT_PART(object));
                haveHtml_ = true;
                return;
            }
            if (g_ascii_strcasecmp(type.c_str(), "text/plain") == 0) {
                // Several plain texts are joined, with a line feed between them: "a" and "b" give
                // "a\nb".
                if (!message_.plain.empty()) {
                    message_.plain += "\n";
                }
                message_.plain += TextOf(GMIME_TEXT_PART(object));
                return;
            }
        }
        GMimePart* part = GMIME_PART(object);
        MailPart saved;
        saved.fileName = Text(g_mime_part_get_filename(part));
        saved.mimeType = type;
        saved.contentId = Text(g_mime_object_get_content_id(object));
        saved.bytes = DecodedContent(part);
        // This has to follow DecodedContent, because the BinHex text may itself be wrapped in a
        // transfer encoding.
        if (g_ascii_strcasecmp(type.c_str(), "application/mac-binhex40") == 0) {
            UnpackBinHex(saved, message_.problems);
        }
        message_.parts.push_back(std::move(saved));
    }

  private:
    void AddMessagePart(GMimeObject* object) {
        MailPart saved;
        saved.mimeType = "message/rfc822";
        saved.contentId = Text(g_mime_object_get_content_id(object));
        // A message part is not a GMimePart, so the file name is read from the disposition header
        // instead of through g_mime_part_get_filename.
        if (const char* name = g_mime_object_get_content_disposition_parameter(object, "filename")) {
            saved.fileName = name;
        }
        // The enclosed message is written back out as mail text. If there is none, the part is
        // still added, with no bytes.
        if (GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object))) {
            GPtr<GMimeStream> stream(g_mime_stream_mem_new());
            g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, stream.get());
            saved.bytes = StreamBytes(stream.get());
        }
        message_.parts.push_back(std::move(saved));
    }

    MailMessage& message_;
    bool haveHtml_ = false;
};

}  // namespace

MailMessage ReadMailMessage(std::string_view bytes) {
    InitGMime();
    GPtr<GMimeStream> stream(
        g_mime_stream_mem_new_with_buffer(bytes.data(), static_cast<size_t>(bytes.size())));
    GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    GPtr<GMimeMessage> parsed(g_mime_parser_construct_message(parser.get(), nullptr));
    if (!parsed) {
        throw MailParseError("Unable to read the message");
    }
    GMimeMessage* message = parsed.get();
    // A successful parse is not enough: without a single header the input is not treated as mail.
    if (g_mime_header_list_get_count(g_mime_object_get_header_list(GMIME_OBJECT(message))) == 0) {
        throw MailParseError("The file holds no message headers");
    }
    MailMessage result;
    std::vector<MailAddress> senders;
    AppendAddresses(g_mime_message_get_from(message), senders);
    // A From header may list several addresses; only the first is kept.
    if (!senders.empty()) {
        result.from = senders.front();
    }
    AppendAddresses(g_mime_message_get_to(message), result.to);
    AppendAddresses(g_mime_message_get_cc(message), result.cc);
    result.subject = Text(g_mime_message_get_subject(message));
    // Without a date the field keeps its initial value. Otherwise it holds seconds since 1970 in
    // UTC, whatever zone the header used.
    if (GDateTime* date = g_mime_message_get_date(message)) {
        result.date = static_cast<std::time_t>(g_date_time_to_unix(date));
    }
    PartCollector collector(result);
    collector.Visit(g_mime_message_get_mime_part(message), 0);
    return result;
}
