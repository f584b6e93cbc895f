/*
 * Builds small lists of settings and checks which printer name FirstPrinterInUse answers for them.
 * Settings are taken in list order, and the types of one setting in the walk's own order, up to
 * the first whose printer is not "NONE".
 */
#include "engines/job/engine_warm_up.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "settings/file_types.h"
#include "settings/settings_ll.h"

namespace {

using E = SettingsLLEntry;

// A setting that collects only the types given, with their printers.
SettingsLLEntry* Collecting(const std::vector<std::pair<unsigned, const char*>>& printers) {
    auto* setting = new SettingsLLEntry();
    // Types not asked for must read "NONE" whatever a new entry holds, so this runs before the
    // given printers overwrite their fields.
    for (const FileType& type : AllFileTypes()) {
        setting->SetField(type.printer, "NONE");
    }
    for (const auto& [field, printer] : printers) {
        setting->SetField(field, printer);
    }
    return setting;
}

TEST(EngineWarmUpTest, TheFirstPrinterInUseIsTheFirstCollectedTypeOfTheFirstSettingThatCollects) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::pair<unsigned, const char*>>> settings;
        // No value means that nothing is collected; an empty string is a different answer, a
        // collected type whose printer field is empty.
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"no settings", {}, std::nullopt},
        {"nothing collected", {{}, {}}, std::nullopt},
        {"the walk's order, not the field's",
         {{{E::PngPrinter, "q-png"}, {E::RtfPrinter, "q-rtf"}}},
         "q-rtf"},
        {"a setting that collects nothing is passed over", {{}, {{E::DOCPrinter, "q-doc"}}}, "q-doc"},
        {"the first setting wins", {{{E::PDFPrinter, "default"}}, {{E::TifPrinter, "q-tif"}}}, "default"},
        // Collected, as collection sees it: the job chooses the default printer for it.
        {"an empty printer field", {{{E::TxtPrinter, ""}}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsLL list;
        for (const auto& printers : c.settings) {
            list.Append(Collecting(printers));
        }
        EXPECT_EQ(FirstPrinterInUse(list), c.expected);
    }
}

}  // namespace
