/*
 * Each event has its own QTimer whose timeout goes to Tick; there the slot's flags decide whether
 * the handler runs, the tick is kept as pending, or nothing happens. SetActive(true) starts the
 * timers the first time and afterwards also replays the kept ticks. Handlers run from the event
 * loop, and a slot holds at most one kept tick however long the pause was.
 */
#include "queue/timer_list.h"

TimerList::TimerList(QObject* parent) : QObject(parent), slots_(4) {
    const int intervals[] = {1000, 1000, 1000, 4000};
    for (int i = 0; i < 4; ++i) {
        auto event = static_cast<Event>(i);
        slots_[i].timer = std::make_unique<QTimer>(this);
        slots_[i].timer->setInterval(intervals[i]);
        slots_[i].repeats = event != Minimize;
        connect(slots_[i].timer.get(), &QTimer::timeout, this, [this, event] { Tick(event); });
    }
}

TimerList::~TimerList() = default;

void TimerList::SetHandler(Event event, std::function<void()> handler) {
    slots_[event].handler = std::move(handler);
}

void TimerList::SetInterval(Event event, int milliseconds) {
    slots_[event].timer->setInterval(milliseconds);  // restarts a running timer with the new interval
}

int TimerList::Interval(Event event) const {
    return slots_[event].timer->interval();
}

bool TimerList::Enabled(Event event) const {
    return slots_[event].enabled;
}

void TimerList::SetActive(bool active) {
    active_ = active;
    if (!active) {
        return;
    }
    if (!started_) {
        started_ = true;
        for (Slot& slot : slots_) {
            slot.timer->start();
        }
    }
    for (int i = 0; i < static_cast<int>(slots_.size()); ++i) {
        if (slots_[i].pending) {
            slots_[i].pending = false;
            // Queued instead of called here, so that handlers do not run inside SetActive; Tick
            // tests active_ again and keeps the tick if the list went off in between.
            QTimer::singleShot(0, this, [this, i] { Tick(static_cast<Event>(i)); });
        }
    }
}

void TimerList::Tick(Event event) {
    Slot& slot = slots_[event];
    if (!slot.enabled) {
        return;
    }
    if (!active_) {
        slot.pending = true;
        return;
    }
    if (!slot.repeats) {
        slot.enabled = false;
        slot.timer->stop();
    }
    if (slot.handler) {
        slot.handler();
    }
}
