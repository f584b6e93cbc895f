// INI reader: the parse rules on small texts, case-insensitive lookups, and the CRC-32 behind the names.
#include "core/indexed_ini_data.h"

#include <gtest/gtest.h>

#include <string>

#include "core/crc32.h"

namespace {

// One query with its expected answer. The occurrence counts from 0 among equal keys of a section,
// and an empty value means the key is present with nothing after its "=".
struct Lookup {
    const char* section;
    const char* key;
    int occurrence;
    const char* value;  // nullptr: absent
};

TEST(IndexedIniDataTest, ParseRules) {
    // A key runs from the end of the last entry to the next "=", which is why a line without one
    // becomes part of the following key, newline included. Blank lines are skipped first. Case is
    // ignored for ASCII letters only: x matches X, but byte E4 does not match C4.
    struct Case {
        const char* name;
        const char* text;
        int sections;
        std::vector<Lookup> lookups;
    } cases[] = {
        {"mixed case", "[frmMain]\nbtnPause=Anhalten", 1, {{"frmmain", "BtnPause", 0, "Anhalten"}}},
        {"blanks belong to key and value",
         "[s]\nkey = value\n",
         1,
         {{"s", "key ", 0, " value"}, {"s", "key", 0, nullptr}}},
        {"duplicate sections: the first answers",
         "[a]\nk=1\n[A]\nk=2\nj=3\n",
         2,
         {{"a", "k", 0, "1"}, {"a", "j", 0, nullptr}}},
        {"duplicate keys by occurrence",
         "[a]\nk=1\nk=2\n",
         1,
         {{"a", "k", 0, "1"}, {"a", "k", 1, "2"}, {"a", "k", 2, nullptr}, {"a", "k", -1, nullptr}}},
        {"text before the first section", "x=1\nnoise\n[a]\nk=v\n", 1, {{"a", "k", 0, "v"}}},
        {"bracket in the preamble starts a section", "junk [a]\nk=v", 1, {{"a", "k", 0, "v"}}},
        {"no section at all", "k=v\nj=w\n", 0, {}},
        {"empty text", "", 0, {}},
        {"header without ] ends the parse", "[a]\nk=v\n[b\nx=y\n", 1, {{"a", "k", 0, "v"}}},
        {"line without = spoils the next key",
         "[a]\nnoise\nk=v\n",
         1,
         {{"a", "noise\nk", 0, "v"}, {"a", "k", 0, nullptr}}},
        {"last line without = ends the parse", "[a]\nk=v\ntail", 1, {{"a", "k", 0, "v"}}},
        {"empty key and empty value", "[a]\n=v\nk=\n", 1, {{"a", "", 0, "v"}, {"a", "k", 0, ""}}},
        {"value keeps its =", "[a]\nk=x=y\n", 1, {{"a", "k", 0, "x=y"}}},
        {"blank lines", "\n\n[a]\n\n\nk=v\n\n", 1, {{"a", "k", 0, "v"}}},
        {"header at the very end", "[a]\nk=v\n[b]", 2, {{"b", "k", 0, nullptr}, {"a", "k", 0, "v"}}},
        {"8-bit names compare exactly",
         "[\xE4x]\nk=v\n",
         1,
         {{"\xE4X", "K", 0, "v"}, {"\xC4X", "k", 0, nullptr}}},
        {"missing section", "[a]\nk=v\n", 1, {{"b", "k", 0, nullptr}}},
    };
    for (const Case& c : cases) {
        IndexedIniData ini;
        ini.Parse(c.text);
        // Duplicate sections are both counted, although lookups stop at the first, even for a key
        // that only the second has.
        EXPECT_EQ(ini.SectionCount(), c.sections) << c.name;
        for (const Lookup& l : c.lookups) {
            const char* value = ini.Lookup(l.section, l.key, l.occurrence);
            // An absent key answers null and "k=" answers an empty string, so the two need
            // different checks.
            if (l.value == nullptr) {
                EXPECT_EQ(value, nullptr) << c.name << ": " << l.key;
            } else {
                ASSERT_NE(value, nullptr) << c.name << ": " << l.key;
                EXPECT_STREQ(value, l.value) << c.name << ": " << l.key;
            }
        }
    }
}

TEST(IndexedIniDataTest, NamesAreStoredInUpperCaseAndReparseReplaces) {
    IndexedIniData ini;
    ini.Parse("[frmMain]\nbtnPause=Anhalten\n");
    // The name is folded to upper case before the search, so the spelling of the caller does not
    // matter.
    QLSection* section = ini.FindSection("FRMMAIN");
    ASSERT_NE(section, nullptr);
    EXPECT_STREQ(section->Name(), "FRMMAIN");
    EXPECT_EQ(section->FieldCount(), 1);
    QLField* field = section->FindKey("btnpause", 0);
    ASSERT_NE(field, nullptr);
    EXPECT_STREQ(field->Name(), "BTNPAUSE");
    EXPECT_STREQ(field->Value(), "Anhalten");
    // The hash is taken over the 8 upper-case characters without the terminator. Hashing the name
    // as written in the file would make lookups in another case miss.
    EXPECT_EQ(field->Key().Hash(), Crc32("BTNPAUSE", 8));

    // A new parse drops all earlier sections, so the section and field pointers from above are not
    // used beyond this point.
    ini.Parse("[other]\nk=v\n");
    EXPECT_EQ(ini.FindSection("frmMain"), nullptr);
    EXPECT_STREQ(ini.Lookup("OTHER", "K"), "v");
    ini.Clear();
    EXPECT_EQ(ini.SectionCount(), 0);
    // Null text is accepted and leaves no sections, so a lookup afterwards answers null.
    ini.Parse(nullptr);
    EXPECT_EQ(ini.Lookup("other", "k"), nullptr);
}

TEST(Crc32Test, KnownValues) {
    // The last text starts with a zero byte and needs its explicit length; without it the string
    // would be empty and the checksum 0.
    struct Case {
        std::string text;
        uint32_t crc;
    } cases[] = {{"", 0x00000000u},
                 {"123456789", 0xCBF43926u},
                 {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
                 {std::string("\x00\xFF", 2), 0x6CDBFD72u}};
    for (const Case& c : cases) {
        EXPECT_EQ(Crc32(c.text.data(), c.text.size()), c.crc) << c.text;
    }
    // Running values chain.
    EXPECT_EQ(Crc32Update(Crc32("12345", 5), "6789", 4), 0xCBF43926u);
}

}  // namespace
