/*
 * Handles the Qt events already pending, without waiting for new ones.
 */
#include "engines/job/job_events.h"

#include <QCoreApplication>
#include <QEventLoop>

void ProcessEventsInsideJob() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}
