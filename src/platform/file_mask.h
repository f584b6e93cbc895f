// File masks with the rules of a Windows file search, so that the masks kept in the settings select the
// same files here: '*' and '?', letters compared without regard to case, and the DOS leniencies below.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// True when `name` (one file name, UTF-8) matches `mask`. An empty mask or name matches nothing.
//  - '*' matches any run of characters, full stops included; "*" and "*.*" match every name.
//  - '?' matches one character other than a full stop; at a full stop or at the end of the name it
//    matches nothing instead, so "*.htm?" takes page.htm and page.html but not page.htmlx.
//  - A '.' followed by '*' or '?' also matches the end of the name: "report.*" takes "report".
//  - A mask ending in "*." takes only names without a full stop (as "dir *." lists them).
//  - Other characters match themselves after Unicode simple case folding.
//  - A mask whose extension has exactly three characters also matches a name whose extension is longer
//    and starts with a match of them: "*.tif" takes fax.TIFF. Windows matches masks against each file's
//    short 8.3 alias as well, whose extension is the first three letters of the long one, and the system
//    relies on that (a file given back after a crash is named with its type, "fax.TIFF").
bool MaskMatches(std::string_view mask, std::string_view name);

// A mask prepared once for matching many names (one folder search), with the rules of MaskMatches.
// Not shared between threads: it keeps a scratch buffer.
class FileMask {
  public:
    // One element of a prepared mask.
    enum class Kind { Literal, Star, DosStar, DosQuestion, DosDot };
    struct Token {
        Kind kind;
        char32_t ch = 0;
    };

    explicit FileMask(std::string_view mask);
    bool Matches(std::string_view name) const;

    // A name made ready for matching, so that one name is folded once for the masks of every file type.
    static std::u32string Fold(std::string_view name);
    // Matches for a name that Fold made ready.
    bool MatchesFoldedName(const std::u32string& folded) const;

  private:
    bool MatchesFolded(const std::u32string& text) const;

    bool empty_;
    bool all_;
    bool shortAlias_;
    std::vector<Token> tokens_;
    // Set when the mask is a star and then plain characters ("*.tif", as nearly every mask is): a name
    // matches when it ends with them, which needs no table.
    bool starThenLiterals_ = false;
    std::u32string literalTail_;
    mutable std::vector<char> scratch_;
};
