// DynString: growth follows fixed rules (see CapacityFor and Grow) so that callers and tests can rely on
// the capacity a given history leaves behind.
#include "core/dyn_string.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

}  // namespace

// A capacity of zero or less becomes 64. The growth step is at least 16, so a string that starts
// tiny does not reallocate for each few characters.
DynString::DynString(const char* initial, int initialCapacity)
    : initialCapacity_(initialCapacity > 0 ? initialCapacity : 64) {
    growStep_ = std::max(16, initialCapacity_);
    text_ = Allocate(initialCapacity_);
    text_[0] = '\0';
    capacity_ = initialCapacity_;
    Append(initial);
}

// Copies the text and the initial capacity; the capacity reached by growth and a running scan are
// not taken over.
DynString::DynString(const DynString& other) : DynString(other.text_, other.initialCapacity_) {}

DynString& DynString::operator=(const DynString& other) {
    if (this != &other) {
        Assign(other.text_);
    }
    return *this;
}

DynString::~DynString() {
    delete[] tokenBuffer_;
    delete[] text_;
}

// Reports both a size outside 1 to INT_MAX and a failed allocation as ErrNoMemory, so callers have
// one error to handle and never see a null pointer.
char* DynString::Allocate(long long bytes) {
    if (bytes <= 0 || bytes > INT_MAX) {
        throw ErrNoMemory;
    }
    char* p = new (std::nothrow) char[bytes];
    if (p == nullptr) {
        throw ErrNoMemory;
    }
    return p;
}

// The capacity that Clear followed by Append of `length` characters ends with.
int DynString::CapacityFor(int length) const {
    long long need = static_cast<long long>(length) + 1;
    if (need <= initialCapacity_) {
        return initialCapacity_;
    }
    // The same sum Grow makes from a cleared buffer. With an initial capacity of 10 the step is
    // 16: 9 characters fit in 10 bytes, while 10 need 11 and give 10 + max(11, 16) = 26.
    long long capacity = initialCapacity_ + std::max<long long>(need, growStep_);
    if (capacity > INT_MAX) {
        throw ErrNoMemory;
    }
    return static_cast<int>(capacity);
}

// Replaces the text by `data` (which may point into the buffer) and re-lays the buffer as Clear + Append
// would. Allocates before touching anything so that a failure leaves the text as it was.
void DynString::SetContent(const char* data, int length) {
    int target = CapacityFor(length);
    if (target == capacity_) {
        std::memmove(text_, data, length);
    } else {
        // The old buffer is freed only after the copy because `data` may point into it.
        char* fresh = Allocate(target);
        std::memcpy(fresh, data, length);
        delete[] text_;
        text_ = fresh;
        capacity_ = target;
    }
    text_[length] = '\0';
    length_ = length;
}

// Adds `request` or the growth step, whichever is larger, to the whole capacity, not to the free
// room. The text must be terminated at length_, since the terminator is copied with it.
void DynString::Grow(int request) {
    long long capacity = static_cast<long long>(capacity_) + std::max(request, growStep_);
    char* fresh = Allocate(capacity);
    std::memcpy(fresh, text_, length_ + 1);
    delete[] text_;
    text_ = fresh;
    capacity_ = static_cast<int>(capacity);
}

void DynString::AppendBytes(const char* data, int count) {
    if (count <= 0) {
        return;
    }
    // Counts the terminator: with capacity 64 and 60 characters, 3 more fit, but 4 need 5 bytes
    // where 4 are free, so the buffer grows.
    long long need = static_cast<long long>(count) + 1;
    if (capacity_ - length_ < need) {
        if (static_cast<long long>(length_) + need > INT_MAX) {
            throw ErrNoMemory;
        }
        // The data may be part of our own text: keep its offset across the reallocation.
        bool inside = data >= text_ && data < text_ + capacity_;
        std::ptrdiff_t offset = data - text_;
        Grow(static_cast<int>(need));
        if (inside) {
            data = text_ + offset;
        }
    }
    std::memmove(text_ + length_, data, count);
    length_ += count;
    text_[length_] = '\0';
}

// Ends a token scan and also sets the position Find searches from back to the start. The last
// token's memory is freed here, so a token from NextToken must be copied before it is handed back
// to Append, Assign or Insert of the same string.
void DynString::EndScan() {
    delete[] tokenBuffer_;
    tokenBuffer_ = nullptr;
    tokenSize_ = 0;
    scanPos_ = 0;
}

