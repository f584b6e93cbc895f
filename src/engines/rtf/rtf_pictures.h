// The pictures of one RTF document as its printed pages draw them: each is decoded (or drawn as a framed
// placeholder) once and shared by the body and every page's header and footer, so that the PDF holds it
// once; a JPEG that a PDF can hold as it is becomes a small stand-in whose place the file's own data takes
// in the finished PDF, as the JPEG engine does, instead of being decoded and compressed again.
#pragma once

#include <QPixmap>
#include <string>
#include <vector>

#include "engines/image/pdf_image.h"
#include "rtf/rtf_document.h"

class RtfPictures {
  public:
    struct Drawn {
        QPixmap pixmap;            // what the page draws: the picture, a placeholder or a stand-in
        double widthTwips = 1440;  // the size the document gives the picture
        double heightTwips = 1440;
        const char* problem = nullptr;  // why a placeholder is drawn instead of the picture
    };

    // `rtf` must outlive this. With `passJpegsThrough` false every picture is decoded.
    RtfPictures(const RtfDocument& rtf, bool passJpegsThrough);
    RtfPictures(const RtfPictures&) = delete;
    RtfPictures& operator=(const RtfPictures&) = delete;

    // Picture `index` of the document, made on first use. Needs a QGuiApplication.
    const Drawn& At(std::size_t index);

    // Puts each JPEG's own data where its stand-in was drawn in the finished PDF at `pdf`. Throws
    // PdfPatchError when the stand-ins are not found as drawn; the file is then unchanged.
    void ReplaceStandIns(const std::string& pdf) const;

  private:
    const RtfDocument& rtf_;
    bool passJpegsThrough_;
    std::vector<Drawn> drawn_;
    std::vector<bool> made_;
    std::vector<std::pair<QSize, PdfImage>> standIns_;
};
