// The web console's answers, asked directly (no network): pages escape hostile names, every action needs
// the token and a POST, forms need the console's own origin, the API's shapes, /healthz and /metrics.
// The browser test (tests/integration/web_console_browser_test.py) covers the same over HTTP.
#include "app/web_console.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <fstream>

#include "app/web_token.h"
#include "queue/controller.h"
#include "settings/setting_fields.h"
#include "support/qt_application.h"
#include "support/temp_dir.h"

namespace {

// A valid Linux file name, as it contains no slash, yet live markup if a page prints it unescaped.
constexpr const char* kHostile = "<img src=x onerror=alert(1)>.txt";
constexpr const char* kToken = "0123456789abcdef0123456789abcdef";

// Asks a WebConsole built on a real Controller that holds one setting and one queued TXT job, so a
// test can check both the answer and what happened to the queue, the flags and the files.
class WebConsoleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EnsureQtApplication<QCoreApplication>();
        std::filesystem::create_directory(dir_ / "in");
        auto* setting = new SettingsLLEntry();
        // Defaults go in first so that the three fields set below have the last word.
        ApplyNewSettingDefaults(*setting, "Courier New");
        setting->SetField(SettingsLLEntry::Name, "Office");
        setting->SetField(SettingsLLEntry::Path, (dir_ / "in").c_str());
        setting->SetField(SettingsLLEntry::TxtPrinter, "KelvanePDF");
        controller_.SettingsList().Append(setting);
        controller_.Errors().SetErrorPath(dir_.Path());
        QueueRow row;
        row.type = "TXT";
        row.file = kHostile;
        row.originalName = kHostile;
        row.path = dir_ / "in";
        row.settings = "Office";
        controller_.Queue().Append(row);
        // The queued file as it lies in the collection folder: its name followed by a suffix that
        // ends in the type. Removing the job has to delete this file too.
        std::ofstream(dir_ / ("in/" + std::string(kHostile) + "_kv@lk_TXT")) << "queued";
        controller_.History().Open(dir_ / "history.sqlite");
    }

    // Sends no Host header and no token, only the cookie if one is given, so a page or API answer
    // fetched this way needs no token.
    WebResponse Get(const QString& path, const QString& query = {}, const QByteArray& cookie = {}) {
        WebRequest request{"GET", path, QUrlQuery(query), {}, {}};
        if (!cookie.isEmpty()) {
            request.headers["cookie"] = cookie;
        }
        return console_.Respond(request);
    }
    // Sets the Host header each time, because a form's Origin or Referer is judged against it. The
    // headers are taken by value since the map is changed here.
    WebResponse Post(const QString& path, const QByteArray& body,
                     std::map<QByteArray, QByteArray> headers = {}) {
        headers["host"] = "127.0.0.1:8631";
        return console_.Respond({"POST", path, {}, std::move(headers), body});
    }
    // A body that is not a JSON object gives an empty object, so a wrong answer shows up as
    // missing values in the assertions.
    static QJsonObject Json(const WebResponse& response) {
        return QJsonDocument::fromJson(response.body).object();
    }
    // Reads row 0, so the queue must not be empty. Tests that remove the row build their path
    // beforehand.
    unsigned long long RowId() { return controller_.Queue().Row(0).id; }
    QString Id() { return QString::number(RowId()); }

    // Members are built in this order and destroyed in reverse: the controller needs the folder,
    // the status needs the controller, and the console needs both.
    TempDir dir_{"kelvane-web"};
    Controller controller_{{dir_.Slashed(), dir_ / "machine.ini", dir_ / "user.ini"}};
    ServerStatus status_{controller_, ServiceAccount::Current()};
    WebConsole console_{controller_, status_, kToken};
};

}  // namespace

