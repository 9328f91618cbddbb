/*
 * Sends bytes to a descriptor that may have no room, and gives up on a stop condition or a
 * deadline. writeAll loops over write and, when that reports no room, sleeps in waitFor, which
 * lets the noted signals in during the wait alone. writeWithin is a similar loop for a signal
 * handler, with plain poll and a deadline of its own. Deadlines are absolute times on
 * monotonicNow's clock, so retries do not extend them.
 */
#include "terminal/posix/bounded_write.h"

#include <cerrno>
#include <climits>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kalm {

// 12 s and 345678901 ns give 12345: the fraction is cut to whole milliseconds. Setting the wall
// clock does not move a deadline.
Milliseconds monotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<Milliseconds>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

int openOwnTerminalOutput() {
    char name[PATH_MAX];
    if (ttyname_r(STDOUT_FILENO, name, sizeof name) != 0) {
        return -1;
    }
    // The open must neither make this the controlling terminal nor hang, and the descriptor is
    // closed on exec.
    const int fd = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    // The name may have been taken over since (a terminal closed and opened anew).
    struct stat own {};
    struct stat standard {};
    if (fstat(fd, &own) != 0 || fstat(STDOUT_FILENO, &standard) != 0 ||
        own.st_rdev != standard.st_rdev) {
        close(fd);
        return -1;
    }
    return fd;
}

Wait waitFor(int fd, short events, std::optional<Milliseconds> timeoutMs, const sigset_t& noted,
             bool (*stop)()) {
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &noted, &previous);
    Wait result = Wait::Interrupted;
    if (!stop()) {
        pollfd target{fd, events, 0};
        timespec timeout{};
        if (timeoutMs) {
            timeout.tv_sec = static_cast<time_t>(*timeoutMs / 1000);
            // 1500 ms becomes 1 s and 500000000 ns.
            timeout.tv_nsec = static_cast<long>(*timeoutMs % 1000) * 1000000;
        }
        // ppoll restores the previous mask and sleeps as one step, so a signal held back since the
        // stop check ends the wait at once, if that mask lets it in. Errors come out as
        // Interrupted too.
        const int ready = ppoll(&target, 1, timeoutMs ? &timeout : nullptr, &previous);
        result = ready > 0 ? Wait::Ready : ready == 0 ? Wait::TimedOut : Wait::Interrupted;
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return result;
}

namespace {
bool never() {
    return false;
}
} // namespace

WriteResult writeAll(int fd, std::string_view bytes, std::optional<Milliseconds> giveUpAt,
                     const sigset_t& noted, bool (*stop)()) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            if (!bytes.empty() && !giveUpAt && stop()) {
                return WriteResult::GaveUp; // a blocking write cut short by a signal
            }
            continue;
        }
        if (written < 0 && errno == EINTR) {
            if (!giveUpAt && stop()) {
                return WriteResult::GaveUp;
            }
            continue;
        }
        if (written == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            return WriteResult::Failed;
        }
        std::optional<Milliseconds> timeout;
        if (giveUpAt) {
            timeout = *giveUpAt - monotonicNow();
            if (*timeout <= 0) {
                return WriteResult::GaveUp;
            }
        }
        // With a deadline a signal does not end the effort: the loop writes again, then waits for
        // the time left. Without one, stop decides.
        const Wait wait = waitFor(fd, POLLOUT, timeout, noted, giveUpAt ? never : stop);
        if (wait == Wait::TimedOut || (wait == Wait::Interrupted && !giveUpAt && stop())) {
            return WriteResult::GaveUp;
        }
    }
    return WriteResult::Written;
}

bool writeWithin(int fd, const char* bytes, std::size_t size, int waitMs) {
    const Milliseconds giveUpAt = monotonicNow() + waitMs;
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written > 0) {
            bytes += written;
            size -= static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        const Milliseconds left = giveUpAt - monotonicNow();
        if (written == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) || left <= 0) {
            return false;
        }
        pollfd target{fd, POLLOUT, 0};
        // The result is not needed: the next write tells whether there is room, and the deadline
        // is checked again if it fails.
        poll(&target, 1, static_cast<int>(left));
    }
    return true;
}

} // namespace kalm
