// Message texts of the structured fax file reader. Every failure of the reader is an ESFF carrying
// one of these texts verbatim, so callers can write it to the error file as it stands.
#pragma once

inline constexpr const char SSFFInvalidFile[] = "SFF-File ist ungültig";
inline constexpr const char SSFFEmptyImage[] = "Die SFF-Graphic ist leer";
inline constexpr const char SSFFIllegalLineCoding[] = "illegal line coding";
inline constexpr const char SSFFUnexpectedStreamEnd[] = "Vorzeitiges BitStreamEnde";
inline constexpr const char SSFFNoMakeUpOrTC[] = "weder MakeUp noch TerminationCode";
inline constexpr const char SSFFMakeUpWithoutTC[] = "MakeUp ohne TerminationCode";
inline constexpr const char SSFFNoSave[] = "Das Schreiben einer SFF-Graphic wird nicht unterstützt";
inline constexpr const char SSFFChangeSize[] = "Die Größe einer SFF-Graphic kann nicht geändert werden";
inline constexpr const char SSFFToClipboard[] = "Zwischenablage unterstützt keine SFF-Graphic";
// Not an error: the name of the format, for file-type lists.
inline constexpr const char SSFFSFF[] = "Structured Fax File";

// Our own additions: a line record whose remaining bits are all zero (only fill bits, or nothing
// left) holds no run to decode, and a page whose raster would not fit in memory is refused before
// anything is allocated.
inline constexpr const char SSFFNoCodeInWindow[] = "SFF line holds no MH code (only zero bits left)";
inline constexpr const char SSFFPageTooLarge[] = "SFF page is too large to decode";
