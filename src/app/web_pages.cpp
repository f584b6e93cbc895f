/*
 * Builds the console's pages as strings of HTML. A page function picks values out of its JSON or
 * error lines, turns them into text with E or T, joins rows and forms into a body and hands that
 * to Layout, which adds the head and the navigation and returns UTF-8. Escaping happens where a
 * value enters the markup, so a string that is already markup (table rows, button extras, a body)
 * is passed on as it is. The functions keep no state between calls; on the overview and the queue
 * the token in PageContext decides between action buttons and the sign-in form.
 */
#include "app/web_pages.h"

#include <QStringList>
#include <QUrlQuery>

namespace {

QString E(const QString& text) {
    return text.toHtmlEscaped();
}

// Chooses the text by the JSON type, so a caller can pass a value without knowing whether its key
// exists: a missing key gives an undefined value and shows as a dash. An empty string stays an
// empty cell.
QString E(const QJsonValue& value) {
    if (value.isDouble()) {
        // Whole numbers go through toInteger because QString::number of the double itself would
        // turn 1234567 into 1.23457e+06.
        return QString::number(value.toInteger());
    }
    if (value.isBool()) {
        return value.toBool() ? QStringLiteral("yes") : QStringLiteral("no");
    }
    if (value.isNull() || value.isUndefined()) {
        return QStringLiteral("–");
    }
    return value.toString().toHtmlEscaped();
}

// A time as "2026-12-14 07:30:05" (the offset left out; the page is read where the server runs).
QString T(const QJsonValue& value) {
    if (!value.isString()) {
        return QStringLiteral("–");
    }
    // "2026-12-14T07:30:05+01:00" has its seconds end at character 19; what follows is cut before
    // the T becomes a space.
    QString text = value.toString().left(19);
    text.replace(QLatin1Char('T'), QLatin1Char(' '));
    return E(text);
}

// `title` is plain text and is escaped here; `body` must be finished markup, with its values
// already escaped. `current` is compared with the link paths to mark the open page, so a path
// outside the table marks none.
QByteArray Layout(const QString& title, const char* current, const QString& body) {
    static const char* kPages[][2] = {
        {"/", "Overview"}, {"/queue", "Queue"}, {"/history", "History"}, {"/errors", "Errors"}};
    QString nav;
    for (const auto& page : kPages) {
        nav += QStringLiteral("<a href=\"%1\"%2>%3</a>")
                   .arg(QLatin1String(page[0]),
                        QLatin1String(page[0]) == QLatin1String(current)
                            ? QStringLiteral(" aria-current=\"page\"")
                            : QString(),
                        QLatin1String(page[1]));
    }
    // The three values go into one arg call, which replaces the markers in a single pass. With
    // chained calls a file name such as "100%2.pdf" inside the body would be taken for a marker by
    // the next call.
    QString html =
        QStringLiteral(
            "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
            "<title>%1 – Kelvane Pro</title><link rel=\"stylesheet\" href=\"/console.css\"></head>"
            "<body><header><strong>Kelvane Pro</strong><nav>%2</nav></header><main><h1>%1</h1>%3</main>"
            "</body></html>\n")
            .arg(E(title), nav, body);
    return html.toUtf8();
}

QString Hidden(const PageContext& context) {
    return QStringLiteral("<input type=\"hidden\" name=\"token\" value=\"%1\">").arg(E(context.token));
}

// Gives an empty string once there is a token, so pages can add it unconditionally. `back` goes
// into the form unescaped and must therefore be a fixed path, as the callers here pass.
QString SignIn(const PageContext& context, const char* back) {
    if (!context.token.isEmpty()) {
        return {};
    }
    return QStringLiteral(
               "<form class=\"signin\" method=\"post\" action=\"/signin\"><input type=\"hidden\" "
               "name=\"back\" "
               "value=\"%1\"><label>Token (the program folder's web-token) <input type=\"password\" "
               "name=\"token\" autocomplete=\"current-password\" required></label> <button>Sign "
               "in</button></form>")
        .arg(QLatin1String(back));
}

// Without a token there is no button at all, only an empty string. `extra` is inserted as markup,
// for more hidden fields, and its values must be escaped by the caller; `action` and `label` are
// plain text.
QString Button(const PageContext& context, const QString& action, const QString& label,
               const QString& extra = {}) {
    if (context.token.isEmpty()) {
        return {};
    }
    return QStringLiteral(
               "<form class=\"inline\" method=\"post\" action=\"%1\">%2%3<button>%4</button></form>")
        .arg(E(action), Hidden(context), extra, E(label));
}

// The head cells are plain text and escaped here; `rows` is markup, and its cells must match the
// head in number and order.
QString Table(const QStringList& head, const QString& rows) {
    QString header;
    for (const QString& cell : head) {
        header += QStringLiteral("<th>%1</th>").arg(E(cell));
    }
    return QStringLiteral(
               "<div class=\"scroll\"><table><thead><tr>%1</tr></thead><tbody>%2</tbody></table></div>")
        .arg(header, rows);
}

// Encodes twice for two readers: the query is percent-encoded for the URL, then the whole target
// is escaped for the attribute. Setting A on page 2 becomes "/history?setting=A&amp;page=2" in the
// markup.
QString Link(const QString& path, const QUrlQuery& query, const QString& label) {
    QString target = path;
    if (!query.isEmpty()) {
        target += QLatin1Char('?') + query.toString(QUrl::FullyEncoded);
    }
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(E(target), E(label));
}

}  // namespace

