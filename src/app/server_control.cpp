/*
 * Carries out requests that arrive as words: it judges the words first, then changes the queue or
 * the two switches through the controller. A refusal returns before anything has changed, with ok
 * false, done 0 and a text that quotes the rejected word.
 */
#include "app/server_control.h"

#include <vector>

#include "queue/controller.h"

ServerControl::Result ServerControl::Queue(const QString& action, const QString& which) {
    if (action != QLatin1String("pause") && action != QLatin1String("resume") &&
        action != QLatin1String("remove")) {
        return {false, 0, QStringLiteral("unknown queue action: ") + action};
    }
    QueueModel& queue = controller_.Queue();
    // Ids are gathered before acting because a removal shifts the rows behind it: with ids 5, 7
    // and 9, removing index 0 puts 7 there, and a walk on to index 1 would miss it. An empty queue
    // with "all" gives ok and done 0.
    std::vector<unsigned long long> ids;
    if (which == QLatin1String("all")) {
        for (int index = 0; index < queue.Count(); ++index) {
            ids.push_back(queue.Row(index).id);
        }
    } else {
        bool number = false;
        qulonglong id = which.toULongLong(&number);
        if (!number || queue.IndexOf(id) < 0) {
            return {false, 0, QStringLiteral("no row with id ") + which};
        }
        ids.push_back(id);
    }
    Result result;
    for (unsigned long long id : ids) {
        const int index = queue.IndexOf(id);
        if (index < 0) {
            continue;  // gone meanwhile
        }
        if (action == QLatin1String("remove")) {
            controller_.RemoveQueued(id);
        } else {
            // The check at the top leaves only resume for the second value.
            queue.SetStatus(index, action == QLatin1String("pause") ? kStatusPaused : kStatusOk);
        }
        ++result.done;
    }
    return result;
}

ServerControl::Result ServerControl::Switch(const QString& what, const QString& how) {
    if (how != QLatin1String("start") && how != QLatin1String("stop")) {
        return {false, 0, QStringLiteral("expected start or stop, not ") + how};
    }
    const bool stop = how == QLatin1String("stop");
    if (what == QLatin1String("collecting")) {
        controller_.SetStopCollecting(stop);
    } else if (what == QLatin1String("printing")) {
        controller_.SetStopPrinting(stop);
    } else {
        return {false, 0, QStringLiteral("expected collecting or printing, not ") + what};
    }
    return {true, 1, {}};
}
