/*
 * Finds the single image object of a PDF through its cross-reference table and appends a
 * replacement under the same object number, so the page's existing references lead to the new
 * data. The whole document is read into memory, and each check throws before the file is opened
 * for writing. The offsets in the update are computed from the size that was read, so the file
 * must not change length between the read and the append.
 */
#include "engines/pdf_image_patch.h"

#include <QFile>
#include <cctype>
#include <vector>

namespace {

QByteArray ReadAll(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        throw PdfPatchError("Unable to read the document: " + file.errorString().toStdString());
    }
    return file.readAll();
}

// Reads an unsigned decimal number at `pos` after optional white space; -1 when there is none.
long long NumberAt(const QByteArray& pdf, qsizetype& pos) {
    while (pos < pdf.size() && std::isspace(static_cast<unsigned char>(pdf.at(pos)))) {
        ++pos;
    }
    // Stays -1 until the first digit, which tells "no number" from a real 0. For "407" the value
    // goes 4, 40, 407. White space before a missing number is still consumed, so the caller's
    // position may move either way.
    long long value = -1;
    while (pos < pdf.size() && std::isdigit(static_cast<unsigned char>(pdf.at(pos)))) {
        value = (value < 0 ? 0 : value * 10) + (pdf.at(pos) - '0');
        ++pos;
    }
    return value;
}

// Gives the number right after the first `key` that starts in [from, to), or -1 when the key is
// missing or no number follows it. For a reference such as "/Root 5 0 R" the result is 5, the
// object number alone.
long long NumberAfter(const QByteArray& pdf, qsizetype from, qsizetype to, const char* key) {
    const qsizetype at = pdf.indexOf(key, from);
    if (at < 0 || at >= to) {
        return -1;
    }
    qsizetype pos = at + qstrlen(key);
    return NumberAt(pdf, pos);
}

struct Entry {
    long long object;
    qsizetype offset;
};

// The objects in use, from the cross-reference table that startxref points to.
std::vector<Entry> CrossReference(const QByteArray& pdf, qsizetype xref) {
    if (!pdf.mid(xref, 4).startsWith("xref")) {
        throw PdfPatchError("The document has no cross-reference table");
    }
    std::vector<Entry> entries;
    qsizetype pos = xref + 4;
    for (;;) {
        qsizetype probe = pos;
        // A subsection opens with its first object number and its entry count: "4 3" covers
        // objects 4, 5 and 6. The word "trailer" yields no number, which ends the table.
        const long long first = NumberAt(pdf, probe);
        const long long count = NumberAt(pdf, probe);
        if (first < 0 || count < 0) {
            break;  // "trailer"
        }
        pos = probe;
        for (long long i = 0; i < count; ++i) {
            const long long offset = NumberAt(pdf, pos);
            const long long generation = NumberAt(pdf, pos);
            while (pos < pdf.size() && std::isspace(static_cast<unsigned char>(pdf.at(pos)))) {
                ++pos;
            }
            // The bound on `pos` also protects the read of the type letter just below.
            if (offset < 0 || generation < 0 || pos >= pdf.size()) {
                throw PdfPatchError("The document's cross-reference table is damaged");
            }
            // Free entries are skipped but still counted by `i`, so the entries after them keep
            // their right object numbers.
            if (pdf.at(pos) == 'n') {
                entries.push_back({first + i, static_cast<qsizetype>(offset)});
            }
            ++pos;
        }
    }
    return entries;
}

// True when the object at `offset` has a dictionary naming it an image.
bool IsImage(const QByteArray& pdf, qsizetype offset) {
    // The dictionary ends at "stream" or "endobj", whichever comes first. Stopping there keeps the
    // search out of the binary stream data, where the same bytes could turn up by chance. The
    // match is on the exact spelling, with one space between the two names.
    qsizetype stop = pdf.indexOf("endobj", offset);
    const qsizetype stream = pdf.indexOf("stream", offset);
    if (stream >= 0 && (stop < 0 || stream < stop)) {
        stop = stream;
    }
    if (stop < 0) {
        return false;
    }
    return pdf.mid(offset, stop - offset).contains("/Subtype /Image");
}

}  // namespace

