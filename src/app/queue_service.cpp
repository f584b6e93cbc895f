#include "app/queue_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include "queue/controller.h"

namespace {

QString Json(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString Failure(const QString& error) {
    return Json({{"ok", false}, {"error", error}});
}

QJsonArray Rows(QueueModel& queue) {
    QJsonArray rows;
    for (int index = 0; index < queue.Count(); ++index) {
        const QueueRow& row = queue.Row(index);
        rows.append(QJsonObject{
            {"id", static_cast<qint64>(row.id)},
            {"type", QString::fromStdString(row.type)},
            {"file", QString::fromStdString(row.file)},
            {"folder", QString::fromStdString(row.path)},
            {"setting", QString::fromStdString(row.settings)},
            {"status", QString::fromStdString(row.status)},
            {"time", QString::fromStdString(row.Part(QueueRow::DateTime))},
        });
    }
    return rows;
}

}  // namespace

QString QueueService::Answer(const QString& request) {
    QStringList words = request.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty() || words[0] != QLatin1String("queue")) {
        return {};
    }
    QueueModel& queue = controller_.Queue();
    QString command = words.size() > 1 ? words[1] : QStringLiteral("list");
    if (command == QLatin1String("list") && words.size() <= 2) {
        return Json({{"ok", true}, {"rows", Rows(queue)}});
    }
    if (command != QLatin1String("pause") && command != QLatin1String("resume") &&
        command != QLatin1String("remove")) {
        return Failure(QStringLiteral("unknown queue command: ") + command);
    }
    if (words.size() != 3) {
        return Failure(command + QStringLiteral(" needs one row id or all"));
    }
    std::vector<int> indexes;
    if (words[2] == QLatin1String("all")) {
        for (int index = queue.Count() - 1; index >= 0; --index) {
            indexes.push_back(index);
        }
    } else {
        bool number = false;
        qulonglong id = words[2].toULongLong(&number);
        int index = number ? queue.IndexOf(id) : -1;
        if (index < 0) {
            return Failure(QStringLiteral("no row with id ") + words[2]);
        }
        indexes.push_back(index);
    }
    int done = 0;
    for (int index : indexes) {  // from the bottom, so that removing keeps the indexes ahead valid
        if (command == QLatin1String("remove")) {
            // As the window's remove does: the row goes, and so does the file held under its locked name.
            controller_.RemoveQueued(queue.Row(index).id);
        } else {
            queue.SetStatus(index, command == QLatin1String("pause") ? kStatusPaused : kStatusOk);
        }
        ++done;
    }
    return Json({{"ok", true}, {"done", done}, {"rows", Rows(queue)}});
}
