// The server's counters in the Prometheus text format (version 0.0.4) for /metrics: jobs by outcome, type
// and setting, pages, the queue by state, the job duration histogram, error lines, the last pass and the
// two switches. Counters count from the server's start.
#pragma once

#include <QByteArray>
#include <QJsonArray>

class Controller;

QByteArray MetricsText(Controller& controller, const QJsonArray& queueRows);
