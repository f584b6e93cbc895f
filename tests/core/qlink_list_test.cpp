// QLinkList: list behaviour with its cursor, and the record stream written, read back and damaged.
#include "core/qlink_list.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
using Item = std::pair<int, std::string>;

// Counts the ItemEntry destructors run in the whole program. Earlier tests leave their count
// behind, so a test sets it to zero just before the step it measures.
int destroyed = 0;

// An entry that streams a plain vector of (type, bytes) pairs, so a test can compare what was read
// with what was written by comparing vectors.
class ItemEntry : public QLinkEntry {
  public:
    explicit ItemEntry(std::vector<Item> items = {}) : items(std::move(items)) {}
    ~ItemEntry() override { ++destroyed; }

    void Write() override {
        for (const Item& item : items) {
            WriteItem(static_cast<unsigned char>(item.first), item.second.data(),
                      static_cast<int>(item.second.size()));
        }
    }
    void Read() override {
        unsigned char type;
        const unsigned char* data;
        int length;
        while (ReadItem(type, data, length)) {
            // The bytes are not taken as a C string: the length decides where the item ends, so
            // zero bytes inside it survive.
            items.emplace_back(type, std::string(reinterpret_cast<const char*>(data), length));
        }
    }

    std::vector<Item> items;
};

// A list whose header is a row of strings and whose entries are ItemEntry objects. Its switches
// let a test leave the header unread or the entries unowned.
class ItemList : public QLinkList {
  public:
    explicit ItemList(bool owns = true) : QLinkList(owns) {}

    std::vector<std::string> header;      // written as items of type 7
    std::vector<std::string> headerRead;  // what ReadHeader found
    bool readsHeader = true;

    std::vector<std::vector<Item>> Entries() {
        std::vector<std::vector<Item>> all;
        // This uses the list's one cursor: an iteration in progress is lost, and the cursor is at
        // the end afterwards.
        Rewind();
        while (QLinkEntry* entry = Next()) {
            // The cast holds as long as the list contains nothing but ItemEntry objects. A list
            // given a plain QLinkEntry must not be asked for its Entries().
            all.push_back(static_cast<ItemEntry*>(entry)->items);
        }
        return all;
    }

    Bytes Serialised() {
        const unsigned char* data = nullptr;
        int length = Serialise(&data);
        // The bytes are copied out because the list keeps and reuses its buffer, so the pointer is
        // no good as a lasting result.
        return Bytes(data, data + length);
    }

    // Returns the thrown integer, or 0 when Parse succeeded.
    int ParseBytes(const Bytes& bytes) {
        try {
            Parse(bytes.data(), static_cast<int>(bytes.size()), true);
        } catch (int e) {
            return e;
        }
        return 0;
    }

  protected:
    void WriteHeader() override {
        for (const std::string& h : header) {
            WriteItem(7, h.data(), static_cast<int>(h.size()));
        }
    }
    void ReadHeader() override {
        unsigned char type;
        const unsigned char* data;
        int length;
        // With readsHeader false the loop ends before the first ReadItem, which leaves the header
        // items in the stream for Parse to pass over.
        while (readsHeader && ReadItem(type, data, length)) {
            headerRead.emplace_back(reinterpret_cast<const char*>(data), length);
        }
    }
    void ReadEntry() override {
        ItemEntry* entry = new ItemEntry;
        // The entry has to be in the list before it reads, as ReadItem throws on an entry without
        // one. It also means that an entry whose reading fails halfway is already counted and
        // belongs to the list.
        Append(entry);
        entry->Read();
    }
};

TEST(QLinkListTest, ByteLayout) {
    ItemList empty;
    // An empty list is three markers: 0xF0 opens the stream, 0xF2 ends the header and 0xF1 ends
    // the list.
    EXPECT_EQ(empty.Serialised(), (Bytes{0xF0, 0xF2, 0xF1}));

    ItemList one;
    one.Append(new ItemEntry({{1, "abc"}}));
    // An item is a type byte, a four-byte length with the low byte first, then the data. Here type
    // 1 and length 3 give 01 03 00 00 00 and "abc", and 0xF3 ends the entry.
    EXPECT_EQ(one.Serialised(), (Bytes{0xF0, 0xF2, 0x01, 0x03, 0x00, 0x00, 0x00, 'a', 'b', 'c', 0xF3, 0xF1}));

    ItemList header;
    header.header = {"h"};
    header.Append(new ItemEntry({{2, ""}}));
    header.Append(new ItemEntry);
    // The item with no data still writes its type and a zero length, and the entry with no items
    // writes just its 0xF3, hence the two 0xF3 in a row.
    EXPECT_EQ(header.Serialised(), (Bytes{0xF0, 0x07, 0x01, 0x00, 0x00, 0x00, 'h', 0xF2, 0x02, 0x00, 0x00,
                                          0x00, 0x00, 0xF3, 0xF3, 0xF1}));
}