// Goes back to the initial capacity, giving up memory that growth had added. The new buffer is
// obtained before the old one is freed, so a failure keeps the text, though the scan has ended.
void DynString::Clear() {
    EndScan();
    if (capacity_ != initialCapacity_) {
        char* fresh = Allocate(initialCapacity_);
        delete[] text_;
        text_ = fresh;
        capacity_ = initialCapacity_;
    }
    text_[0] = '\0';
    length_ = 0;
}

// Null empties the string. The text may be a part of this string's own, as SetContent copes with
// that.
void DynString::Assign(const char* text) {
    EndScan();
    if (text == nullptr) {
        Clear();
        return;
    }
    size_t length = std::strlen(text);
    if (length >= INT_MAX) {
        throw ErrNoMemory;
    }
    SetContent(text, static_cast<int>(length));
}

const char* DynString::Append(const char* text) {
    EndScan();
    if (text != nullptr) {
        size_t length = std::strlen(text);
        if (length >= INT_MAX) {
            throw ErrNoMemory;
        }
        AppendBytes(text, static_cast<int>(length));
    }
    return text_;
}

// NUL is ignored: stored, it would make length_ disagree with the C string.
void DynString::AppendChar(char c) {
    EndScan();
    if (c != '\0') {
        AppendBytes(&c, 1);
    }
}

// An empty text gets the character too. If it is already there, nothing changes and a running scan
// goes on.
void DynString::EnsureEndsWith(char c) {
    if (length_ == 0 || text_[length_ - 1] != c) {
        AppendChar(c);
    }
}

// Appends the result to the text; SetInt clears first to replace it. The arguments must not point
// into this string, because vsnprintf writes into the same buffer.
const char* DynString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    try {
        FormatV(format, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
    return text_;
}

const char* DynString::FormatV(const char* format, va_list args) {
    EndScan();
    if (format == nullptr) {
        return text_;
    }
    // Formats straight into the free space; only when the result does not fit is the buffer grown to the
    // exact size and the text formatted a second time.
    va_list again;
    // The first vsnprintf uses up `args`, so a second pass needs its own copy. Each way out below
    // has to end it.
    va_copy(again, args);
    int room = capacity_ - length_;
    int written = std::vsnprintf(text_ + length_, room, format, args);
    if (written < 0) {
        va_end(again);
        text_[length_] = '\0';
        return text_;
    }
    // `written` leaves out the terminator, so equal to `room` is already too long: 10 characters
    // need 11 bytes.
    if (written >= room) {
        // Cuts off the partial output first, so the old text is intact if the growth fails.
        text_[length_] = '\0';
        if (static_cast<long long>(length_) + written + 1 > INT_MAX) {
            va_end(again);
            throw ErrNoMemory;
        }
        try {
            Grow(written + 1);
        } catch (...) {
            va_end(again);
            throw;
        }
        std::vsnprintf(text_ + length_, capacity_ - length_, format, again);
    }
    va_end(again);
    // A %c of NUL ends the text there, as in any C string.
    length_ = static_cast<int>(std::strlen(text_));
    // Re-lays the buffer, so the capacity depends on the final length and not on how many formats
    // led to it.
    Compact();
    return text_;
}

const char* DynString::SetInt(long value) {
    Clear();
    return Format("%li", value);
}

// Reads leading digits only: "12 pages" gives 12, and a text without a number gives 0.
long DynString::ToInt() const {
    return std::strtol(text_, nullptr, 10);
}

// Only the first character counts, in either case: "Yes", "true" and "10" are true, "on" is not.
bool DynString::IsTrue() const {
    char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text_[0])));
    return c == '1' || c == 't' || c == 'y';
}

bool DynString::Equals(const char* text) const {
    return text != nullptr && std::strcmp(text_, text) == 0;
}

// A position outside the text gives NUL here, where TextAt and SetCharAt throw ErrRange. The
// position length_ is allowed in all three and means the terminator.
char DynString::CharAt(int position) const {
    if (position < 0 || position > length_) {
        return '\0';
    }
    return text_[position];
}

// The pointer holds until the buffer is next replaced. A NUL written through it does not update
// length_.
char* DynString::TextAt(int position) {
    if (position < 0 || position > length_) {
        throw ErrRange;
    }
    return text_ + position;
}

void DynString::SetCharAt(char c, int position) {
    if (position < 0 || position > length_) {
        throw ErrRange;
    }
    if (position == length_) {
        // Writing over the terminator extends the text by one character.
        if (c != '\0') {
            // Two bytes are needed, for the new character and the terminator that moves behind it.
            if (capacity_ - length_ < 2) {
                Grow(2);
            }
            text_[length_] = c;
            text_[++length_] = '\0';
        }
        return;
    }
    text_[position] = c;
    // A NUL inside the text ends it there, so length_ follows.
    if (c == '\0') {
        length_ = position;
    }
}

