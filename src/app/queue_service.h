// The server's side of `kelvane-settings queue`: lists the queue and pauses, resumes or removes one row
// or all rows, as the main window's buttons do, on requests that arrive over the single-instance socket.
// Requests are one line ("queue list", "queue pause 12", "queue remove all"); every answer is one line of
// JSON: {"ok":true,"rows":[...]} or {"ok":false,"error":"..."}. Rows are named by their id, which stays
// the same while rows around them come and go. See doc/server-socket.md.
#pragma once

#include <QString>

class Controller;

class QueueService {
  public:
    explicit QueueService(Controller& controller) : controller_(controller) {}

    // The answer to a request line, or a null text when the line is not a queue request.
    QString Answer(const QString& request);

  private:
    Controller& controller_;
};
