// Field records: set, get, iteration and the id / text / separator encoding in both directions.
#include "core/id_field_separator_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Fields = std::vector<std::pair<unsigned, std::string>>;

// Rewinds first because the iteration position belongs to the record, so repeated calls each see
// all fields. The text is copied on each step, as the same DynString receives the next one.
Fields AllFields(FieldStream& record) {
    Fields fields;
    unsigned id = 0;
    DynString text;
    record.RewindFields();
    while (record.NextField(id, text)) {
        fields.emplace_back(id, text.Text());
    }
    return fields;
}

std::string Encoded(FieldStream& record) {
    DynString out;
    record.Encode(out);
    return out.Text();
}

TEST(FieldStreamTest, EncodeWritesIdTextSeparatorPerField) {
    IDFieldSeparatorStream record(true);
    record.SetField(2, "Office");
    record.SetField(13, "/srv/in");
    // The stale text shows that Encode replaces its output and does not append to it.
    DynString out("stale");
    EXPECT_EQ(record.Encode(out), 2);
    EXPECT_EQ(std::string(out.Text()), "\x02Office\x01\x0D/srv/in\x01");

    IDFieldSeparatorStream empty(true);
    EXPECT_EQ(Encoded(empty), "");

    // Only the last separator is dropped; the one between the fields stays, since decoding needs
    // it.
    record.SetKeepTrailingSeparator(false);
    EXPECT_EQ(Encoded(record), "\x02Office\x01\x0D/srv/in");

    // Ids whose low byte is 0 cannot be written; the other fields still are.
    IDFieldSeparatorStream withZero(false);
    // Only the low byte of an id is written. For 0 and 256 it is 0, which would end the C string
    // early. For 258 it is 2, so that field would decode as id 2.
    withZero.SetField(0, "lost");
    withZero.SetField(3, "kept");
    withZero.SetField(256, "lost too");
    withZero.SetField(258, "low byte");
    DynString out2;
    // The result counts the record's fields, including the two that were left out of the text.
    EXPECT_EQ(withZero.Encode(out2), 4);
    EXPECT_EQ(std::string(out2.Text()), "\x03kept\x01\x02low byte\x01");
}

TEST(FieldStreamTest, DecodeCases) {
    // The first byte of a segment is its id, read as unsigned, so 0xC8 is 200. An empty segment
    // becomes id 0 with empty text. Some literals are split after the id because a, b and c are
    // hex digits and would otherwise join the \x escape.
    struct Case {
        const char* name;
        std::string text;
        bool unique;
        Fields fields;
    } cases[] = {
        {"two fields", "\x02Office\x01\x0D/srv/in\x01", true, {{2, "Office"}, {13, "/srv/in"}}},
        {"no final separator", "\x02Office\x01\x0D/srv/in", true, {{2, "Office"}, {13, "/srv/in"}}},
        {"id alone", "\x05\x01", true, {{5, ""}}},
        {"empty text", "", true, {}},
        {"high id byte", "\xC8value\x01", true, {{200, "value"}}},
        {"empty segments", "\x01\x01", false, {{0, ""}, {0, ""}}},
        {"empty segments, unique", "\x01\x01", true, {{0, ""}}},
        {"duplicate, unique: later wins, moves last",
         "\x02"
         "a\x01\x03"
         "b\x01\x02"
         "c\x01",
         true,
         {{3, "b"}, {2, "c"}}},
        {"duplicate kept",
         "\x02"
         "a\x01\x02"
         "c\x01",
         false,
         {{2, "a"}, {2, "c"}}},
    };
    for (const Case& c : cases) {
        IDFieldSeparatorStream record(c.unique);
        record.SetField(99, "destroyed by Decode");
        // Decode returns the fields that remain, not the segments read: three segments with one
        // repeated id give 2 in a unique record. Field 99 must be gone.
        EXPECT_EQ(record.Decode(c.text.c_str()), static_cast<int>(c.fields.size())) << c.name;
        EXPECT_EQ(AllFields(record), c.fields) << c.name;
        // Decoding again replaces the fields; if it added them, a record that keeps duplicates
        // would return twice the number.
        EXPECT_EQ(record.Decode(c.text.c_str()), static_cast<int>(c.fields.size())) << c.name << " again";
    }
}

TEST(FieldStreamTest, SetFieldAndGetField) {
    IDFieldSeparatorStream record(true);
    record.SetField(2, "first");
    record.SetField(3, "second");
    // In a unique record an update moves the field to the end, so the order becomes 3, 2.
    record.SetField(2, "updated");
    EXPECT_EQ(AllFields(record), (Fields{{3, "second"}, {2, "updated"}}));

    DynString out("stale");
    EXPECT_STREQ(record.GetField(2, out), "updated");
    // A missing id empties the output and returns "". Only FindField, with its null, tells a
    // missing field from an empty one.
    EXPECT_STREQ(record.GetField(77, out), "");
    EXPECT_EQ(out.Length(), 0);
    EXPECT_EQ(record.FindField(77), nullptr);
    ASSERT_NE(record.FindField(3), nullptr);
    EXPECT_EQ(record.FindField(3)->Id(), 3u);

    IDFieldSeparatorStream many(false);
    many.SetField(4, "a");
    many.SetField(4, "b");
    EXPECT_EQ(many.FieldCount(), 2);
    // With duplicates kept, GetField answers the first one set.
    EXPECT_STREQ(many.GetField(4, out), "a");
    many.ClearFields();
    EXPECT_EQ(many.FieldCount(), 0);
}

// A record class of its own: its fields and its transfer hooks are used by Decode and Encode.
class TaggedField : public FSField {
  public:
    using FSField::FSField;
};

// Counts the calls of the virtual hooks, so a test can see when the base class makes them.
class CountingStream : public IDFieldSeparatorStream {
  public:
    CountingStream() : IDFieldSeparatorStream(true) {}
    int begins = 0, ends = 0, made = 0;

  protected:
    void BeginTransfer() override { ++begins; }
    void EndTransfer() override { ++ends; }
    FSField* NewField(unsigned id, const char* text) override {
        ++made;
        return new TaggedField(id, text);
    }
};

TEST(FieldStreamTest, DerivedRecordsGetTheirHooksAndFields) {
    CountingStream record;
    record.Decode("\x02x\x01\x03y\x01");
    DynString out;
    record.Encode(out);
    // One begin and one end come from Decode and one of each from Encode. Both fields were made by
    // Decode, as Encode creates none.
    EXPECT_EQ(record.begins, 2);
    EXPECT_EQ(record.ends, 2);
    EXPECT_EQ(record.made, 2);
    // The cast succeeds only if the record stores the object NewField returned, not a plain
    // FSField built from the same values.
    EXPECT_NE(dynamic_cast<TaggedField*>(record.FindField(3)), nullptr);
}

}  // namespace