QByteArray OverviewPage(const QJsonObject& status, const std::vector<std::string>& lastErrors,
                        const PageContext& context) {
    QString body;
    body += QStringLiteral("<dl class=\"facts\"><dt>Running since</dt><dd>%1</dd><dt>Version</dt><dd>%2</dd>")
                .arg(T(status.value("since")), E(status.value("version")));
    // The same word serves as JSON key, label and form path. With printing on, the row reads
    // "Printing", "on", and its button "Stop printing" posts how=stop to /printing; when it is off
    // the button posts how=start.
    for (const char* what : {"collecting", "printing"}) {
        const bool on = status.value(what).toBool();
        QString name = QLatin1String(what);
        body += QStringLiteral("<dt>%1</dt><dd><span class=\"%2\">%3</span> %4</dd>")
                    .arg(name.at(0).toUpper() + name.mid(1), on ? "ok" : "bad", on ? "on" : "stopped",
                         Button(context, "/" + name, on ? "Stop " + name : "Start " + name,
                                QStringLiteral("<input type=\"hidden\" name=\"how\" value=\"%1\">")
                                    .arg(on ? "stop" : "start")));
    }
    QJsonObject queue = status.value("queue").toObject();
    QStringList counts;
    // Lists the states that have jobs, leaving out the sum and the zeros: waiting 3, failed 0,
    // total 3 gives "3 jobs (3 waiting)".
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (it.key() != QLatin1String("total") && it.value().toInt() > 0) {
            counts << QStringLiteral("%1 %2").arg(it.value().toInt()).arg(E(it.key()));
        }
    }
    // Chained arg calls are fine here because the first value is a number and cannot bring in a
    // marker for the second.
    body += QStringLiteral("<dt>Queue</dt><dd><a href=\"/queue\">%1 jobs</a>%2</dd>")
                .arg(queue.value("total").toInt())
                .arg(counts.isEmpty() ? QString() : " (" + counts.join(", ") + ")");
    body += QStringLiteral("<dt>Last pass</dt><dd>%1</dd></dl>").arg(T(status.value("lastPass")));
    body += SignIn(context, "/");

    body += QStringLiteral("<h2>Settings</h2>");
    QString rows;
    // A row stands for a folder, not for a setting: a setting with two folders takes two rows with
    // the same name, and one without folders adds none.
    for (const QJsonValue& value : status.value("settings").toArray()) {
        QJsonObject setting = value.toObject();
        for (const QJsonValue& f : setting.value("folders").toArray()) {
            QJsonObject folder = f.toObject();
            const bool usable = folder.value("usable").toBool();
            rows += QStringLiteral(
                        "<tr><td>%1</td><td>%2</td><td class=\"path\">%3</td><td class=\"%4\">%5</td></tr>")
                        .arg(E(setting.value("name")), E(folder.value("role")), E(folder.value("path")),
                             usable ? "ok" : "bad", usable ? "usable" : E(folder.value("problem")));
        }
    }
    body += rows.isEmpty() ? QStringLiteral("<p>No settings.</p>")
                           : Table({"Setting", "Folder", "Path", "State"}, rows);

    body += QStringLiteral("<h2>Last errors</h2>");
    if (lastErrors.empty()) {
        body += QStringLiteral("<p>None.</p>");
    } else {
        body += QStringLiteral("<ul class=\"errors\">");
        for (const std::string& line : lastErrors) {
            body += QStringLiteral("<li>%1</li>").arg(E(QString::fromStdString(line)));
        }
        body += QStringLiteral("</ul><p><a href=\"/errors\">All errors</a></p>");
    }
    return Layout("Overview", "/", body);
}

