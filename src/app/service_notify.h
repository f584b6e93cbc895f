// Tells systemd how the server is doing when it runs as a Type=notify service: READY once it collects,
// STOPPING when it ends, and a watchdog keep-alive from the event loop that runs the collection and job
// passes, so that a server stuck in a job stops answering and systemd restarts it (WatchdogSec=). Without
// systemd (a desktop start, a build without libsystemd) every call does nothing.
#pragma once

#include <QObject>
#include <QTimer>
#include <string>

class ServiceNotify : public QObject {
    Q_OBJECT
  public:
    explicit ServiceNotify(QObject* parent = nullptr);

    // READY=1 with a status line; starts the watchdog keep-alive when systemd asked for one.
    void Ready(const std::string& status);
    void Stopping();
    // A keep-alive now: called when a job ends, since a pass of many jobs may keep the event loop busy for
    // longer than the watchdog interval.
    void Alive();

    // Half the watchdog interval systemd set, in milliseconds; 0 when there is none.
    int KeepAliveMs() const { return keepAliveMs_; }

  private:
    QTimer keepAlive_;
    int keepAliveMs_ = 0;
};
