// The web console's four pages and a job's page as plain HTML, made from the same JSON the API answers
// with. No script and no asset from elsewhere: one style sheet from the server itself, and forms for the
// actions. Every text that comes from a file, a setting or the error file is escaped.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <string>
#include <vector>

// What the action forms need: the token when the browser has signed in (then the forms carry it in a
// hidden field), else empty, and the forms offer to sign in.
struct PageContext {
    QString token;
};

QByteArray OverviewPage(const QJsonObject& status, const std::vector<std::string>& lastErrors,
                        const PageContext& context);
QByteArray QueuePage(const QJsonArray& rows, const PageContext& context);

struct HistoryPageQuery {
    QString setting;
    QString outcome;
    QString since;  // as typed: a date
    long long page = 1;
};
QByteArray HistoryPage(const QJsonObject& history, const QStringList& settings, const HistoryPageQuery& query,
                       int pageSize);
QByteArray JobPage(const QJsonObject& job);
QByteArray ErrorsPage(const std::vector<std::string>& lines, long long page, int pageSize);
QByteArray MessagePage(const QString& title, const QString& text);