TEST_F(WebConsoleTest, HostileNamesAreTextOnEveryPage) {
    JobRecord record;
    record.file = kHostile;
    record.setting = "Office";
    record.type = "TXT";
    record.outcome = "printed";
    record.ended = 1765700000000;
    ASSERT_TRUE(controller_.History().Record(record));
    controller_.Errors().WriteErrorLine("The file could not be printed.", kHostile);

    const QByteArray escaped = "&lt;img src=x onerror=alert(1)&gt;.txt";
    // The name reaches these pages from three sources: the queue row, the history record and the
    // error line. The path of the single job relies on Record having filled in record.id.
    for (const QString& path : {QString("/queue"), QString("/history"),
                                "/history/" + QString::number(record.id), QString("/errors"), QString("/")}) {
        WebResponse page = Get(path);
        EXPECT_EQ(page.status, 200) << path.toStdString();
        // The escaped name must be there, otherwise the absence of "<img" would prove nothing on a
        // page that left the name out.
        EXPECT_TRUE(page.body.contains(escaped)) << path.toStdString();
        EXPECT_FALSE(page.body.contains("<img")) << path.toStdString();
        EXPECT_FALSE(page.body.contains("<script")) << path.toStdString();
    }
}

TEST_F(WebConsoleTest, ActionsNeedTheTokenAndAPost) {
    const QString pause = "/api/queue/" + Id() + "/pause";
    // The refused requests come first, because the last row really pauses the job. The wrong token
    // has the right length and differs only in its last character, so a comparison of length or
    // beginning would not do.
    struct Case {
        const char* label;
        QByteArray method;
        std::map<QByteArray, QByteArray> headers;
        int status;
    } cases[] = {
        {"no token", "POST", {}, 403},
        {"wrong token", "POST", {{"x-kelvane-token", "0123456789abcdef0123456789abcdeX"}}, 403},
        {"a GET", "GET", {{"x-kelvane-token", kToken}}, 405},
        {"the token in the header", "POST", {{"x-kelvane-token", kToken}}, 200},
    };
    for (const Case& c : cases) {
        // Built by hand to set the method, and without Host or Origin: a token in a header is
        // enough for the API.
        WebRequest request{c.method, pause, {}, c.headers, {}};
        WebResponse response = console_.Respond(request);
        EXPECT_EQ(response.status, c.status) << c.label;
        // A refusal has to leave the row as it was, not merely answer with an error code.
        EXPECT_EQ(controller_.Queue().Row(0).status, c.status == 200 ? kStatusPaused : kStatusOk) << c.label;
    }
    // The same token is also accepted as a bearer token in the Authorization header.
    WebResponse resumed =
        Post("/api/queue/" + Id() + "/resume", {}, {{"authorization", QByteArray("Bearer ") + kToken}});
    EXPECT_EQ(resumed.status, 200);
    EXPECT_EQ(Json(resumed).value("rows").toArray().at(0).toObject().value("status").toString(), "Ok");
    EXPECT_EQ(Post("/api/queue/999/pause", {}, {{"x-kelvane-token", kToken}}).status, 404);

    EXPECT_EQ(Post("/api/printing", "stop", {{"x-kelvane-token", kToken}}).status, 200);
    EXPECT_TRUE(controller_.StopPrinting());
    EXPECT_EQ(Post("/api/printing", "maybe", {{"x-kelvane-token", kToken}}).status, 400);
    EXPECT_EQ(Post("/api/collecting", "stop", {}).status, 403);
    // The request without a token must not have set the flag.
    EXPECT_FALSE(controller_.StopCollecting());

    // A console without a token (its file could not be made) refuses every action.
    WebConsole locked(controller_, status_, "");
    // An empty header equals the empty token, so a plain comparison would let this request in.
    EXPECT_EQ(locked.Respond({"POST", "/api/printing", {}, {{"x-kelvane-token", ""}}, "start"}).status, 403);
    // Printing was stopped further up and "start" was refused, so it is still stopped.
    EXPECT_TRUE(controller_.StopPrinting());
}

