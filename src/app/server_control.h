// What the socket and the web console may ask of the running server: pause, resume or remove queued jobs
// by id (or all of them), and stop or start collecting and printing. Both go through the controller's
// methods, as the main window's buttons and switches do.
#pragma once

#include <QString>

class Controller;

class ServerControl {
  public:
    struct Result {
        bool ok = true;
        int done = 0;   // rows acted on
        QString error;  // when not ok: what could not be done, for the asker
    };

    explicit ServerControl(Controller& controller) : controller_(controller) {}

    // `action` is pause, resume or remove; `which` a row id or "all". Remove deletes the file held under
    // the row's locked name, as the window's Remove does.
    Result Queue(const QString& action, const QString& which);
    // `what` is collecting or printing, `how` start or stop.
    Result Switch(const QString& what, const QString& how);

  private:
    Controller& controller_;
};
