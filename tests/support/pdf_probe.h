// Reading printed PDF files back with poppler's tools: page count and size (pdfinfo), the first page as an
// image (pdftoppm) and the embedded images (pdfimages).
#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <string>

struct PdfPageInfo {
    int pages = 0;
    double widthPoints = 0;
    double heightPoints = 0;
    int rotation = 0;
};

PdfPageInfo ReadPdfInfo(const std::string& pdf);

// The standard output of one of poppler's tools (pdftotext, pdffonts, ...); a test failure and an empty
// text when the tool fails.
QString RunPdfTool(const QString& program, const QStringList& arguments);

// The first page at `dpi` dots per inch.
QImage RenderFirstPage(const std::string& pdf, int dpi);

// The first embedded image, extracted without conversion where the format allows ("-png": pixels as
// stored), and the output of "pdfimages -list".
QImage ExtractFirstImage(const std::string& pdf, const std::string& scratchFolder);
std::string ListImages(const std::string& pdf);

// The colour at a point given in millimetres from the page's top-left corner, on a page rendered at `dpi`.
QColor ColourAtMillimetres(const QImage& page, int dpi, double xMm, double yMm);

// True when the colours differ by at most `tolerance` in each channel.
bool Near(const QColor& a, const QColor& b, int tolerance);