TEST_F(WebConsoleTest, FormsNeedTheTokenAndTheConsolesOwnOrigin) {
    // Kept in a variable because the id can no longer be read once the row is gone.
    const QString remove = "/queue/" + Id() + "/remove";
    const QByteArray form = QByteArray("token=") + kToken;
    // The token alone is not enough: this form carries the right one but comes from another site.
    EXPECT_EQ(Post(remove, form, {{"origin", "http://evil.example"}}).status, 403);
    EXPECT_EQ(Post(remove, form, {}).status, 403);  // neither Origin nor Referer
    EXPECT_EQ(Post(remove, "token=wrong", {{"origin", "http://127.0.0.1:8631"}}).status, 403);
    EXPECT_EQ(controller_.Queue().Count(), 1);

    // Signing in keeps the token in a cookie; the queue page then offers the actions with it.
    EXPECT_EQ(Get("/queue").body.count("<form class=\"inline\""), 0);
    // Here the Referer stands in for the missing Origin. The encoded %2Fqueue has to come back as
    // /queue in the redirect.
    WebResponse signIn =
        Post("/signin", form + "&back=%2Fqueue", {{"referer", "http://127.0.0.1:8631/queue"}});
    ASSERT_EQ(signIn.status, 303);
    // Headers are checked by position: Location first, the cookie second.
    EXPECT_EQ(signIn.headers[0], (std::pair<QByteArray, QByteArray>{"Location", "/queue"}));
    EXPECT_TRUE(signIn.headers[1].second.startsWith(QByteArray("kelvane-token=") + kToken + ";"));
    EXPECT_TRUE(signIn.headers[1].second.contains("HttpOnly; SameSite=Strict"));
    WebResponse page = Get("/queue", {}, QByteArray("kelvane-token=") + kToken);
    EXPECT_TRUE(page.body.contains(("action=\"" + remove + "\"").toUtf8()));

    WebResponse removed = Post(remove, form, {{"origin", "http://127.0.0.1:8631"}});
    EXPECT_EQ(removed.status, 303);
    EXPECT_EQ(controller_.Queue().Count(), 0);
    // Removing the job takes the file off the disk as well as the row out of the queue.
    EXPECT_FALSE(std::filesystem::exists(dir_ / ("in/" + std::string(kHostile) + "_kv@lk_TXT")));
}

TEST_F(WebConsoleTest, ApiShapesMatchTheSocketsAndTheHistoryFilters) {
    for (auto [file, outcome, ended] :
         {std::tuple{"a.txt", "printed", 1765700000000LL}, std::tuple{"b.txt", "failed", 1765800000000LL}}) {
        JobRecord record;
        record.file = file;
        record.setting = "Office";
        record.type = "TXT";
        record.outcome = outcome;
        record.ended = ended;
        ASSERT_TRUE(controller_.History().Record(record));
    }
    QJsonObject history = Json(Get("/api/history", "outcome=failed"));
    EXPECT_TRUE(history.value("ok").toBool());
    EXPECT_EQ(history.value("total").toInt(), 1);
    EXPECT_EQ(history.value("jobs").toArray().at(0).toObject().value("file").toString(), "b.txt");
    // A date that cannot be understood is an error, not a filter that matches nothing.
    EXPECT_EQ(Get("/api/history", "since=yesterday-ish").status, 400);
    EXPECT_EQ(Get("/api/history/4242").status, 404);

    QJsonObject queue = Json(Get("/api/queue"));
    QJsonObject row = queue.value("rows").toArray().at(0).toObject();
    // JSON carries the name unchanged, since escaping for HTML belongs to the pages alone.
    EXPECT_EQ(row.value("file").toString(), kHostile);
    // The row itself was given no printer. It comes from the TxtPrinter field of the setting
    // Office, picked by the row's type TXT.
    EXPECT_EQ(row.value("printer").toString(), "KelvanePDF");
    EXPECT_EQ(row.value("state").toString(), "ready");

    QJsonObject status = Json(Get("/api/status"));
    EXPECT_TRUE(status.value("ok").toBool());
    EXPECT_EQ(status.value("queue").toObject().value("ready").toInt(), 1);
    EXPECT_EQ(Get("/nowhere").status, 404);
    EXPECT_EQ(console_.Respond({"DELETE", "/api/queue", {}, {}, {}}).status, 405);
}