TEST(QLinkListTest, RoundTripKeepsHeaderEntriesAndItems) {
    // 70000 is 0x11170, so the length is stored as 70 11 01 00.
    std::string big(70000, 'z');  // length needs three bytes
    ItemList source;
    source.header = {"version", ""};
    // Type 239 is 0xEF, one below 0xF0, the lowest marker byte, and type 0 is the other end of the
    // range.
    source.Append(new ItemEntry({{1, "alpha"}, {239, ""}, {0, big}}));
    source.Append(new ItemEntry);
    // The data holds marker values and a zero byte. It comes back whole only if the reader goes by
    // the length and does not search for markers. The explicit 3 keeps the zero byte in the
    // string.
    source.Append(new ItemEntry({{5, std::string("\xF1\xF0\x00", 3)}}));
    Bytes bytes = source.Serialised();
    EXPECT_EQ(source.Serialised(), bytes);  // the reused buffer gives the same stream

    ItemList copy;
    ASSERT_EQ(copy.ParseBytes(bytes), 0);
    EXPECT_EQ(copy.headerRead, source.header);
    EXPECT_EQ(copy.Entries(), source.Entries());
}

TEST(QLinkListTest, DamagedStreams) {
    const Bytes good = {0xF0, 0xF2, 0x01, 0x03, 0x00, 0x00, 0x00, 'a', 'b', 'c', 0xF3, 0xF1};
    // Each case is one way to break the stream. A length of 0x10 asks for 16 bytes where five are
    // left, and FF FF FF FF reads as -1. The entry count is 1 for a cut entry too, since ReadEntry
    // appends it before reading its items.
    struct Case {
        const char* name;
        Bytes bytes;
        int thrown;   // 0: parses
        int entries;  // entries in the list afterwards
    } cases[] = {
        {"empty buffer", {}, 1, 0},
        {"first byte wrong", {0x00, 0xF2, 0xF1}, 1, 0},
        {"first byte end marker", {0xF1}, 1, 0},
        {"item length past the end",
         {0xF0, 0xF2, 0x01, 0x10, 0x00, 0x00, 0x00, 'a', 'b', 'c', 0xF3, 0xF1},
         1,
         1},
        {"negative length", {0xF0, 0xF2, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 0xF3, 0xF1}, 1, 1},
        {"item header cut", {0xF0, 0xF2, 0x01, 0x03, 0x00}, 1, 1},
        {"item ends the buffer", {0xF0, 0xF2, 0x01, 0x03, 0x00, 0x00, 0x00, 'a', 'b', 'c'}, 1, 1},
        {"missing end marker", {0xF0, 0xF2, 0x01, 0x03, 0x00, 0x00, 0x00, 'a', 'b', 'c', 0xF3}, 1, 1},
        {"end before header end", {0xF0, 0xF1}, 1, 0},
        {"end before entry end", {0xF0, 0xF2, 0x01, 0x00, 0x00, 0x00, 0x00, 0xF1}, 1, 1},
        {"header items in a header-less stream",
         {0xF0, 0x09, 0x01, 0x00, 0x00, 0x00, 'x', 0xF2, 0x01, 0x03, 0x00, 0x00, 0x00, 'a', 'b', 'c', 0xF3,
          0xF1},
         0,
         1},
        {"stray markers are passed over", {0xF0, 0xF0, 0xF2, 0xF0, 0xF3, 0xF1}, 0, 1},
        {"no entries", {0xF0, 0xF2, 0xF1}, 0, 0},
    };
    for (const Case& c : cases) {
        ItemList list;
        EXPECT_EQ(list.ParseBytes(c.bytes), c.thrown) << c.name;
        EXPECT_EQ(list.Count(), c.entries) << c.name;
    }

    // A tail after the end marker is not read.
    Bytes tailed = good;
    tailed.insert(tailed.end(), {0x00, 0xFF, 0x12, 0xF0});
    ItemList plain, withTail;
    ASSERT_EQ(plain.ParseBytes(good), 0);
    ASSERT_EQ(withTail.ParseBytes(tailed), 0);
    EXPECT_EQ(withTail.Entries(), plain.Entries());
}

TEST(QLinkListTest, HeaderItemsLeftUnreadAreSkipped) {
    ItemList source;
    source.header = {"one", "two"};
    source.Append(new ItemEntry({{1, "x"}}));
    source.Append(new ItemEntry({{2, "y"}, {3, "z"}}));

    ItemList ignoring;
    ignoring.readsHeader = false;
    ASSERT_EQ(ignoring.ParseBytes(source.Serialised()), 0);
    EXPECT_TRUE(ignoring.headerRead.empty());
    EXPECT_EQ(ignoring.Entries(), source.Entries());
}

