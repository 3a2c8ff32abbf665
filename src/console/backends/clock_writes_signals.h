// What the real backends take from the host alike: a steady clock, whole writes to a
// descriptor, and the signals that end a run, caught as a flag that every wait reads
// (a handler does nothing else).
#pragma once

#include <cstdint>
#include <string_view>

#include "console/base/status.h"

namespace console::host {

std::uint64_t clock_ms();

// Writes all of text, going on after an interrupted write. A failure when the
// descriptor took no more: a closed pipe, a connection gone, a full disk, a leaving
// signal, or a socket that took no byte for stalled_ms (-1: waits as long as it takes).
[[nodiscard]] Status write_all(int fd, std::string_view text, int stalled_ms = -1);

// SIGTERM, SIGHUP, SIGINT and SIGQUIT are caught from now on, SIGPIPE ignored.
void catch_leaving_signals();

// A wait that blocks for long must end when a signal comes, even one that came just
// before the wait began: every caught signal also makes this descriptor readable
// (-1 before catch_leaving_signals). A wait polls it beside its own descriptor.
int signal_wake_fd();
// For a signal handler of the backends' own (async-signal-safe).
void wake_for_signal();
// Takes what the signals left in signal_wake_fd, once a wait has seen it.
void clear_signal_wake();
// The leaving signal caught, or 0.
int leaving_signal();
// Marks the run as ended by this signal, as when the terminal or connection is gone.
void note_leaving_signal(int signal);
// From now on the calling thread holds the leaving signals off (one that comes stays
// pending and the process ends as it would have without it), and one caught already
// is forgotten: for a run whose outcome is settled.
void hold_leaving_signals();
// Ends the process as the signal itself would have, so a calling shell or BBS sees it.
[[noreturn]] void end_by_signal(int signal);

}  // namespace console::host