const char* DynString::Substring(int start, int end, DynString& out) const {
    // `end` is exclusive: 1 to 3 of "abcdef" is "bc". A range that is empty or reaches past the
    // text gives an empty result; it is not clipped.
    bool valid = start >= 0 && start < end && start < length_ && end <= length_;
    if (&out == this) {
        // When source and target are the same string, the part is copied out first, since clearing
        // the target would destroy it.
        std::string part = valid ? std::string(text_ + start, end - start) : std::string();
        out.Assign(part.c_str());
        return out.text_;
    }
    out.Clear();
    if (valid) {
        out.AppendBytes(text_ + start, end - start);
    }
    return out.text_;
}

void DynString::Erase(int position, int count) {
    if (position < 0 || position > length_ || count <= 0) {
        return;
    }
    // Added as long long so that a huge count cannot overflow, then clipped: position 4, count 10
    // in 6 characters ends at 6. The move below takes the terminator along.
    int end = static_cast<int>(std::min<long long>(static_cast<long long>(position) + count, length_));
    std::memmove(text_ + position, text_ + end, length_ - end + 1);
    length_ -= end - position;
}

void DynString::Insert(int position, const char* text) {
    if (position < 0 || position > length_) {
        throw ErrRange;
    }
    EndScan();
    if (text == nullptr || *text == '\0') {
        return;
    }
    // Both pieces are copied before the buffer changes, because `text` may lie inside it and the
    // tail is about to be overwritten.
    std::string inserted(text);
    std::string tail(text_ + position, length_ - position);
    if (inserted.size() + static_cast<size_t>(length_) >= INT_MAX) {
        throw ErrNoMemory;
    }
    // Grow first so that a failure leaves the text unchanged.
    long long need = static_cast<long long>(length_) + static_cast<long long>(inserted.size()) + 1;
    // Afterwards the buffer holds the whole result, so the two appends below do not grow it again.
    if (capacity_ < need) {
        Grow(static_cast<int>(need - capacity_));
    }
    text_[position] = '\0';
    length_ = position;
    AppendBytes(inserted.data(), static_cast<int>(inserted.size()));
    AppendBytes(tail.data(), static_cast<int>(tail.size()));
}

// Only shortens; a length beyond the text throws ErrRange. With `compact` false the buffer keeps
// its size for further appends.
void DynString::Truncate(int newLength, bool compact) {
    if (newLength < 0 || newLength > length_) {
        throw ErrRange;
    }
    EndScan();
    text_[newLength] = '\0';
    length_ = newLength;
    if (compact) {
        Compact();
    }
}

// The count is clamped, so dropping 10 of 4 characters empties the text instead of throwing.
void DynString::DropLast(int count, bool compact) {
    count = std::clamp(count, 0, length_);
    Truncate(length_ - count, compact);
}

void DynString::Compact() {
    EndScan();
    SetContent(text_, length_);
}

void DynString::RemoveChar(char c) {
    if (length_ == 0) {
        return;
    }
    EndScan();
    char* end = std::remove(text_, text_ + length_, c);
    *end = '\0';
    length_ = static_cast<int>(end - text_);
    Compact();
}

void DynString::ReplaceChar(char from, char to) {
    EndScan();
    if (from == '\0' || from == to) {
        return;
    }
    std::replace(text_, text_ + length_, from, to);
    // Replacing by NUL cuts the text at the first match: "a,b,c" with the comma replaced becomes
    // "a".
    if (to == '\0') {
        length_ = static_cast<int>(std::strlen(text_));
    }
}

// The token buffer is as large as the whole text, so a token without a separator fits. A negative
// start counts as 0.
void DynString::BeginScan(int start) {
    EndScan();
    tokenBuffer_ = Allocate(static_cast<long long>(length_) + 1);
    tokenBuffer_[0] = '\0';
    tokenSize_ = length_ + 1;
    scanPos_ = std::max(start, 0);
}