TEST(QLinkListTest, ParseReplacesEntriesAndFailureKeepsThoseRead) {
    ItemList list;
    list.Append(new ItemEntry({{1, "old"}}));
    // Reset after the append and before the parse, so that the count covers what ParseBytes
    // destroys.
    destroyed = 0;
    // Both entries are complete, with one item each, but the buffer ends where 0xF1 should stand.
    // Parse therefore throws 1 after it has read them.
    Bytes twoThenCut = {0xF0, 0xF2, 0x01, 0x01, 0x00, 0x00, 0x00, 'a',
                        0xF3, 0x01, 0x01, 0x00, 0x00, 0x00, 'b',  0xF3};
    EXPECT_EQ(list.ParseBytes(twoThenCut), 1);
    EXPECT_EQ(destroyed, 1);  // the old entry
    EXPECT_EQ(list.Entries(), (std::vector<std::vector<Item>>{{{1, "a"}}, {{1, "b"}}}));
}

TEST(QLinkListTest, EntriesThatCannotStreamFailTheWholeCall) {
    ItemList list;
    list.Append(new QLinkEntry);  // the base entry refuses to write itself
    const unsigned char* data = nullptr;
    EXPECT_THROW(list.Serialise(&data), int);
    try {
        // The second call looks at the thrown value, which EXPECT_THROW cannot do, and shows that
        // a failed call leaves the list able to fail the same way again.
        list.Serialise(&data);
    } catch (int e) {
        EXPECT_EQ(e, 1);
    }

    QLinkList base(true);  // the base list cannot create entries
    // The 0xF3 right after the header end makes one entry without items, enough to make the base
    // list's ReadEntry throw. Without it the same stream parses.
    Bytes oneEntry = {0xF0, 0xF2, 0xF3, 0xF1};
    Bytes noEntry = {0xF0, 0xF2, 0xF1};
    EXPECT_THROW(base.Parse(oneEntry.data(), static_cast<int>(oneEntry.size()), true), int);
    EXPECT_NO_THROW(base.Parse(noEntry.data(), static_cast<int>(noEntry.size()), true));

    QLinkEntry loose;
    unsigned char type;
    const unsigned char* item;
    int length;
    EXPECT_THROW(loose.WriteItem(1, "x", 1), int);
    EXPECT_THROW(loose.ReadItem(type, item, length), int);
    // Outside a Serialise call writing is an error, also after the failed calls above, while
    // reading just answers that there is no item.
    EXPECT_THROW(list.WriteItem(1, "x", 1), int);  // only while serialising
    EXPECT_FALSE(list.ReadItem(type, item, length));
}

TEST(QLinkListTest, CursorWalksRewindsAndStaysAtTheEnd) {
    ItemList list;
    ItemEntry* a = new ItemEntry;
    ItemEntry* b = new ItemEntry;
    list.Append(a);
    list.Append(b);
    list.Rewind();
    EXPECT_EQ(list.Next(), a);
    EXPECT_EQ(list.Next(), b);
    EXPECT_EQ(list.Next(), nullptr);
    EXPECT_EQ(list.Next(), nullptr);
    list.Rewind();
    EXPECT_EQ(list.Next(), a);

    ItemEntry* c = new ItemEntry;
    list.Append(c);
    list.Rewind();
    list.Next();
    list.Next();  // cursor on b
    // The cursor stands on b while b is unlinked and deleted, so Remove has to move the cursor off
    // it or Next would read freed memory.
    list.Remove(b, true);
    EXPECT_EQ(list.Next(), c);  // iteration carries on after the removed entry
    EXPECT_EQ(list.Count(), 2);

    list.Clear(true);
    EXPECT_EQ(list.Count(), 0);
    list.Rewind();
    EXPECT_EQ(list.Next(), nullptr);
}

TEST(QLinkListTest, OwnershipAndRemoval) {
    destroyed = 0;
    {
        ItemList owning(true);
        owning.Append(new ItemEntry);
        owning.Append(new ItemEntry);
    }
    EXPECT_EQ(destroyed, 2);

    // This entry lives on the stack and is declared before the list, so the list must not own it
    // and is gone before it.
    ItemEntry kept;
    {
        ItemList borrowing(false);
        borrowing.Append(&kept);
        EXPECT_EQ(kept.Owner(), &borrowing);
        borrowing.Clear(false);
        EXPECT_EQ(kept.Owner(), nullptr);
    }

    ItemList first(true), second(true);
    ItemEntry* inFirst = new ItemEntry;
    first.Append(inFirst);
    second.Append(new ItemEntry);
    // Removing an entry of another list throws before anything is changed or deleted: both counts
    // and the owner are checked afterwards.
    EXPECT_THROW(second.Remove(inFirst, true), int);
    EXPECT_THROW(second.Append(inFirst), int);  // already in a list
    EXPECT_EQ(first.Count(), 1);
    EXPECT_EQ(second.Count(), 1);
    EXPECT_EQ(inFirst->Owner(), &first);

    // With false the entry is unlinked but stays alive, which frees it for the second list.
    first.Remove(inFirst, false);
    EXPECT_EQ(first.Count(), 0);
    EXPECT_EQ(inFirst->Owner(), nullptr);
    second.Append(inFirst);
    delete inFirst;  // a linked entry unlinks itself
    EXPECT_EQ(second.Count(), 1);
}

}  // namespace