// `rows` holds the queued jobs in the order they are to be shown. The sign-in form goes in front
// of both the empty notice and the table, so a visitor can sign in even while nothing is queued.
QByteArray QueuePage(const QJsonArray& rows, const PageContext& context) {
    QString body = SignIn(context, "/queue");
    if (rows.isEmpty()) {
        return Layout("Queue", "/queue", body + QStringLiteral("<p>The queue is empty.</p>"));
    }
    QString cells;
    for (const QJsonValue& value : rows) {
        QJsonObject row = value.toObject();
        const QString id = QString::number(row.value("id").toInteger());
        // The buttons depend on "status", while the State column shows the separate "state" text.
        // A status other than "Ok", a missing one included, offers Resume.
        const bool paused = row.value("status").toString() != QLatin1String("Ok");
        // Job 17 in status "Ok" gets buttons that post to /queue/17/pause and /queue/17/remove.
        QString actions =
            Button(context, "/queue/" + id + (paused ? "/resume" : "/pause"), paused ? "Resume" : "Pause") +
            Button(context, "/queue/" + id + "/remove", "Remove");
        // The id is made from an integer, so it needs no escaping, and it also names the row,
        // which lets a link jump to it as #job-17.
        cells +=
            QStringLiteral(
                "<tr id=\"job-%1\"><td>%1</td><td>%2</td><td class=\"file\">%3</td><td>%4</td><td>%5</td>"
                "<td class=\"state\">%6</td><td>%7</td><td>%8</td></tr>")
                .arg(id, E(row.value("type")), E(row.value("name")), E(row.value("setting")),
                     E(row.value("printer")), E(row.value("state")), T(row.value("queued")), actions);
    }
    body += Table({"ID", "Type", "File", "Setting", "Printer", "State", "Queued", ""}, cells);
    return Layout("Queue", "/queue", body);
}

// `history` carries one page of jobs and the total of the whole selection; `query` is what was
// asked for. The query fills the filter form again and is repeated in the pager links, so paging
// keeps the filters.
QByteArray HistoryPage(const QJsonObject& history, const QStringList& settings, const HistoryPageQuery& query,
                       int pageSize) {
    QString options = QStringLiteral("<option value=\"\">every setting</option>");
    for (const QString& setting : settings) {
        // The option has no value attribute, so the browser submits its text, the setting's name.
        // The first option above has an empty value, which stands for no filter.
        options += QStringLiteral("<option%1>%2</option>")
                       .arg(setting == query.setting ? QStringLiteral(" selected") : QString(), E(setting));
    }
    QString outcomes;
    // The empty outcome comes first and is labelled "every outcome"; it is preselected when the
    // query names none.
    for (const char* outcome : {"", "printed", "failed", "skipped"}) {
        outcomes +=
            QStringLiteral("<option value=\"%1\"%2>%3</option>")
                .arg(QLatin1String(outcome),
                     query.outcome == QLatin1String(outcome) ? QStringLiteral(" selected") : QString(),
                     *outcome ? QLatin1String(outcome) : QLatin1String("every outcome"));
    }
    QString body = QStringLiteral(
                       "<form class=\"filters\" method=\"get\" action=\"/history\">"
                       "<label>Setting <select name=\"setting\">%1</select></label> "
                       "<label>Outcome <select name=\"outcome\">%2</select></label> "
                       "<label>Since <input type=\"date\" name=\"since\" value=\"%3\"></label> "
                       "<button>Show</button></form>")
                       .arg(options, outcomes, E(query.since));
    const long long total = history.value("total").toInteger();
    QString rows;
    for (const QJsonValue& value : history.value("jobs").toArray()) {
        QJsonObject job = value.toObject();
        const QString id = QString::number(job.value("id").toInteger());
        // Nine values fill the markers in one pass, so a percent sign in a file name is left
        // alone. Only "printed" gets the class "ok"; failed and skipped jobs share "bad".
        rows +=
            QStringLiteral(
                "<tr><td><a href=\"/history/%1\">%1</a></td><td>%2</td><td class=\"%3\">%4</td><td>%5</td>"
                "<td>%6</td><td>%7</td><td>%8</td><td class=\"file\">%9</td></tr>")
                .arg(id, T(job.value("ended")),
                     job.value("outcome").toString() == QLatin1String("printed") ? "ok" : "bad",
                     E(job.value("outcome")), E(job.value("setting")), E(job.value("type")),
                     E(job.value("printer")), E(job.value("pages")), E(job.value("file")));
    }
    if (rows.isEmpty()) {
        body += QStringLiteral("<p>No jobs.</p>");
    } else {
        body += Table({"ID", "Ended", "Outcome", "Setting", "Type", "Printer", "Pages", "File"}, rows);
    }
    // Rounds up: 101 jobs at 50 a page give (101 + 49) / 50 = 3 pages. No jobs would give 0, so at
    // least 1 is kept for "Page 1 of 1". `pageSize` must be above zero.
    const long long pages = std::max<long long>(1, (total + pageSize - 1) / pageSize);
    QUrlQuery base;
    // Collects the filters that are set; both links start from a copy of this and add their own
    // page number.
    for (auto [key, value] :
         {std::pair{"setting", query.setting}, {"outcome", query.outcome}, {"since", query.since}}) {
        if (!value.isEmpty()) {
            base.addQueryItem(key, value);
        }
    }
    QString pager = QStringLiteral("<p class=\"pager\">");
    if (query.page > 1) {
        QUrlQuery newer = base;
        newer.addQueryItem("page", QString::number(query.page - 1));
        pager += Link("/history", newer, "« Newer") + " ";
    }
    pager += QStringLiteral("Page %1 of %2 (%3 jobs)").arg(query.page).arg(pages).arg(total);
    // A page past the last one gets no "Older" link but still has "Newer", which leads back
    // towards the jobs.
    if (query.page < pages) {
        QUrlQuery older = base;
        older.addQueryItem("page", QString::number(query.page + 1));
        pager += " " + Link("/history", older, "Older »");
    }
    body += pager + "</p>";
    return Layout("History", "/history", body);
}

