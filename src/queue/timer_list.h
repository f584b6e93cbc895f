// The four periodic timers of the server, switched on and off as a whole. The timers keep running while
// the list is off; a tick that falls into an off period is kept and delivered when the list comes back on,
// so that switching the list off and on around every collection pass never starves the other timers.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class TimerList : public QObject {
    Q_OBJECT
  public:
    enum Event { MonitorFolders = 0, ProcessJobs = 1, ClearStatus = 2, Minimize = 3 };

    explicit TimerList(QObject* parent = nullptr);
    ~TimerList() override;

    // Called once per event before the list is first switched on.
    void SetHandler(Event event, std::function<void()> handler);
    void SetInterval(Event event, int milliseconds);
    int Interval(Event event) const;
    bool Enabled(Event event) const;

    void SetActive(bool active);
    bool Active() const { return active_; }

  private:
    struct Slot {
        std::unique_ptr<QTimer> timer;
        std::function<void()> handler;
        bool enabled = true;  // a one-shot event is disabled once it fired
        bool repeats = true;
        bool pending = false;  // ticked while the list was off
    };
    void Tick(Event event);

    std::vector<Slot> slots_;
    bool active_ = false;
    bool started_ = false;
};
