// Waiting for the web engine inside a job without letting a user action into it. Qt WebEngine lives on
// the GUI thread and answers through its event loop, so the HTML engine must run a local loop while a page
// loads and prints. That loop defers user input (window clicks and keys) and socket notifiers (the queue
// socket, folder watching, child processes) until the job is over; timers and posted events still run,
// which is all the web engine needs, and the controller's timers do nothing while EngineBusy is set.
//
// Deferring socket notifiers needs Qt's own Unix event dispatcher: the GLib dispatcher ignores
// ExcludeSocketNotifiers (measured). ChooseJobSafeEventDispatcher() is called before the application
// object is made, by the server's main() and by the tests' Qt bootstrap.
#pragma once

class QEventLoop;

// Asks Qt for its own Unix event dispatcher (QT_NO_GLIB=1) unless the environment says otherwise. Call
// before the application object exists.
void ChooseJobSafeEventDispatcher();

// True when the running event dispatcher defers socket notifiers in a loop that excludes them.
bool JobSafeEventDispatcher();

// Runs `loop` until it is quit, with user input and socket notifiers held back until it returns.
void RunJobEventLoop(QEventLoop& loop);
