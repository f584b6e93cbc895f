/*
 * Pins down the catalogue of setting fields, the defaults a new setting receives, the checks on a
 * value's text and the reading of absent fields. AllSettingFields supplies the catalogue and
 * FindSettingField looks an entry up by name or by id; later tests use that lookup to reach the
 * field they check or to label a failure. The settings are local to their test, so no test depends
 * on another's data or order.
 */
#include "settings/setting_fields.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(SettingFields, CatalogueHoldsEveryIdOnceAndNamesMatchTheEnumeration) {
    std::set<unsigned> ids;
    std::set<std::string> names;
    for (const FieldInfo& field : AllSettingFields()) {
        // Ids 2 to 150 are 149 numbers, and leaving out 33 gives 148. With these bounds, a set of
        // 148 ids shows that no permitted id is missing.
        EXPECT_GE(field.id, 2u);
        EXPECT_LE(field.id, 150u);
        EXPECT_NE(field.id, 33u);
        ids.insert(field.id);
        names.insert(field.name);
    }
    EXPECT_EQ(ids.size(), 148u);
    EXPECT_EQ(names.size(), 148u);
    EXPECT_EQ(FindSettingField("HTMLExtn")->id, 81u);
    // An all-lower-case spelling must find the field too, so the lookup by name ignores case.
    EXPECT_EQ(FindSettingField("jpgprinter")->id, static_cast<unsigned>(SettingsLLEntry::JpgPrinter));
    EXPECT_STREQ(FindSettingField(136u)->name, "PDFMoveDir");
    EXPECT_EQ(FindSettingField("NoSuchField"), nullptr);
    EXPECT_EQ(FindSettingField(33u), nullptr);
}

TEST(SettingFields, NewSettingGetsTheDefaultsOfEveryField) {
    SettingsLLEntry setting;
    ApplyNewSettingDefaults(setting, "Courier New");
    // Fields with an empty default count as well: Name expects an empty text below and is still
    // one of the 148.
    EXPECT_EQ(setting.Fields().FieldCount(), 148);
    struct Case {
        unsigned id;
        const char* expected;
    } cases[] = {
        {SettingsLLEntry::Name, ""},
        {SettingsLLEntry::Path, "/var/spool/kelvane"},
        {SettingsLLEntry::TifExtn, "*.tif"},
        {SettingsLLEntry::HTMLExtn, "*.htm?"},
        {SettingsLLEntry::EmlExtn, "*.eml"},
        {SettingsLLEntry::JpgPrinter, "default"},
        {SettingsLLEntry::PDFPrinter, "default"},
        {SettingsLLEntry::TifMoveDir, ""},
        {SettingsLLEntry::BmpWidth, "210"},
        {SettingsLLEntry::WmfHeight, "297"},
        {SettingsLLEntry::GifPaperSize, "1"},
        {SettingsLLEntry::TxtFilenameFooter, "0"},
        {SettingsLLEntry::PngImgWidth, "100"},
        {SettingsLLEntry::TifSkipPages, "none"},
        {SettingsLLEntry::TifLimitPages, "5"},
        {SettingsLLEntry::TifScaleAbsWidth, "1728"},
        {SettingsLLEntry::TifScaleXdpi, "204"},
        {SettingsLLEntry::TifScaleYdpi, "196"},
        {SettingsLLEntry::RTFTopMargin, "50"},
        {SettingsLLEntry::RTFLeftMargin, "45"},
        {SettingsLLEntry::TxtFontName, "Courier New"},
        {SettingsLLEntry::TxtFontSize, "10"},
        {SettingsLLEntry::HTMLPageText, "Page:"},
        {SettingsLLEntry::HTMLPrintFilename, "HFile:"},
        {SettingsLLEntry::HTMLMinLen, "-1"},
        {SettingsLLEntry::HTMLBeforePlainText, "<FONT face=Arial><FONT size=2>"},
        {SettingsLLEntry::HTMLAfterPlainText, "</FONT></FONT>"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(setting.GetField(c.id), c.expected) << FindSettingField(c.id)->name;
    }
}

TEST(SettingFields, ValuesAreCheckedAgainstKindAndRange) {
    // BmpWidth takes 10 but not 9, and JpgPrintMode takes 6 but not 7, which fixes the limits
    // exactly. The value 21x shows that a trailing letter spoils a number.
    struct Case {
        const char* field;
        const char* value;
        bool accepted;
    } cases[] = {
        {"TifInReverse", "1", true},
        {"TifInReverse", "yes", false},
        {"BmpWidth", "10", true},
        {"BmpWidth", "9", false},
        {"BmpWidth", "2100", true},
        {"BmpWidth", "21x", false},
        {"RTFTopMargin", "-1", true},
        {"RTFTopMargin", "-2", false},
        {"HTMLMinLen", "-500", true},
        {"JpgPrintMode", "6", true},
        {"JpgPrintMode", "7", false},
        {"TifSkipPages", "odd", true},
        {"TifSkipPages", "Odd", false},
        {"Path", "/tmp/in", true},
        {"Name",
         "a\x01"
         "b",
         false},
        {"TifPrinter", "", false},
        {"TifPrinter", "NONE", true},
    };
    for (const Case& c : cases) {
        const FieldInfo* field = FindSettingField(c.field);
        // Stops the test on an unknown name, because the next line dereferences the pointer.
        ASSERT_NE(field, nullptr) << c.field;
        // An empty result from CheckFieldValue means the value is acceptable, hence the comparison
        // of empty() with accepted.
        EXPECT_EQ(CheckFieldValue(*field, c.value).empty(), c.accepted) << c.field << "=" << c.value;
    }
}

TEST(SettingFields, AbsentFieldsReadAsEmptyZeroAndNo) {
    // No defaults are applied here; after ApplyNewSettingDefaults the same field would read 5.
    SettingsLLEntry setting;
    DynString value;
    setting.GetField(SettingsLLEntry::TifLimitPages, value);
    EXPECT_EQ(value.Length(), 0);
    EXPECT_EQ(value.ToInt(), 0);
    EXPECT_FALSE(value.IsTrue());
}
