// Help: the page the locale names, opened at the anchor of a help context, and the shipped pages holding
// an anchor for every context the dialogs use.
#include <fstream>
#include <regex>

#include "core/locale_info.h"
#include "ui/help.h"
#include "ui_fixture.h"

namespace {

class HelpTest : public UiFixture {};

TEST_F(HelpTest, HelpOpensThePageOfTheLanguageAtTheContextsAnchor) {
    LocaleInfo none("English", program_ + "/");
    EXPECT_TRUE(HelpUrl(none, 100).isEmpty());  // no help file: nothing to open

    for (const char* page : {"kelvane.html", "kelvane_German.html"}) {
        std::filesystem::copy_file(std::string(KELVANE_SOURCE_DIR) + "/share/" + page, program_ + "/" + page);
    }
    struct Case {
        const char* language;
        int context;
        std::string url;
    } cases[] = {
        {"English", 0, "file://" + program_ + "/kelvane.html"},
        {"English", 400, "file://" + program_ + "/kelvane.html#context-400"},
        {"German", 800, "file://" + program_ + "/kelvane_German.html#context-800"},
        {"French", 200, "file://" + program_ + "/kelvane.html#context-200"},
    };
    for (const Case& c : cases) {
        LocaleInfo locale(c.language, program_ + "/");
        EXPECT_EQ(HelpUrl(locale, c.context).toString().toStdString(), c.url) << c.language;
    }
}

TEST_F(HelpTest, ShippedPagesHaveEveryHelpContext) {
    for (const char* page : {"kelvane.html", "kelvane_German.html"}) {
        std::ifstream in(std::string(KELVANE_SOURCE_DIR) + "/share/" + page);
        std::string html((std::istreambuf_iterator<char>(in)), {});
        for (int context = 100; context <= 800; context += 100) {
            EXPECT_NE(html.find("id=\"context-" + std::to_string(context) + "\""), std::string::npos)
                << page << " " << context;
        }
        // Every link inside the page reaches an anchor of the page.
        std::regex link("href=\"#([^\"]+)\"");
        for (auto it = std::sregex_iterator(html.begin(), html.end(), link); it != std::sregex_iterator();
             ++it) {
            EXPECT_NE(html.find("id=\"" + (*it)[1].str() + "\""), std::string::npos)
                << page << " #" << (*it)[1];
        }
    }
}

}  // namespace
