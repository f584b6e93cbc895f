/*
 * Turns a settings field name into the group and the one-line meaning shown for it. HelpForField
 * first looks the whole name up in the Specials map, and only when it is absent works the answer
 * out from the two ends of the name: kPrefixes gives the group from its start, kRoles the meaning
 * from its end. The ends are judged apart, so TifPrinter gets TIFF from one table and the printer
 * text from the other. FieldGroups gives the order of the groups, and its names have to be spelled
 * as in the tables.
 */
#include "app/field_help.h"

#include <map>

namespace {

// One name start and the group it stands for. The comparison heeds letter case, which is why RTF
// and Rtf both have an entry.
struct Prefix {
    const char* prefix;
    const char* group;
};

// Longest prefixes first where one starts another (HTML before nothing shorter; Eml and EMail).
const Prefix kPrefixes[] = {
    {"Tif", "TIFF"}, {"RTF", "RTF"}, {"Rtf", "RTF"},    {"Txt", "TXT"},      {"Bmp", "BMP"},
    {"Jpg", "JPG"},  {"Png", "PNG"}, {"Gif", "GIF"},    {"Wmf", "WMF"},      {"HTML", "HTML"},
    {"PDF", "PDF"},  {"DOC", "DOC"}, {"Eml", "E-mail"}, {"EMail", "E-mail"},
};

// Fields that the type prefix does not place, or whose meaning the suffix does not give.
const std::map<std::string, FieldHelp>& Specials() {
    // Built at the first call and kept from then on, so the reference handed out stays valid. An
    // entry is needed wherever the general tables would mislead: HTMLBeforePlainText starts like
    // an HTML field but belongs to E-mail, and TifScaleAbsWidth ends in Width, which kRoles would
    // explain as the paper width.
    static const std::map<std::string, FieldHelp> specials{
        {"Name", {"General", "the setting's name, unique; the server finds the setting by it"}},
        {"Path", {"General", "the collection folder that is polled"}},
        {"UseJobs", {"General", "print the files that job files list, in their order (not with EMail)"}},
        {"WriteLogEntry",
         {"General", "write a line to print.log in the collection folder per processed file"}},
        {"TifInReverse", {"TIFF", "print the pages in reverse order"}},
        {"FixFaxRes", {"TIFF", "fix the vertical resolution of faxes below 196 dpi"}},
        {"TifSkipPages", {"TIFF", "pages to skip: none, odd, even or short"}},
        {"TifLimitPages", {"TIFF", "most pages printed per file, when LimitPages is 1"}},
        {"LimitPages", {"TIFF", "limit the pages printed per file to TifLimitPages"}},
        {"MaxDeskew", {"TIFF", "largest deskew angle for black-and-white pages; 0 leaves pages as they are"}},
        {"TifPrintOriginalSize", {"TIFF", "print at the image's original size"}},
        {"ScaleToFax", {"TIFF", "scale images TifScaleAbsWidth pixels wide to the fax resolution below"}},
        {"TifCropMode", {"TIFF", "cropping: 0 remove borders, 1 exact rectangle"}},
        {"TifCropLeft", {"TIFF", "cropping in pixels, left"}},
        {"TifCropTop", {"TIFF", "cropping in pixels, top"}},
        {"TifCropRight", {"TIFF", "cropping in pixels, right"}},
        {"TifCropBottom", {"TIFF", "cropping in pixels, bottom"}},
        {"TifScaleAbsWidth", {"TIFF", "image width in pixels at which fax scaling applies"}},
        {"TifScaleXdpi", {"TIFF", "horizontal resolution given to such an image"}},
        {"TifScaleYdpi", {"TIFF", "vertical resolution given to such an image"}},
        {"TifNoScaleUp", {"TIFF", "do not scale small images up"}},
        {"IsSFF", {"TIFF", "files taken by TifExtn are structured fax files (SFF)"}},
        {"RtfResizing", {"RTF", "resizing in per cent"}},
        {"TxtResizing", {"TXT", "resizing in per cent"}},
        {"RTFTopMargin", {"RTF", "top margin in mm; 0 or less keeps the document's own"}},
        {"RTFLeftMargin", {"RTF", "left margin in mm; 0 or less keeps the document's own"}},
        {"RTFRightMargin", {"RTF", "right margin in mm; 0 or less keeps the document's own"}},
        {"RTFBottomMargin", {"RTF", "bottom margin in mm; 0 or less keeps the document's own"}},
        {"TxtFontName", {"TXT", "font face"}},
        {"TxtFontSize", {"TXT", "font size in points"}},
        {"TxtFontBold", {"TXT", "bold"}},
        {"TxtFontItalic", {"TXT", "italic"}},
        {"HTMLPageText", {"HTML", "page number label; first character H (header) or F (footer) places it"}},
        {"HTMLMarginTop", {"HTML", "top margin in mm"}},
        {"HTMLMarginLeft", {"HTML", "left margin in mm"}},
        {"HTMLMarginRight", {"HTML", "right margin in mm"}},
        {"HTMLMarginBottom", {"HTML", "bottom margin in mm"}},
        {"HTMLLeaveImages", {"HTML", "leave the page's images in place after printing"}},
        {"HTMLPrintFilename", {"HTML", "file name label, placed by its first character like HTMLPageText"}},
        {"HTMLCleanFilename", {"HTML", "print a cleaned file name"}},
        {"HTMLMinLen",
         {"HTML", "HTML files shorter than this many bytes are not printed; negative: no minimum"}},
        {"EMail", {"E-mail", "print incoming e-mail (not with UseJobs)"}},
        {"EmlUseSpecificDir",
         {"E-mail", "where messages are looked for: 0 the collection folder, 1 EmlSpecificDir"}},
        {"EmlSpecificDir", {"E-mail", "the e-mail source folder when EmlUseSpecificDir is 1; not Path"}},
        {"HTMLBeforePlainText", {"E-mail", "inserted before a plain-text part converted to HTML"}},
        {"HTMLAfterPlainText", {"E-mail", "inserted after a plain-text part converted to HTML"}},
        {"AttMoveDir",
         {"E-mail", "where attachments not printed go; empty: they stay in the collection folder"}},
        {"EMailPrintTitle", {"E-mail", "print the message's title"}},
    };
    return specials;
}

// One name ending and the meaning it has whatever file type stands in front of it.
struct Role {
    const char* suffix;
    const char* meaning;
};

// The first ending that fits wins, so a longer ending has to stand before a shorter one it
// contains: ImgWidth before Width, ImgHeight before Height. With the order turned round,
// TifImgWidth would be explained as the paper width.
const Role kRoles[] = {
    {"Printer", "printer: default, NONE (files of this type are not collected) or a CUPS queue name"},
    {"Extn", "file mask of the files taken as this type (* and ?)"},
    {"MoveDir", "where a printed file goes; empty: it is deleted"},
    {"Orientation", "page orientation: 0 portrait, 1 landscape"},
    {"ImgWidth", "image width: mm in print modes 2 and 4, per cent in mode 6"},
    {"ImgHeight", "image height: mm in print modes 3 and 4, per cent in mode 6"},
    {"Width", "paper width in mm, used when PaperSize is 1"},
    {"Height", "paper height in mm, used when PaperSize is 1"},
    {"PaperSize", "1: set the paper to Width x Height mm; 0: keep the printer's paper"},
    {"Color", "1: print in colour; 0: monochrome"},
    {"FilenameFooter", "print the file's name in the page footer"},
    {"PrintMode",
     "0 original size, 1 full page, 2 width in mm, 3 height in mm, 4 width and height, 5 stretch, 6 scale %"},
};

bool EndsWith(const std::string& text, const char* suffix) {
    std::string end(suffix);
    // The length test must come first: the sizes are unsigned, so for a text shorter than the
    // suffix the subtraction would wrap to a huge position and compare would throw. For TifColor
    // and Color it compares from position 8 - 5 = 3.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

FieldHelp HelpForField(const std::string& name) {
    // A special entry replaces both parts of the answer, so it has to carry its own group as well
    // as its meaning.
    if (auto it = Specials().find(name); it != Specials().end()) {
        return it->second;
    }
    // These defaults remain when nothing fits: a name with no known start stays in General, and
    // one with no known ending keeps an empty meaning. An unknown name is therefore no error here.
    FieldHelp help{"General", ""};
    for (const Prefix& prefix : kPrefixes) {
        // Searching backwards from position 0 can match only at the very start of the name, so the
        // same letters further inside it have no effect.
        if (name.rfind(prefix.prefix, 0) == 0) {
            help.group = prefix.group;
            break;
        }
    }
    for (const Role& role : kRoles) {
        if (EndsWith(name, role.suffix)) {
            help.meaning = role.meaning;
            break;
        }
    }
    return help;
}

const std::vector<std::string>& FieldGroups() {
    // A group added to kPrefixes or Specials needs its name here too, otherwise its fields have no
    // place in the order.
    static const std::vector<std::string> groups{"General", "TIFF", "RTF",  "TXT", "BMP", "JPG",   "PNG",
                                                 "GIF",     "WMF",  "HTML", "PDF", "DOC", "E-mail"};
    return groups;
}
