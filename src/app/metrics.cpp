/*
 * Builds the metrics page as one growing string: each family gets its HELP and TYPE lines from
 * Family and then its samples straight after, since the format wants the lines of a family
 * together. Label and Number turn raw values into text the format accepts. The figures are read
 * from the controller during the call, except the queue by state, which is counted from the rows
 * the caller passes in.
 */
#include "app/metrics.h"

#include <QJsonObject>
#include <map>
#include <string>

#include "app/status_json.h"
#include "queue/controller.h"

namespace {

// A label value with backslash, double quote and line feed escaped, as the format asks.
std::string Label(const std::string& value) {
    std::string escaped;
    for (char c : value) {
        if (c == '\\' || c == '"') {
            escaped += '\\';
            escaped += c;
        } else if (c == '\n') {
            escaped += "\\n";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// std::to_string writes six decimals; the trailing zeros go, then a point left bare: 0.5 runs from
// "0.500000" to "0.5", and 10 from "10.000000" over "10." to "10". The zero of 10 itself survives
// because the search stops at the point.
std::string Number(double value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    return text;
}

// The help text goes out unescaped, so it must hold no line feed or backslash.
void Family(std::string& out, const char* name, const char* type, const char* help) {
    out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

}  // namespace

QByteArray MetricsText(Controller& controller, const QJsonArray& queueRows) {
    const JobStats& stats = controller.History().Stats();
    std::string out;
    Family(out, "kelvane_jobs_total", "counter",
           "Jobs finished since the start, by outcome, type and setting.");
    for (const auto& [key, count] : stats.jobs) {
        const auto& [outcome, type, setting] = key;
        out += "kelvane_jobs_total{outcome=\"" + Label(outcome) + "\",type=\"" + Label(type) +
               "\",setting=\"" + Label(setting) + "\"} " + std::to_string(count) + "\n";
    }
    Family(out, "kelvane_pages_total", "counter", "Pages printed since the start, by setting.");
    for (const auto& [setting, pages] : stats.pages) {
        out += "kelvane_pages_total{setting=\"" + Label(setting) + "\"} " + std::to_string(pages) + "\n";
    }
    std::map<std::string, int> states;
    // Starting from zero keeps a state without jobs on the page as 0 instead of letting its series
    // vanish.
    for (const char* state : kQueueStates) {
        states[state] = 0;
    }
    for (const QJsonValue& row : queueRows) {
        ++states[row.toObject().value("state").toString().toStdString()];
    }
    Family(out, "kelvane_queue_jobs", "gauge", "Jobs in the queue, by state.");
    for (const auto& [state, count] : states) {
        out += "kelvane_queue_jobs{state=\"" + Label(state) + "\"} " + std::to_string(count) + "\n";
    }
    Family(out, "kelvane_job_duration_seconds", "histogram", "Time from a job's start to its end.");
    long long cumulative = 0;
    for (int i = 0; i < JobStats::kBuckets; ++i) {
        // A bucket in this format counts everything up to its bound, so the counts are summed on
        // the way: 2, 3 and 1 come out as 2, 5 and 6.
        cumulative += stats.durationBuckets[i];
        out += "kelvane_job_duration_seconds_bucket{le=\"" + Number(JobStats::kDurationBounds[i]) + "\"} " +
               std::to_string(cumulative) + "\n";
    }
    // The format requires the +Inf bucket to equal the _count sample, so both print durationCount.
    out += "kelvane_job_duration_seconds_bucket{le=\"+Inf\"} " + std::to_string(stats.durationCount) + "\n";
    out += "kelvane_job_duration_seconds_sum " + Number(stats.durationSum) + "\n";
    out += "kelvane_job_duration_seconds_count " + std::to_string(stats.durationCount) + "\n";
    Family(out, "kelvane_errors_total", "counter", "Error lines written since the start.");
    out += "kelvane_errors_total " + std::to_string(controller.Errors().LinesWritten()) + "\n";
    Family(out, "kelvane_last_pass_timestamp_seconds", "gauge", "When the last job processing pass ended.");
    // Dividing by 1000.0, not 1000, keeps the fraction: 1500 becomes 1.5.
    out += "kelvane_last_pass_timestamp_seconds " + Number(controller.LastPassEndedAt() / 1000.0) + "\n";
    Family(out, "kelvane_start_time_seconds", "gauge", "When the server started.");
    out += "kelvane_start_time_seconds " + Number(controller.StartedAt() / 1000.0) + "\n";
    Family(out, "kelvane_collecting", "gauge", "1 while collecting is on.");
    // The controller's flag says stopped while the gauge says on, hence the swapped 0 and 1.
    out += std::string("kelvane_collecting ") + (controller.StopCollecting() ? "0" : "1") + "\n";
    Family(out, "kelvane_printing", "gauge", "1 while printing is on.");
    out += std::string("kelvane_printing ") + (controller.StopPrinting() ? "0" : "1") + "\n";
    return QByteArray::fromStdString(out);
}
