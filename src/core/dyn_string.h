// DynString: the growable, NUL-terminated 8-bit text buffer that paths, masks, setting values, messages and
// generated lines pass through. Besides append and assign it formats, tokenises, searches, normalises line
// ends and loads and saves whole files. Range and memory errors are thrown as DynString::iErr values.
#pragma once

#include <cstdarg>

class DynString {
  public:
    enum iErr : unsigned char { ErrRange = 100, ErrNoMemory = 101 };

    // initialCapacity <= 0 means 64; the buffer never grows by less than max(16, initialCapacity).
    explicit DynString(const char* initial = nullptr, int initialCapacity = 64);
    DynString(const DynString& other);  // copies the text; capacity as if constructed from other's
    DynString& operator=(const DynString& other);
    ~DynString();

    // Valid until the next modifying call.
    const char* Text() const { return text_; }
    int Length() const { return length_; }
    int Capacity() const { return capacity_; }
    int GrowStep() const { return growStep_; }

    void Clear();
    void Assign(const char* text);
    const char* Append(const char* text);
    void AppendChar(char c);  // appending NUL changes nothing: the text cannot hold one
    void EnsureEndsWith(char c);
    // Appends the formatted text however long it is, then compacts the buffer.
    const char* Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    const char* FormatV(const char* format, va_list args);
    const char* SetInt(long value);
    long ToInt() const;
    bool IsTrue() const;
    bool Equals(const char* text) const;

    char CharAt(int position) const;       // 0 outside 0..Length()
    char* TextAt(int position);            // throws ErrRange outside 0..Length()
    void SetCharAt(char c, int position);  // throws ErrRange outside 0..Length()
    const char* Substring(int start, int end, DynString& out) const;
    void Erase(int position, int count);
    void Insert(int position, const char* text);
    void Truncate(int newLength, bool compact);
    void DropLast(int count, bool compact);
    void Compact();
    void RemoveChar(char c);
    void ReplaceChar(char from, char to);

    // A scan walks the text from a position: NextToken splits at a separator, Find searches. Every
    // modifying call except Erase and SetCharAt ends a scan.
    void BeginScan(int start);
    const char* NextToken(char separator);
    int ScanPos() const { return scanPos_; }
    const char* Find(const char* text, bool skip);

    int NormaliseLineEnds();  // CR LF, CR, LF -> LF; returns the line ends found
    const char* ToCrLf();

    // Return -1 when the file cannot be opened, otherwise the number of whole reads or writes (1 when
    // everything was transferred). They never throw.
    int LoadFromFile(const char* path);
    int AppendToFile(const char* path) const;
    int SaveToFile(const char* path) const;

  private:
    static char* Allocate(long long bytes);
    int CapacityFor(int length) const;
    void SetContent(const char* data, int length);
    void Grow(int request);
    void AppendBytes(const char* data, int count);
    void EndScan();

    char* text_ = nullptr;
    char* tokenBuffer_ = nullptr;
    int tokenSize_ = 0;
    int scanPos_ = 0;
    int capacity_ = 0;
    int growStep_ = 0;
    int length_ = 0;
    int initialCapacity_ = 64;
};
