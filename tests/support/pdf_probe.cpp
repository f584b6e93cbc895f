/*
 * Runs poppler's command-line programs as child processes and turns what they leave, text on
 * standard output or a PNG file, into values that a test can compare. A tool that does not start,
 * takes longer than two minutes or ends with an error adds a test failure and gives empty output.
 * The callers then go on with that, so a test sees zeros or a null image next to the failure and
 * no exception. ColourAtMillimetres needs the dpi that was given to RenderFirstPage, since it
 * turns millimetres into pixels of that image.
 */
#include "support/pdf_probe.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <cmath>
#include <cstdlib>

namespace {

QByteArray Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return process.readAllStandardOutput();
}

}  // namespace

PdfPageInfo ReadPdfInfo(const std::string& pdf) {
    const QString text = QString::fromUtf8(Run("pdfinfo", {QString::fromStdString(pdf)}));
    PdfPageInfo info;
    // MultilineOption lets ^ match at the start of each line of the report instead of just at its
    // first one.
    const auto pages =
        QRegularExpression("^Pages:\\s+(\\d+)", QRegularExpression::MultilineOption).match(text);
    // A line "Page size: 595 x 842 pts (A4)" gives 595 and 842; the decimals of other paper sizes
    // are matched too.
    const auto size =
        QRegularExpression("^Page size:\\s+([\\d.]+) x ([\\d.]+) pts", QRegularExpression::MultilineOption)
            .match(text);
    const auto rotation =
        QRegularExpression("^Page rot:\\s+(\\d+)", QRegularExpression::MultilineOption).match(text);
    // A line that is missing leaves its member at zero, so a failed run gives 0 pages.
    if (pages.hasMatch()) {
        info.pages = pages.captured(1).toInt();
    }
    if (size.hasMatch()) {
        info.widthPoints = size.captured(1).toDouble();
        info.heightPoints = size.captured(2).toDouble();
    }
    if (rotation.hasMatch()) {
        info.rotation = rotation.captured(1).toInt();
    }
    return info;
}

QImage RenderFirstPage(const std::string& pdf, int dpi) {
    const QString prefix = QString::fromStdString(pdf) + "-page";
    // With -singlefile pdftoppm adds no page number to the name, so the result is exactly the
    // prefix with ".png".
    Run("pdftoppm", {"-r", QString::number(dpi), "-f", "1", "-l", "1", "-png", "-singlefile",
                     QString::fromStdString(pdf), prefix});
    QImage page(prefix + ".png");
    // The pixels are in memory by now. A file left here could be taken for the result of a later
    // run that failed.
    QFile::remove(prefix + ".png");
    return page.convertToFormat(QImage::Format_RGB32);
}

QImage ExtractFirstImage(const std::string& pdf, const std::string& scratchFolder) {
    // The name is appended directly, so scratchFolder has to end with "/".
    const QString prefix = QString::fromStdString(scratchFolder) + "extracted";
    Run("pdfimages", {"-png", "-f", "1", "-l", "1", QString::fromStdString(pdf), prefix});
    // pdfimages numbers its files from 000.
    QImage image(prefix + "-000.png");
    return image;
}

std::string ListImages(const std::string& pdf) {
    return Run("pdfimages", {"-list", QString::fromStdString(pdf)}).toStdString();
}

QColor ColourAtMillimetres(const QImage& page, int dpi, double xMm, double yMm) {
    // An inch is 25.4 mm: at 150 dpi, 50.8 mm is pixel 300.
    const int x = static_cast<int>(std::lround(xMm / 25.4 * dpi));
    const int y = static_cast<int>(std::lround(yMm / 25.4 * dpi));
    if (!page.valid(x, y)) {
        ADD_FAILURE() << "point " << xMm << " mm, " << yMm << " mm is off the page";
        return {};
    }
    return page.pixelColor(x, y);
}

bool Near(const QColor& a, const QColor& b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

QString RunPdfTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}
