/*
 * Prints an RTF file by reading and parsing it whole, settling the margins and handing the result
 * to PrintRtfPages. PrintRTF wraps this in RunEngine, and nothing here catches exceptions, so a
 * failure in any step leaves the job's function before it can return Printed.
 */
#include "engines/rtf/rtf_engine.h"
#include "engines/job/file_bytes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engines/job/engine_frame.h"
#include "engines/job/printer.h"
#include "engines/rtf/rtf_page_printer.h"
#include "rtf/rtf_parser.h"

namespace {

// An inch is 25.4 mm or 1440 twips, so 20 mm gives 1133.86, rounded to 1134.
int MillimetresToTwips(int mm) {
    return static_cast<int>(std::lround(mm * 1440.0 / 25.4));
}

// A setting of zero or less means "not set" and keeps the document's own margin.
int MarginOf(int documentTwips, int settingMm) {
    return settingMm > 0 ? MillimetresToTwips(settingMm) : documentTwips;
}

void PrintRichText(EngineContext& context, const std::string& path, const std::string& displayPath,
                   int resizing, int top, int bottom, int left, int right) {
    context.FooterText = displayPath;
    const RtfDocument rtf = ParseRtf(ReadWholeFile(path));
    const PageMargins own{rtf.marginTop, rtf.marginLeft, rtf.marginRight, rtf.marginBottom};
    std::vector<std::string> problems;
    PrintRtfPages(context, rtf, RtfPageMargins(own, top, bottom, left, right), resizing,
                  kTitlePrefix + displayPath, problems);
    // The document printed; what it could not show is reported once per kind.
    std::sort(problems.begin(), problems.end());
    // std::unique drops only neighbouring duplicates, so the sort has to come first.
    problems.erase(std::unique(problems.begin(), problems.end()), problems.end());
    for (const std::string& problem : problems) {
        context.errors.WriteErrorLine(problem.c_str(), path.c_str());
    }
}

}  // namespace

PageMargins RtfPageMargins(const PageMargins& documentMargins, int topMm, int bottomMm, int leftMm,
                           int rightMm) {
    // PageMargins is filled in the order top, left, right, bottom, while the parameters run top,
    // bottom, left, right. All are int, so the compiler would not notice a swap.
    return PageMargins{MarginOf(documentMargins.top, topMm), MarginOf(documentMargins.left, leftMm),
                       MarginOf(documentMargins.right, rightMm), MarginOf(documentMargins.bottom, bottomMm)};
}

JobResult PrintRTF(EngineContext& context, const std::string& path, const std::string& displayPath,
                   int resizing, int topMargin, int bottomMargin, int leftMargin, int rightMargin) {
    return RunEngine(context, path,
                     [&] {
                         PrintRichText(context, path, displayPath, resizing, topMargin, bottomMargin,
                                       leftMargin, rightMargin);
                         return JobResult::Printed();
                     },
                     {.afterFailure = "PrintRTF"});
}