// Starts a scan at the beginning if none is running. "a,,b" gives "a", an empty token and "b",
// then null; a separator at the very end gives no empty token after it. The result is overwritten
// by the next call.
const char* DynString::NextToken(char separator) {
    if (tokenBuffer_ == nullptr) {
        BeginScan(0);
    }
    if (scanPos_ >= length_) {
        tokenBuffer_[0] = '\0';
        return nullptr;
    }
    int copied = 0;
    // The limit on `copied` matters because SetCharAt can lengthen the text without ending the
    // scan.
    while (scanPos_ + copied < length_ && text_[scanPos_ + copied] != separator && copied < tokenSize_ - 1) {
        tokenBuffer_[copied] = text_[scanPos_ + copied];
        ++copied;
    }
    tokenBuffer_[copied] = '\0';
    // Steps over the separator. After the last token this can land at length_ + 1, which Find
    // tests for.
    scanPos_ += copied + 1;
    return tokenBuffer_;
}

// Shares its position with NextToken. Without `skip` the position stays on the match, so the same
// call finds it again; with `skip` it moves behind the match and any line ends that follow. A
// failed search leaves it unchanged.
const char* DynString::Find(const char* text, bool skip) {
    if (text == nullptr || scanPos_ > length_) {
        return nullptr;
    }
    const char* match = std::strstr(text_ + scanPos_, text);
    if (match == nullptr) {
        return nullptr;
    }
    scanPos_ = static_cast<int>(match - text_);
    if (skip) {
        scanPos_ += static_cast<int>(std::strlen(text));
        while (IsLineEnd(text_[scanPos_])) {
            ++scanPos_;
        }
    }
    return match;
}

// Turns CR, LF and CR LF into LF and returns how many it met. A, CR LF, B, CR, C gives 2, and the
// LF then added at the end is not counted. An empty text stays empty.
int DynString::NormaliseLineEnds() {
    EndScan();
    int found = 0;
    int out = 0;
    for (int in = 0; in < length_; ++in) {
        char c = text_[in];
        if (c == '\r') {
            ++found;
            if (in + 1 < length_ && text_[in + 1] == '\n') {
                ++in;
            }
            // Writing in place works because `out` never gets ahead of `in`.
            text_[out++] = '\n';
        } else {
            if (c == '\n') {
                ++found;
            }
            text_[out++] = c;
        }
    }
    text_[out] = '\0';
    length_ = out;
    if (length_ > 0 && text_[length_ - 1] != '\n') {
        AppendChar('\n');
    }
    return found;
}

const char* DynString::ToCrLf() {
    // Reduces all line ends to LF first; otherwise an existing CR LF would become CR CR LF.
    NormaliseLineEnds();
    std::string crlf;
    crlf.reserve(static_cast<size_t>(length_) + length_ / 8 + 2);
    for (int i = 0; i < length_; ++i) {
        if (text_[i] == '\n') {
            crlf += '\r';
        }
        crlf += text_[i];
    }
    if (crlf.size() >= INT_MAX) {
        throw ErrNoMemory;
    }
    SetContent(crlf.data(), static_cast<int>(crlf.size()));
    return text_;
}

// Returns 1 when loaded, 0 when reading broke off, and -1 when the file cannot be opened, is a
// directory or is too large. The text is replaced only after a complete read.
int DynString::LoadFromFile(const char* path) {
    if (path == nullptr) {
        return -1;
    }
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return -1;
    }
    struct stat info;
    // On Linux fopen can open a directory for reading, so it is ruled out here.
    if (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
        std::fclose(file);
        return -1;
    }
    // Read to the end rather than trusting the reported size: files under /proc report 0.
    std::string content;
    char block[64 * 1024];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
        content.append(block, got);
        if (content.size() >= INT_MAX) {
            std::fclose(file);
            return -1;
        }
    }
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        return 0;
    }
    try {
        EndScan();
        // Takes the content up to its first NUL, so that length_ agrees with the C string.
        SetContent(content.c_str(), static_cast<int>(std::strlen(content.c_str())));
    } catch (iErr) {
        return -1;
    }
    return 1;
}

int DynString::AppendToFile(const char* path) const {
    if (path == nullptr) {
        return -1;
    }
    FILE* file = std::fopen(path, "ab");
    if (file == nullptr) {
        return -1;
    }
    // fwrite returns 0 for a size of 0, so an empty text is counted as written; the file is still
    // created.
    bool written = length_ == 0 || std::fwrite(text_, length_, 1, file) == 1;
    bool closed = std::fclose(file) == 0;
    return written && closed ? 1 : 0;
}

int DynString::SaveToFile(const char* path) const {
    // An empty text is turned away before fopen, whose "wb" would empty an existing file.
    if (path == nullptr || length_ == 0) {
        return -1;
    }
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        return -1;
    }
    bool written = std::fwrite(text_, length_, 1, file) == 1;
    // Buffered data may reach the disk only at fclose, so its result counts as well.
    bool closed = std::fclose(file) == 0;
    return written && closed ? 1 : 0;
}
