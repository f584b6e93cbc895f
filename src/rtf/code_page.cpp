/*
 * Turns bytes of a numbered code page into code points with iconv, asking for UTF-32LE so that
 * each output unit is four bytes in a fixed order. Decode gets a descriptor from Converter, tries
 * 1252 when the page has none, and puts a replacement character where the input cannot be decoded.
 * Cached descriptors carry conversion state from call to call, so Decode resets them first and one
 * decoder cannot serve two threads at once.
 */
#include "rtf/code_page.h"

#include <iconv.h>

#include <cerrno>
#include <string>

namespace {

// iconv's names for the code pages RTF writers use; anything else is tried as "CPnnn".
std::string IconvName(int codePage) {
    switch (codePage) {
        case 10000:
            return "MACINTOSH";
        case 10001:
            return "SHIFT_JIS";
        case 10002:
            return "BIG5";
        case 10003:
            return "EUC-KR";
        case 10006:
            return "MACGREEK";
        case 10007:
            return "MAC-CYRILLIC";
        case 10008:
            return "EUC-CN";
        case 10029:
            return "MAC-CENTRALEUROPE";
        case 10079:
            return "MAC-IS";
        case 10081:
            return "MACTURKISH";
        case 1361:
            return "JOHAB";
        case 20127:
            return "ASCII";
        case 65001:
            return "UTF-8";
        default:
            break;
    }
    // The ISO 8859 parts are numbered from 28591 on: 28605 - 28590 gives ISO-8859-15.
    if (codePage >= 28591 && codePage <= 28606) {
        return "ISO-8859-" + std::to_string(codePage - 28590);
    }
    return "CP" + std::to_string(codePage);
}

// iconv_open reports failure with this value, not with a null pointer.
const iconv_t kNone = reinterpret_cast<iconv_t>(-1);

}  // namespace

int CodePageOfCharset(int charset) {
    switch (charset) {
        case 77:
            return 10000;
        case 78:
            return 10001;
        case 79:
            return 10003;
        case 80:
            return 10008;
        case 81:
            return 10002;
        case 83:
            return 10005;
        case 84:
            return 10004;
        case 85:
            return 10006;
        case 86:
            return 10081;
        case 87:
            return 10021;
        case 88:
            return 10029;
        case 89:
            return 10007;
        case 128:
            return 932;
        case 129:
            return 949;
        case 130:
            return 1361;
        case 134:
            return 936;
        case 136:
            return 950;
        case 161:
            return 1253;
        case 162:
            return 1254;
        case 163:
            return 1258;
        case 177:
            return 1255;
        case 178:
            return 1256;
        case 186:
            return 1257;
        case 204:
            return 1251;
        case 222:
            return 874;
        case 238:
            return 1250;
        case 254:
            return 437;
        default:
            return 0;  // 0 ANSI, 1 default, 2 symbol and the rest follow the document
    }
}

CodePageDecoder::~CodePageDecoder() {
    for (const auto& [page, converter] : converters_) {
        // Pages iconv did not know are cached as nullptr and have nothing to close.
        if (converter != nullptr) {
            iconv_close(static_cast<iconv_t>(converter));
        }
    }
}

void* CodePageDecoder::Converter(int codePage) {
    const auto found = converters_.find(codePage);
    if (found != converters_.end()) {
        return found->second;
    }
    iconv_t converter = iconv_open("UTF-32LE", IconvName(codePage).c_str());
    void* answer = converter == kNone ? nullptr : converter;
    // Failures are cached too, so a page iconv does not know is not tried again. With 64 pages
    // held, a further descriptor is closed at once, because the caller does not close what it
    // gets.
    if (converters_.size() < 64) {
        converters_[codePage] = answer;
    } else if (answer != nullptr) {
        iconv_close(converter);  // a document naming ever new code pages gets no cache
        return nullptr;
    }
    return answer;
}

std::u32string CodePageDecoder::Decode(int codePage, std::string_view bytes) {
    std::u32string out;
    if (bytes.empty()) {
        return out;
    }
    void* converter = Converter(codePage);
    if (converter == nullptr && codePage != 1252) {
        converter = Converter(1252);
    }
    if (converter == nullptr) {
        for (const char c : bytes) {
            out.push_back(static_cast<unsigned char>(c));  // Latin-1: never reached with glibc
        }
        return out;
    }
    const auto cd = static_cast<iconv_t>(converter);
    // Back to the initial state, whatever an earlier call left behind.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Four bytes for each input byte and some slack. Should a page yield more, iconv stops with
    // E2BIG and the loop below goes round again.
    std::string buffer(bytes.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    auto take = [&](std::size_t outLeft) {
        // What iconv left unused tells what it wrote: 6 input bytes make a buffer of 40, and 28
        // left means 12 bytes, 3 code points.
        const std::size_t produced = (buffer.size() - outLeft) / 4;
        for (std::size_t i = 0; i < produced; ++i) {
            const auto* p = reinterpret_cast<const unsigned char*>(buffer.data() + i * 4);
            out.push_back(static_cast<char32_t>(p[0] | (p[1] << 8) | (p[2] << 16) |
                                                (static_cast<std::uint32_t>(p[3]) << 24)));
        }
        return produced;
    };
    while (inLeft > 0) {
        char* outPtr = buffer.data();
        std::size_t outLeft = buffer.size();
        const std::size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        const std::size_t produced = take(outLeft);
        // E2BIG with output only means that the buffer was full, and the loop goes on from there.
        // Without output it would repeat for ever, so it is handled like a bad sequence.
        if (result == static_cast<std::size_t>(-1) && (errno != E2BIG || produced == 0)) {
            // An undefined or cut-off sequence: what the converter holds back, one replacement, then go
            // on after its first byte.
            outPtr = buffer.data();
            outLeft = buffer.size();
            iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
            take(outLeft);
            out.push_back(0xFFFD);
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    // Converters that wait for combining marks (1255, 1258) hold the last character back until told
    // that the input has ended.
    char* outPtr = buffer.data();
    std::size_t outLeft = buffer.size();
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    take(outLeft);
    return out;
}
