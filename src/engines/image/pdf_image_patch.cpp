/*
 * Reads a whole PDF into memory, finds its last cross-reference table and looks through the
 * objects listed there for images by plain text search. ReadDocument loads the bytes and parses
 * the table; the public functions choose object numbers from the objects' heads; ReplaceObjects
 * then appends new objects under the same numbers, a new table and a new trailer. The checks on
 * the table, the images and the trailer come before the file is opened for appending, so a
 * document that fails them is left as it was. Offsets count from the start of the file and index
 * straight into the loaded bytes.
 */
#include "engines/image/pdf_image_patch.h"

#include <QFile>
#include <algorithm>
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
    long long value = -1;
    while (pos < pdf.size() && std::isdigit(static_cast<unsigned char>(pdf.at(pos)))) {
        value = (value < 0 ? 0 : value * 10) + (pdf.at(pos) - '0');
        ++pos;
    }
    return value;
}

// The number that follows `key`, which must start before `to`; -1 when the key or the number is
// missing. For a reference such as "/Root 5 0 R" this is the object number 5, and the generation
// is ignored.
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
        // Read on a copy, so that `pos` moves on only when a subsection header was really there.
        qsizetype probe = pos;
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
            if (offset < 0 || generation < 0 || pos >= pdf.size()) {
                throw PdfPatchError("The document's cross-reference table is damaged");
            }
            // Entries marked f are free: they hold no object, but still take up a number in the
            // count.
            if (pdf.at(pos) == 'n') {
                entries.push_back({first + i, static_cast<qsizetype>(offset)});
            }
            // Steps over the type letter; the white space after it is skipped by the next
            // NumberAt, whatever the line ending.
            ++pos;
        }
    }
    return entries;
}

// True when the object at `offset` has a dictionary naming it an image.
bool IsImage(const QByteArray& pdf, qsizetype offset) {
    // The search ends at the first "stream" or "endobj", so that compressed bytes which happen to
    // spell the key, or the next object's dictionary, are not taken for this one's.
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

// The head of the image object at `offset`: its dictionary up to "stream" or "endobj".
QByteArray ObjectHead(const QByteArray& pdf, qsizetype offset) {
    qsizetype stop = pdf.indexOf("endobj", offset);
    const qsizetype stream = pdf.indexOf("stream", offset);
    if (stream >= 0 && (stop < 0 || stream < stop)) {
        stop = stream;
    }
    return stop < 0 ? QByteArray() : pdf.mid(offset, stop - offset);
}

// Appends new versions of `objects` (in that order, the i-th with image(i)) as an incremental update.
void ReplaceObjects(const std::string& path, const QByteArray& pdf, qsizetype startXref, long long xref,
                    const std::vector<long long>& objects, const std::function<PdfImage(int)>& image) {
    const qsizetype trailer = pdf.indexOf("trailer", xref);
    if (trailer < 0 || trailer > startXref) {
        throw PdfPatchError("The document has no trailer");
    }
    const long long size = NumberAfter(pdf, trailer, startXref, "/Size");
    const long long root = NumberAfter(pdf, trailer, startXref, "/Root");
    const long long info = NumberAfter(pdf, trailer, startXref, "/Info");
    for (const long long object : objects) {
        // The old /Size is written again below, which holds only if each replaced number lies
        // under it. Without a /Root the new trailer could not name the catalog.
        if (size <= object || root < 0) {
            throw PdfPatchError("The document's trailer is not understood");
        }
    }

    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        throw PdfPatchError("Unable to write the document: " + file.errorString().toStdString());
    }
    // Counts the position in the file, starting from the length that was read, because the file is
    // opened for appending and the table needs offsets from its very beginning.
    qint64 written = pdf.size();
    const auto write = [&](const QByteArray& bytes) {
        if (file.write(bytes) != bytes.size()) {
            throw PdfPatchError("Unable to write the document: " + file.errorString().toStdString());
        }
        written += bytes.size();
    };
    std::vector<qint64> offsets;
    // Keeps the first new object off the last line of the old document, which may end without a
    // newline.
    write("\n");
    for (size_t i = 0; i < objects.size(); ++i) {
        // Made inside the loop and dropped at its end, so one image's data is held here at a time.
        const PdfImage next = image(static_cast<int>(i));
        // Taken before the head is written: the table must point at the object's number, not at
        // its dictionary or stream.
        offsets.push_back(written);
        // The old number with generation 0 is used again, so the pages' references to the image
        // lead to the new version without being touched.
        QByteArray head = QByteArray::number(objects[i]) +
                          " 0 obj\n<<\n/Type /XObject\n/Subtype /Image\n/Width " +
                          QByteArray::number(next.width) + "\n/Height " + QByteArray::number(next.height) +
                          "\n/BitsPerComponent " + QByteArray::number(next.bitsPerComponent) +
                          "\n/ColorSpace " + next.colorSpace + "\n/Filter " + next.filter + "\n";
        if (!next.decodeParms.isEmpty()) {
            head += "/DecodeParms " + next.decodeParms + "\n";
        }
        // /Length counts the data alone; the newline written before "endstream" is not part of it.
        head += "/Length " + QByteArray::number(next.data.size()) + "\n>>\nstream\n";
        write(head);
        write(next.data);
        write("\nendstream\nendobj\n");
    }
    const qint64 xrefOffset = written;
    // Each cross-reference entry is exactly 20 bytes: offset, generation, type, blank and newline.
    QByteArray tail = "xref\n0 1\n0000000000 65535 f \n";
    for (size_t i = 0; i < objects.size(); ++i) {
        // Each object gets a subsection of its own, "N 1", so the numbers need not be consecutive.
        // An offset of 1234 becomes "0000001234 00000 n".
        tail += QByteArray::number(objects[i]) + " 1\n" +
                QByteArray::number(offsets[i]).rightJustified(10, '0') + " 00000 n \n";
    }
    tail +=
        "trailer\n<<\n/Size " + QByteArray::number(size) + "\n/Root " + QByteArray::number(root) + " 0 R\n";
    if (info >= 0) {
        tail += "/Info " + QByteArray::number(info) + " 0 R\n";
    }
    // /Prev leads to the old table, where a reader still finds the objects that were not replaced.
    tail += "/Prev " + QByteArray::number(xref) + "\n>>\nstartxref\n" + QByteArray::number(xrefOffset) +
            "\n%%EOF\n";
    write(tail);
    // QFile buffers its writes, so a full disk may show only here; without this check the failure
    // would be lost when the file closes.
    if (!file.flush()) {
        throw PdfPatchError("Unable to write the document: " + file.errorString().toStdString());
    }
}

