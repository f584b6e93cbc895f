// File masks with the rules of a Windows file search, so that the masks kept in the settings select the
// same files here: '*' and '?', letters compared without regard to case, and the DOS leniencies below.
#pragma once

#include <string_view>

// True when `name` (one file name, UTF-8) matches `mask`. An empty mask or name matches nothing.
//  - '*' matches any run of characters, full stops included; "*" and "*.*" match every name.
//  - '?' matches one character other than a full stop; at a full stop or at the end of the name it
//    matches nothing instead, so "*.htm?" takes page.htm and page.html but not page.htmlx.
//  - A '.' followed by '*' or '?' also matches the end of the name: "report.*" takes "report".
//  - A mask ending in "*." takes only names without a full stop (as "dir *." lists them).
//  - Other characters match themselves after Unicode simple case folding.
bool MaskMatches(std::string_view mask, std::string_view name);
