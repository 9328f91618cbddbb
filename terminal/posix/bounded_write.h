#pragma once
// Writing to a terminal that may stop reading (a frozen ssh session, a paused emulator): the
// program writes through a non-blocking description of its own, so that a wait for room can
// end on a break request or a deadline, and gives up on output that cannot be sent.

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kalm {

using Milliseconds = std::int64_t;
Milliseconds monotonicNow();

// A new description of the terminal on standard output, write-only and non-blocking, so that
// the one the shell shares with us stays as it is; -1 when the terminal cannot be opened by
// its name (the caller then writes to standard output, blocking).
int openOwnTerminalOutput();

enum class Wait : std::uint8_t { Ready, TimedOut, Interrupted };

// Waits until fd is ready for `events`, for at most `timeoutMs` when given. The signals in
// `noted` are blocked except inside the wait, and `stop` is asked with them blocked, so that a
// request noted just before the wait still interrupts it.
Wait waitFor(int fd, short events, std::optional<Milliseconds> timeoutMs, const sigset_t& noted,
             bool (*stop)());

enum class WriteResult : std::uint8_t { Written, Failed, GaveUp };

// Writes all of `bytes`. When fd takes no more, waits for room until `giveUpAt` (when given)
// or until `stop` holds, then gives up. A blocking fd (a pipe) is given up on when a write is
// interrupted or cut short and `stop` holds.
WriteResult writeAll(int fd, std::string_view bytes, std::optional<Milliseconds> giveUpAt,
                     const sigset_t& noted, bool (*stop)());

// For a signal handler: async-signal-safe calls only, at most `waitMs` of waiting for room.
// True when every byte was written.
bool writeWithin(int fd, const char* bytes, std::size_t size, int waitMs);

} // namespace kalm
