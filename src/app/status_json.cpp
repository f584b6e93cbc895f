/*
 * Turns the program's own values into forms for people and other programs: epoch milliseconds into
 * ISO text, a job record into JSON, the end of the error file into a list of lines, and a typed
 * time back into epoch milliseconds. The functions keep no job or file state between calls. Local
 * dates and times follow the machine's time zone.
 */
#include "app/status_json.h"

#include <QDateTime>
#include <QFile>
#include <map>

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

QJsonValue IsoTime(long long milliseconds) {
    if (milliseconds <= 0) {
        return QJsonValue::Null;
    }
    QDateTime local = QDateTime::fromMSecsSinceEpoch(milliseconds);
    // With Qt::ISODate a plain local time is written without its offset, so it is first converted
    // to a time that carries one.
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
}

QJsonObject HistoryJson(const JobRecord& r) {
    // A negative size or page count and a cupsJob of zero or less become null, while a count of 0
    // pages stays 0.
    return QJsonObject{
        {"id", r.id},
        {"queued", IsoTime(r.queued)},
        {"started", IsoTime(r.started)},
        {"ended", IsoTime(r.ended)},
        {"file", Q(r.file)},
        {"folder", Q(r.folder)},
        {"size", r.size >= 0 ? QJsonValue(r.size) : QJsonValue(QJsonValue::Null)},
        {"sha256", r.sha256.empty() ? QJsonValue(QJsonValue::Null) : QJsonValue(Q(r.sha256))},
        {"setting", Q(r.setting)},
        {"type", Q(r.type)},
        {"printer", Q(r.printer)},
        {"cupsJob", r.cupsJob > 0 ? QJsonValue(r.cupsJob) : QJsonValue(QJsonValue::Null)},
        {"pages", r.pages >= 0 ? QJsonValue(r.pages) : QJsonValue(QJsonValue::Null)},
        {"outcome", Q(r.outcome)},
        {"reason", Q(r.reason)},
        {"disposition", Q(r.disposition)},
        {"place", Q(r.place)},
    };
}

std::vector<std::string> LastErrorLines(const std::string& errorFile, int limit) {
    std::vector<std::string> lines;
    QFile file(Q(errorFile));
    if (limit <= 0 || !file.open(QIODevice::ReadOnly)) {
        return lines;
    }
    constexpr qint64 kTail = 256 * 1024;
    // A file of 300000 bytes is read from byte 37856 on, which leaves the last 262144.
    const qint64 start = file.size() > kTail ? file.size() - kTail : 0;
    file.seek(start);
    QByteArray tail = file.readAll();
    QList<QByteArray> parts = tail.split('\n');
    if (start > 0 && !parts.isEmpty()) {
        parts.removeFirst();  // begins mid-line
    }
    for (auto it = parts.crbegin(); it != parts.crend() && static_cast<int>(lines.size()) < limit; ++it) {
        QByteArray line = it->trimmed();
        // Blank lines, such as the empty part after a final newline, do not count towards the
        // limit.
        if (!line.isEmpty()) {
            lines.push_back(line.toStdString());
        }
    }
    return lines;
}

bool ParseSince(const std::string& text, long long nowMs, long long& sinceMs) {
    static const std::map<char, long long> kUnits{{'d', 86400000LL}, {'h', 3600000LL}, {'m', 60000LL}};
    if (text.size() >= 2 && kUnits.count(text.back())) {
        bool ok = false;
        long long count = QString::fromStdString(text.substr(0, text.size() - 1)).toLongLong(&ok);
        // toLongLong accepts a leading plus sign, hence the extra test. For "7d" the result is
        // nowMs minus 604800000. On a false return sinceMs is left untouched.
        if (ok && count >= 0 && text[0] != '+') {
            sinceMs = nowMs - count * kUnits.at(text.back());
            return true;
        }
        return false;
    }
    QString value = QString::fromStdString(text);
    value.replace(QLatin1Char(' '), QLatin1Char('T'));
    QDateTime when = QDateTime::fromString(value, Qt::ISODate);
    if (!when.isValid()) {
        QDate day = QDate::fromString(value, Qt::ISODate);
        if (!day.isValid()) {
            return false;
        }
        when = day.startOfDay();
    }
    sinceMs = when.toMSecsSinceEpoch();
    return true;
}
