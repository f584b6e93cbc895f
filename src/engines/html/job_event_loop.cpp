/*
 * Chooses the event dispatcher before the application exists, tells whether the running one suits,
 * and runs the restricted loop.
 */
#include "engines/html/job_event_loop.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QtGlobal>

void ChooseJobSafeEventDispatcher() {
    // An empty value counts as unset and is overwritten; any other value stays.
    if (qEnvironmentVariableIsEmpty("QT_NO_GLIB")) {
        qputenv("QT_NO_GLIB", "1");
    }
}

bool JobSafeEventDispatcher() {
    const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    // Without a dispatcher the answer is false.
    return dispatcher != nullptr && !dispatcher->inherits("QEventDispatcherGlib") &&
           !dispatcher->inherits("QPAEventDispatcherGlib");
}

void RunJobEventLoop(QEventLoop& loop) {
    loop.exec(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}
