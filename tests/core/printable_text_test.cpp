/*
 * Checks EscapeControlCharacters against a table: control bytes, NUL and 0x7F included, come back
 * as \x and two upper-case hex digits, while other text, UTF-8 letters too, stays unchanged.
 */
#include "core/printable_text.h"

#include <gtest/gtest.h>

namespace {

TEST(EscapeControlCharactersTest, Table) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain/name.txt", "plain/name.txt"},           {"a\nb", "a\\x0Ab"},
        {"x\r\n2026 forged", "x\\x0D\\x0A2026 forged"}, {std::string("nul\0in", 6), "nul\\x00in"},
        {"tab\tdel\x7f", "tab\\x09del\\x7F"},           {"Grüße.txt", "Grüße.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EscapeControlCharacters(c.in), c.out);
    }
}

}  // namespace