// Reads the document and finds its cross-reference table; answers the objects in use.
std::vector<Entry> ReadDocument(const std::string& path, QByteArray& pdf, qsizetype& startXref,
                                long long& xref) {
    pdf = ReadAll(path);
    // The last "startxref" counts, since an update appends its own. The 9 below is the length of
    // that word.
    startXref = pdf.lastIndexOf("startxref");
    qsizetype pos = startXref + 9;
    xref = startXref < 0 ? -1 : NumberAt(pdf, pos);
    // The table has to lie before the "startxref" that names it; this also keeps the offset inside
    // the data.
    if (xref < 0 || xref >= startXref) {
        throw PdfPatchError("The document has no cross-reference table");
    }
    return CrossReference(pdf, static_cast<qsizetype>(xref));
}

}  // namespace

void ReplaceOnlyImage(const std::string& path, const PdfImage& image) {
    QByteArray pdf;
    qsizetype startXref = 0;
    long long xref = 0;
    long long imageObject = -1;
    int images = 0;
    for (const Entry& entry : ReadDocument(path, pdf, startXref, xref)) {
        if (IsImage(pdf, entry.offset)) {
            imageObject = entry.object;
            ++images;
        }
    }
    if (images != 1) {
        throw PdfPatchError("The document has " + std::to_string(images) + " images, expected one");
    }
    ReplaceObjects(path, pdf, startXref, xref, {imageObject}, [&image](int) { return image; });
}

void ReplaceStandIns(const std::string& path, QSize standIn, int count,
                     const std::function<PdfImage(int)>& image) {
    QByteArray pdf;
    qsizetype startXref = 0;
    long long xref = 0;
    std::vector<Entry> entries = ReadDocument(path, pdf, startXref, xref);
    // Qt numbers its objects as it writes them, and writes an image when it is first drawn.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.object < b.object; });
    // The newline makes the match cover the whole number: "/Width 12" alone would also be found in
    // "/Width 120". It relies on each key standing on its own line.
    const QByteArray width = "/Width " + QByteArray::number(standIn.width()) + "\n";
    const QByteArray height = "/Height " + QByteArray::number(standIn.height()) + "\n";
    std::vector<long long> objects;
    for (const Entry& entry : entries) {
        const QByteArray head = ObjectHead(pdf, entry.offset);
        if (head.contains("/Subtype /Image") && head.contains(width) && head.contains(height)) {
            objects.push_back(entry.object);
        }
    }
    if (static_cast<int>(objects.size()) != count) {
        throw PdfPatchError("The document has " + std::to_string(objects.size()) +
                            " stand-in images, expected " + std::to_string(count));
    }
    ReplaceObjects(path, pdf, startXref, xref, objects, image);
}

void ReplaceSizedStandIns(const std::string& path, const std::vector<std::pair<QSize, PdfImage>>& images) {
    QByteArray pdf;
    qsizetype startXref = 0;
    long long xref = 0;
    std::vector<long long> objects;
    // Runs parallel to `objects`: the i-th pointer is the image for the i-th object. The pointers
    // lead into the caller's `images`, which outlives the call.
    std::vector<const PdfImage*> replacements;
    const std::vector<Entry> entries = ReadDocument(path, pdf, startXref, xref);
    std::vector<QByteArray> heads;
    heads.reserve(entries.size());
    for (const Entry& entry : entries) {
        const QByteArray head = ObjectHead(pdf, entry.offset);
        // Heads are cut out once and searched for each size; an empty one marks an object that is
        // not an image.
        heads.push_back(head.contains("/Subtype /Image") ? head : QByteArray());
    }
    for (const auto& [size, image] : images) {
        const QByteArray width = "/Width " + QByteArray::number(size.width()) + "\n";
        const QByteArray height = "/Height " + QByteArray::number(size.height()) + "\n";
        int found = 0;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (!heads[i].isEmpty() && heads[i].contains(width) && heads[i].contains(height)) {
                objects.push_back(entries[i].object);
                replacements.push_back(&image);
                ++found;
            }
        }
        if (found > 1) {
            throw PdfPatchError("The document has " + std::to_string(found) + " images of a stand-in's size");
        }
    }
    if (!objects.empty()) {
        ReplaceObjects(path, pdf, startXref, xref, objects,
                       [&replacements](int i) { return *replacements[static_cast<std::size_t>(i)]; });
    }
}
