// The one way a file is put into a folder: under the name asked for, or the first free numbered name,
// without ever replacing or writing through anything already there. Disposition, setting aside, the e-mail
// step, the HTML engine's pictures, attachments and the built-in printer all place their files here.
#pragma once

#include <string>

enum class PlaceMode {
    Move,  // the source is gone once the file is in place
    Copy,  // the source stays where it is
};

// Where the numbers of the free names start: "stem_2.ext" after "stem.ext" (kFromTwo), or "stem_1.ext"
// (kFromOne, the built-in printer's names).
inline constexpr int kFromTwo = 2;
inline constexpr int kFromOne = 1;

// Places `source` into `folder` as `name`, or, when that name is taken (by a file, a folder or a link), as
// the first free "stem_N.ext" (the extension runs from the last full stop, not a leading one). Within one
// file system a move is a rename that never replaces. Otherwise the copy is written to a hidden temporary
// name in `folder`, flushed to disk, given the source's permission bits and renamed the same way, so that
// `folder` never shows half a file; for a move the source is removed only then. Returns the path the file
// got, or an empty string with errno set, the source untouched and nothing left in `folder`.
// With a `companion` suffix, a name also counts as taken while "name<companion>" is there: the e-mail step
// keeps a message "F" beside its page "F.html".
std::string PlaceFile(const std::string& source, const std::string& folder, const std::string& name,
                      PlaceMode mode = PlaceMode::Move, int firstNumber = kFromTwo,
                      const std::string& companion = std::string());

// `name` in `folder` when nothing of that name is there, else the first free "stem_N.ext", for a file the
// caller creates itself (it must create it exclusively, O_EXCL, since another may take the name first).
std::string FreeName(const std::string& folder, const std::string& name, int firstNumber = kFromTwo);
