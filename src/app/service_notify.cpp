#include "app/service_notify.h"

#ifdef KELVANE_HAVE_SYSTEMD
#include <systemd/sd-daemon.h>
#endif

#include <algorithm>
#include <cstdint>

ServiceNotify::ServiceNotify(QObject* parent) : QObject(parent) {
#ifdef KELVANE_HAVE_SYSTEMD
    uint64_t usec = 0;
    if (sd_watchdog_enabled(0, &usec) > 0 && usec > 0) {
        keepAliveMs_ = static_cast<int>(std::min<uint64_t>(usec / 2000, 3600 * 1000));
    }
    // A keep-alive from a timer of the event loop: the collection and job passes run on that loop, so a
    // pass that hangs stops the keep-alives.
    connect(&keepAlive_, &QTimer::timeout, this, [] { sd_notify(0, "WATCHDOG=1"); });
#endif
}

void ServiceNotify::Ready(const std::string& status) {
#ifdef KELVANE_HAVE_SYSTEMD
    sd_notifyf(0, "READY=1\nSTATUS=%s", status.c_str());
    if (keepAliveMs_ > 0) {
        keepAlive_.start(std::max(keepAliveMs_, 100));
    }
#else
    (void)status;
#endif
}

void ServiceNotify::Alive() {
#ifdef KELVANE_HAVE_SYSTEMD
    if (keepAliveMs_ > 0) {
        sd_notify(0, "WATCHDOG=1");
    }
#endif
}

void ServiceNotify::Stopping() {
    keepAlive_.stop();
#ifdef KELVANE_HAVE_SYSTEMD
    sd_notify(0, "STOPPING=1");
#endif
}
