/*
 * Gives a row's columns as text and turns a row into one tab-separated line and back. ToText and
 * FromText rely on the same field order, so they must change together.
 */
#include "queue/queue_row.h"

#include <QDateTime>
#include <QLocale>

std::string QueueRow::Part(int column) const {
    switch (column) {
        case Type:
            return type;
        case File:
            return file;
        case Path:
            return path;
        case Settings:
            return settings;
        case Status:
            return status;
        default:
            // A stored date text wins over the time stamp, because FromText fills only the text
            // and leaves `modified` alone.
            return dateTime.empty() ? DateTimeText(modified) : dateTime;
    }
}

std::string QueueRow::ToText() const {
    return type + '\t' + file + '\t' + path + '\t' + settings + '\t' + status + '\t' + Part(DateTime);
}

QueueRow QueueRow::FromText(const std::string& text) {
    QueueRow row;
    std::string* parts[] = {&row.type, &row.file, &row.path, &row.settings, &row.status, &row.dateTime};
    // A text that ends before the status field must not leave a new row's initial status showing.
    row.status.clear();
    size_t start = 0;
    for (int i = 0; i < kColumnCount; ++i) {
        // The last field takes all that remains, further tabs included. A short text such as
        // "TXT", tab, "a" sets type and file and then stops.
        size_t tab = i + 1 < kColumnCount ? text.find('\t', start) : std::string::npos;
        *parts[i] = text.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
        if (tab == std::string::npos) {
            break;
        }
        start = tab + 1;
    }
    return row;
}

std::string QueueRow::DateTimeText(std::time_t modified) {
    QDateTime local = QDateTime::fromSecsSinceEpoch(modified);
    QLocale locale;  // the system's, unless the windows chose the language of their language file
    QString text = locale.toString(local.date(), QLocale::ShortFormat);
    // A time of exactly midnight shows the date alone.
    if (local.time() != QTime(0, 0)) {
        text += ' ' + locale.toString(local.time(), QLocale::LongFormat);
    }
    return text.toStdString();
}
