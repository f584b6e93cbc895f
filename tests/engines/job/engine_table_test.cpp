#include "engines/job/engine_table.h"

#include <gtest/gtest.h>

namespace {

JobResult FirstHtmlEngine(const EngineJob& /*job*/) {
    return JobResult::Failed("first", false);
}

JobResult SecondHtmlEngine(const EngineJob& /*job*/) {
    return JobResult::Failed("second", false);
}

// The HTML engine is in a library of its own (it brings the web engine): this test program links the
// engines without it, as a tool that prints images does, and registers stand-ins by hand.
TEST(EngineTableTest, AnEngineOfItsOwnLibraryIsFoundOnceRegisteredAndReplacedByALaterRegistration) {
    const FileType& html = *FindFileType("HTML");
    const FileType& png = *FindFileType("PNG");
    SettingsLLEntry setting;
    EXPECT_EQ(FindEngine(html), nullptr);
    EXPECT_FALSE(HasEngine(html, setting));
    const EngineEntry* pngEntry = FindEngine(png);
    ASSERT_NE(pngEntry, nullptr);

    RegisterEngine({"HTML", false, FirstHtmlEngine});
    ASSERT_NE(FindEngine(html), nullptr);
    EXPECT_EQ(FindEngine(html)->print, &FirstHtmlEngine);
    EXPECT_TRUE(HasEngine(html, setting));

    RegisterEngine({"HTML", true, SecondHtmlEngine});
    EXPECT_EQ(FindEngine(html)->print, &SecondHtmlEngine);
    EXPECT_TRUE(FindEngine(html)->printerSetup);
    // The built-in entries stay where they were.
    EXPECT_EQ(FindEngine(png), pngEntry);
    EXPECT_STREQ(pngEntry->typeName, "PNG");
}

}  // namespace
