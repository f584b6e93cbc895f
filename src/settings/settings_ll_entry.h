// One collection setting: a field record of text values keyed by small numeric field ids, which is also how
// the setting is stored in the settings data file (see doc/settings-file.md).
#pragma once

#include "core/dyn_string.h"
#include "core/id_field_separator_stream.h"
#include "core/qlink_list.h"

class SettingsLLEntry : public QLinkEntry {
  public:
    // Field ids. They are the keys of the data file and must never be renumbered; 1 is the record separator
    // and 33 was never assigned.
    enum Field : unsigned {
        Name = 2,
        TifMoveDir = 3,
        RtfMoveDir = 4,
        TxtMoveDir = 5,
        TifInReverse = 6,
        FixFaxRes = 7,
        TifSkipPages = 8,
        TifLimitPages = 9,
        LimitPages = 10,
        TxtResizing = 11,
        RtfResizing = 12,
        Path = 13,
        TifPrinter = 14,
        TxtPrinter = 15,
        RtfPrinter = 16,
        TifOrientation = 17,
        RtfOrientation = 18,
        TxtOrientation = 19,
        MaxDeskew = 20,
        TifWidth = 21,
        TifHeight = 22,
        RtfWidth = 23,
        RtfHeight = 24,
        TxtWidth = 25,
        TxtHeight = 26,
        TifColor = 27,
        RtfColor = 28,
        TxtFontName = 29,
        TxtFontSize = 30,
        TxtFontBold = 31,
        TxtFontItalic = 32,
        TifPrintOriginalSize = 34,
        TifExtn = 35,
        RtfExtn = 36,
        TxtExtn = 37,
        ScaleToFax = 38,
        TifCropMode = 39,
        TifCropLeft = 40,
        TifCropTop = 41,
        TifCropRight = 42,
        TifCropBottom = 43,
        TifScaleAbsWidth = 44,
        TifScaleXdpi = 45,
        TifScaleYdpi = 46,
        BmpWidth = 47,
        BmpHeight = 48,
        BmpColor = 49,
        BmpMoveDir = 50,
        BmpOrientation = 51,
        BmpPrinter = 52,
        BmpExtn = 53,
        JpgWidth = 54,
        JpgHeight = 55,
        JpgColor = 56,
        JpgMoveDir = 57,
        JpgOrientation = 58,
        JpgPrinter = 59,
        JpgExtn = 60,
        GifWidth = 61,
        GifHeight = 62,
        GifColor = 63,
        GifMoveDir = 64,
        GifOrientation = 65,
        GifPrinter = 66,
        GifExtn = 67,
        PngWidth = 68,
        PngHeight = 69,
        PngColor = 70,
        PngMoveDir = 71,
        PngOrientation = 72,
        PngPrinter = 73,
        PngExtn = 74,
        HTMLWidth = 75,
        HTMLHeight = 76,
        HTMLColor = 77,
        HTMLMoveDir = 78,
        HTMLOrientation = 79,
        HTMLPrinter = 80,
        HTMLExtn = 81,
        BmpImgWidth = 82,
        BmpImgHeight = 83,
        BmpPrintMode = 84,
        PngImgWidth = 85,
        PngImgHeight = 86,
        PngPrintMode = 87,
        JpgImgWidth = 88,
        JpgImgHeight = 89,
        JpgPrintMode = 90,
        GifImgWidth = 91,
        GifImgHeight = 92,
        GifPrintMode = 93,
        WmfWidth = 94,
        WmfHeight = 95,
        WmfColor = 96,
        WmfMoveDir = 97,
        WmfOrientation = 98,
        WmfPrinter = 99,
        WmfExtn = 100,
        WmfImgWidth = 101,
        WmfImgHeight = 102,
        WmfPrintMode = 103,
        TifPaperSize = 104,
        RtfPaperSize = 105,
        TxtPaperSize = 106,
        BmpPaperSize = 107,
        JpgPaperSize = 108,
        GifPaperSize = 109,
        PngPaperSize = 110,
        WmfPaperSize = 111,
        HTMLPaperSize = 112,
        EMail = 113,
        EmlMoveDir = 114,
        EmlExtn = 115,
        EmlUseSpecificDir = 116,
        EmlSpecificDir = 117,
        HTMLPageText = 118,
        HTMLMarginTop = 119,
        HTMLMarginLeft = 120,
        HTMLMarginRight = 121,
        HTMLMarginBottom = 122,
        HTMLBeforePlainText = 123,
        HTMLAfterPlainText = 124,
        AttMoveDir = 125,
        TifFilenameFooter = 126,
        RtfFilenameFooter = 127,
        TxtFilenameFooter = 128,
        BmpFilenameFooter = 129,
        GifFilenameFooter = 130,
        JpgFilenameFooter = 131,
        PngFilenameFooter = 132,
        WmfFilenameFooter = 133,
        PDFPrinter = 134,
        DOCPrinter = 135,
        PDFMoveDir = 136,
        DOCMoveDir = 137,
        UseJobs = 138,
        TifNoScaleUp = 139,
        HTMLLeaveImages = 140,
        HTMLPrintFilename = 141,
        HTMLCleanFilename = 142,
        RTFTopMargin = 143,
        RTFLeftMargin = 144,
        RTFRightMargin = 145,
        RTFBottomMargin = 146,
        HTMLMinLen = 147,
        EMailPrintTitle = 148,
        WriteLogEntry = 149,
        IsSFF = 150,
    };
    static constexpr int kFieldCount = 148;
    static constexpr unsigned char kItemType = 1;

    SettingsLLEntry();
    ~SettingsLLEntry() override;

    // The text lives in the entry's scratch buffer until the next GetField on this entry; empty when absent.
    const char* GetField(unsigned id);
    // Copies the text into `out` (emptied when absent) and returns out's text.
    const char* GetField(unsigned id, DynString& out);
    // Replaces the field; a rewritten field moves to the end of the record.
    void SetField(unsigned id, const char* text);

    IDFieldSeparatorStream& Fields() { return fields_; }

    // Record-stream item: type 1, the encoded record with its terminating NUL.
    void Write() override;
    // Reads type-1 items up to the next marker; each one replaces the fields decoded before. Throws int 99
    // for an item of another type.
    void Read() override;

  private:
    IDFieldSeparatorStream fields_{true};
    DynString buffer_;
};
