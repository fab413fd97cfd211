// The programs the shell has started, and the end of the shell's own process by a signal.
//
// A program that the command service runs (an external command, the editor) is the one child
// the shell waits for at a time; it runs in a process group of its own, so that the shell's
// end can take it with everything it started in turn (a pipeline, a background job of that
// command line). The command service registers the group while the program runs; a signal
// that ends the shell then ends the group too.
//
// Everything here is async-signal-safe: the signal handlers of the terminal console call it.
#pragma once

#include <sys/types.h>

namespace vantm::children {

// The process group of the program now running (0: none). A group of the shell's own (when
// the child could not have one of its own) is never registered: signalling it would end the
// shell first.
void setRunning(pid_t group);
pid_t running();

// The shell has been told to end (SIGTERM, SIGHUP): the running program is asked to end at
// once (SIGTERM, SIGCONT), so that a wait for it returns, and its group stays registered for
// endProcessBySignal to finish off.
void beginEnd();

// Ends the registered group: SIGTERM (and SIGCONT, so that a stopped program sees it), a
// moment for it to go (at most graceMs milliseconds, its members reaped as far as they are
// the shell's children), then SIGKILL to whatever is left; the group is then no longer
// registered. Nothing when none is registered.
void endRunning(int graceMs);

// The end of the shell's process by signal sig after the closing steps: the running program
// ends as above, then sig is raised with its default action. Process 1 (the first program of
// a container) is not ended by a signal it raises itself; it then ends with 128 + sig, the
// status a shell shows for a program ended by sig.
[[noreturn]] void endProcessBySignal(int sig);

// A write past the file-size limit (ulimit -f) fails like a write to a full disk, and is
// reported so, instead of ending the shell: the shell ignores SIGXFSZ from the moment it
// calls this. A program it starts gets back what the shell was started with (restore, in the
// child before it runs the program).
void ignoreFileSizeSignal();
void restoreFileSizeSignal();

}  // namespace vantm::children