// Shows a fixed list of fields in this order, whatever else the job object holds; a field it lacks
// shows as a dash. The times go through E instead of T, so they appear in full as the JSON has
// them.
QByteArray JobPage(const QJsonObject& job) {
    static const char* kFields[][2] = {
        {"file", "File as dropped"}, {"folder", "Collection folder"},
        {"setting", "Setting"},      {"type", "Type"},
        {"printer", "Printer"},      {"cupsJob", "CUPS job"},
        {"pages", "Pages"},          {"outcome", "Outcome"},
        {"reason", "Reason"},        {"disposition", "The file was"},
        {"place", "Where"},          {"size", "Size (bytes)"},
        {"sha256", "SHA-256"},       {"queued", "Queued"},
        {"started", "Started"},      {"ended", "Ended"},
    };
    QString body = QStringLiteral("<dl class=\"facts\">");
    for (const auto& field : kFields) {
        QJsonValue value = job.value(field[0]);
        // The JSON key doubles as the class of the value, so the style sheet can treat a single
        // field, such as the long hash, by its name.
        body += QStringLiteral("<dt>%1</dt><dd class=\"%2\">%3</dd>")
                    .arg(QLatin1String(field[1]), QLatin1String(field[0]), E(value));
    }
    body += QStringLiteral("</dl><p><a href=\"/history\">Back to the history</a></p>");
    return Layout("Job " + QString::number(job.value("id").toInteger()), "/history", body);
}

// Shows one page of `lines` in the order given, so the caller must pass the newest first. `page`
// counts from 1; a lower one would make `first` negative and index before the first line.
QByteArray ErrorsPage(const std::vector<std::string>& lines, long long page, int pageSize) {
    QString body;
    const long long total = static_cast<long long>(lines.size());
    const long long first = (page - 1) * pageSize;
    if (total == 0) {
        body += QStringLiteral("<p>No errors.</p>");
    } else {
        // Continues the numbering across pages: page 2 with 50 lines a page has first = 50 and
        // starts at 51.
        body += QStringLiteral("<ol class=\"errors\" start=\"%1\">").arg(first + 1);
        // The upper bound stops a short last page at the end of the lines; for a page past the end
        // the loop does not run and the list stays empty.
        for (long long i = first; i < std::min(total, first + pageSize); ++i) {
            body +=
                QStringLiteral("<li>%1</li>").arg(E(QString::fromStdString(lines[static_cast<size_t>(i)])));
        }
        body += QStringLiteral("</ol>");
    }
    const long long pages = std::max<long long>(1, (total + pageSize - 1) / pageSize);
    QString pager = QStringLiteral("<p class=\"pager\">");
    if (page > 1) {
        pager += Link("/errors", QUrlQuery("page=" + QString::number(page - 1)), "« Newer") + " ";
    }
    pager += QStringLiteral("Page %1 of %2, newest first").arg(page).arg(pages);
    if (page < pages) {
        pager += " " + Link("/errors", QUrlQuery("page=" + QString::number(page + 1)), "Older »");
    }
    return Layout("Errors", "/errors", body + pager + "</p>");
}

// The empty path matches no link in Layout, so no page is marked as the current one. `text` is
// plain text, not markup.
QByteArray MessagePage(const QString& title, const QString& text) {
    return Layout(title, "", QStringLiteral("<p>%1</p>").arg(E(text)));
}
