// The server's side of the settings tool's questions over the single-instance socket: the status, the
// queue, and the actions on them (pause, resume or remove one row or all rows; stop and start collecting
// and printing). Requests are one line ("status", "queue list", "queue pause 12", "printing stop"); every
// answer is one line of JSON: {"ok":true,...} or {"ok":false,"error":"..."}. Rows are named by their id,
// which stays the same while rows around them come and go. See doc/server-socket.md.
#pragma once

#include <QString>

#include "app/server_control.h"
#include "app/server_status.h"

class Controller;

class QueueService {
  public:
    QueueService(Controller& controller, ServerStatus& status)
        : controller_(controller), status_(status), control_(controller) {}

    // The answer to a request line, or a null text when the line is not a request it answers.
    QString Answer(const QString& request);

  private:
    Controller& controller_;
    ServerStatus& status_;
    ServerControl control_;
};
