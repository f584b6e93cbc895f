// The event loop inside a job: engines let the window repaint and timers run while they draw, but nothing
// a user or a client asks for (window input, the queue socket, the web console, folder watching) reaches
// the job under way. Those wait until job processing turns the whole event loop between two jobs.
#pragma once

// Repaints and runs timers and posted events; user input and socket notifiers stay queued. Needs Qt's own
// Unix event dispatcher to hold socket notifiers back (engines/html/job_event_loop.h).
void ProcessEventsInsideJob();