void ReplaceOnlyImage(const std::string& path, const PdfImage& image) {
    const QByteArray pdf = ReadAll(path);

    // The last startxref counts, because each incremental update appends its own at the end.
    const qsizetype startXref = pdf.lastIndexOf("startxref");
    qsizetype pos = startXref + 9;
    const long long xref = startXref < 0 ? -1 : NumberAt(pdf, pos);
    // The table has to lie before the keyword that points to it.
    if (xref < 0 || xref >= startXref) {
        throw PdfPatchError("The document has no cross-reference table");
    }
    long long imageObject = -1;
    int images = 0;
    for (const Entry& entry : CrossReference(pdf, static_cast<qsizetype>(xref))) {
        if (IsImage(pdf, entry.offset)) {
            imageObject = entry.object;
            ++images;
        }
    }
    if (images != 1) {
        throw PdfPatchError("The document has " + std::to_string(images) + " images, expected one");
    }

    const qsizetype trailer = pdf.indexOf("trailer", xref);
    if (trailer < 0 || trailer > startXref) {
        throw PdfPatchError("The document has no trailer");
    }
    const long long size = NumberAfter(pdf, trailer, startXref, "/Size");
    const long long root = NumberAfter(pdf, trailer, startXref, "/Root");
    const long long info = NumberAfter(pdf, trailer, startXref, "/Info");
    // /Size is one more than the highest object number, so it must exceed the image's. A missing
    // /Size reads as -1 and fails the same test. The value can be reused in the new trailer
    // because the update adds no new object number.
    if (size <= imageObject || root < 0) {
        throw PdfPatchError("The document's trailer is not understood");
    }

    QByteArray update = "\n";
    // The newline that opens the update counts too: in a document of 5000 bytes the object starts
    // at 5001, written below as 0000005001.
    const qsizetype objectOffset = pdf.size() + update.size();
    update += QByteArray::number(imageObject) + " 0 obj\n<<\n/Type /XObject\n/Subtype /Image\n/Width " +
              QByteArray::number(image.width) + "\n/Height " + QByteArray::number(image.height) +
              "\n/BitsPerComponent " + QByteArray::number(image.bitsPerComponent) + "\n/ColorSpace " +
              image.colorSpace + "\n/Filter " + image.filter + "\n";
    if (!image.decodeParms.isEmpty()) {
        update += "/DecodeParms " + image.decodeParms + "\n";
    }
    // /Length covers the image data alone, not the newline put before "endstream".
    update += "/Length " + QByteArray::number(image.data.size()) + "\n>>\nstream\n";
    update += image.data;
    update += "\nendstream\nendobj\n";
    const qsizetype xrefOffset = pdf.size() + update.size();
    // Each cross-reference entry is exactly 20 bytes: offset, generation, type, blank and newline.
    update += "xref\n0 1\n0000000000 65535 f \n" + QByteArray::number(imageObject) + " 1\n" +
              QByteArray::number(objectOffset).rightJustified(10, '0') + " 00000 n \n";
    update +=
        "trailer\n<<\n/Size " + QByteArray::number(size) + "\n/Root " + QByteArray::number(root) + " 0 R\n";
    if (info >= 0) {
        update += "/Info " + QByteArray::number(info) + " 0 R\n";
    }
    // /Prev leads readers to the old table for the objects this update does not list.
    update += "/Prev " + QByteArray::number(xref) + "\n>>\nstartxref\n" + QByteArray::number(xrefOffset) +
              "\n%%EOF\n";

    QFile file(QString::fromStdString(path));
    // Append mode puts the update at the old end of the file, where the computed offsets expect
    // it. The flush brings a failure to write buffered data to light here.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(update) != update.size() ||
        !file.flush()) {
        throw PdfPatchError("Unable to write the document: " + file.errorString().toStdString());
    }
}
