/*
 * Splits a request line into words and picks the answer by the first one. Reads go to the status
 * object, changes go through the control object, and the reply to a change is built afterwards, so
 * it shows the state that the change left behind. A line whose first word is unknown gets a null
 * text, while a faulty queue command gets an error in JSON.
 */
#include "app/queue_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include "queue/controller.h"

namespace {

QString Json(const QJsonObject& object) {
    // The compact form has no line breaks, which keeps the answer on one line.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString Failure(const QString& error) {
    return Json({{"ok", false}, {"error", error}});
}

}  // namespace

QString QueueService::Answer(const QString& request) {
    QStringList words = request.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) {
        return {};
    }
    const QString& first = words[0];
    if (first == QLatin1String("status") && words.size() == 1) {
        QJsonObject status = status_.Status();
        status.insert("ok", true);
        return Json(status);
    }
    if (first == QLatin1String("collecting") || first == QLatin1String("printing")) {
        // Without exactly one word after the switch's name, an empty action is passed on and the
        // control object decides what to answer.
        ServerControl::Result result = control_.Switch(first, words.size() == 2 ? words[1] : QString());
        if (!result.ok) {
            return Failure(result.error);
        }
        return Json({{"ok", true},
                     {"collecting", !controller_.StopCollecting()},
                     {"printing", !controller_.StopPrinting()}});
    }
    if (first != QLatin1String("queue")) {
        return {};
    }
    // A bare "queue" means "queue list".
    QString command = words.size() > 1 ? words[1] : QStringLiteral("list");
    if (command == QLatin1String("list") && words.size() <= 2) {
        return Json({{"ok", true}, {"rows", status_.Queue()}});
    }
    if (command != QLatin1String("pause") && command != QLatin1String("resume") &&
        command != QLatin1String("remove")) {
        return Failure(QStringLiteral("unknown queue command: ") + command);
    }
    if (words.size() != 3) {
        return Failure(command + QStringLiteral(" needs one row id or all"));
    }
    ServerControl::Result result = control_.Queue(command, words[2]);
    if (!result.ok) {
        return Failure(result.error);
    }
    return Json({{"ok", true}, {"done", result.done}, {"rows", status_.Queue()}});
}