TEST_F(WebConsoleTest, HealthSaysWhetherTheLoopTurnsAndAFolderIsUsable) {
    EXPECT_EQ(Get("/healthz").status, 503);  // the processing timer has not ticked yet
    // Calls the timer's handler directly, which counts as a tick without waiting for an event
    // loop.
    controller_.tmrProcessJobsTimer();
    EXPECT_EQ(Get("/healthz").status, 200);
    // This was the only collection folder. The tick above still counts, so the second 503 has the
    // folder as its cause, which the body confirms.
    std::filesystem::remove_all(dir_ / "in");
    WebResponse response = Get("/healthz");
    EXPECT_EQ(response.status, 503);
    EXPECT_EQ(response.body, "no collection folder is usable\n");
}

TEST_F(WebConsoleTest, MetricsCountJobsQueueAndErrors) {
    JobRecord record;
    record.file = "a.txt";
    // The quote has to appear as \" in the label, or the metrics line would end its value early.
    record.setting = "Off\"ice";
    record.type = "TXT";
    record.outcome = "printed";
    record.pages = 3;
    // From 1000 to 3000 milliseconds is 2 seconds. The buckets are cumulative, so the job is
    // missing from "1" but counted in "2.5" and in "+Inf", and the sum is 2.
    record.started = 1000;
    record.ended = 3000;
    controller_.History().Record(record);
    controller_.Errors().WriteErrorLine("Something.", "x");
    WebResponse metrics = Get("/metrics");
    EXPECT_EQ(metrics.contentType, "text/plain; version=0.0.4; charset=utf-8");
    // The newline that ends each expected line keeps a value of 1 from matching 10. The ready job
    // is the one queued in SetUp.
    for (const char* line :
         {"kelvane_jobs_total{outcome=\"printed\",type=\"TXT\",setting=\"Off\\\"ice\"} 1\n",
          "kelvane_pages_total{setting=\"Off\\\"ice\"} 3\n", "kelvane_queue_jobs{state=\"ready\"} 1\n",
          "kelvane_queue_jobs{state=\"paused\"} 0\n", "kelvane_job_duration_seconds_bucket{le=\"1\"} 0\n",
          "kelvane_job_duration_seconds_bucket{le=\"2.5\"} 1\n",
          "kelvane_job_duration_seconds_bucket{le=\"+Inf\"} 1\n", "kelvane_job_duration_seconds_sum 2\n",
          "kelvane_errors_total 1\n", "kelvane_printing 1\n"}) {
        EXPECT_TRUE(metrics.body.contains(line)) << line << metrics.body.toStdString();
    }
}

TEST(WebToken, MadeOnceWithMode0640AndKeptAfterwards) {
    TempDir dir;
    std::string problem;
    const std::string token = WebToken(dir.Slashed(), problem);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(token.size(), 64u);
    struct stat info {};
    ASSERT_EQ(::stat((dir / "web-token").c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: the owner may read and write,
    // the group may read, others nothing.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // The second call has to return the token kept in the file and not make a new one.
    EXPECT_EQ(WebToken(dir.Slashed(), problem), token);

    // One the administrator wrote is used, one too short refused, neither replaced.
    TempDir own;
    own.Write("web-token", "short\n");
    // "short" has 5 characters and at least 16 are needed, so the result is empty and `problem`
    // says why.
    EXPECT_EQ(WebToken(own.Slashed(), problem), "");
    EXPECT_NE(problem.find("at least 16 characters"), std::string::npos);
    EXPECT_EQ(TempDir::Read(own / "web-token"), "short\n");
    EXPECT_TRUE(SameToken(kToken, kToken));
    // Two empty tokens do not match, although they are equal as strings.
    EXPECT_FALSE(SameToken("", ""));
}
