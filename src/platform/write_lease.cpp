#include "platform/write_lease.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A process that opens the file for writing while the lease is held makes the kernel tell the holder with
// a signal, SIGIO unless the descriptor names another, and SIGIO would end this process. SIGURG is ignored
// unless someone handles it; the lease is then given up at once anyway, and the opener goes on.
constexpr int kBreakSignal = SIGURG;

bool BreakSignalIsHarmless() {
    struct sigaction current {};
    return ::sigaction(kBreakSignal, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
           (current.sa_handler == SIG_DFL || current.sa_handler == SIG_IGN);
}

}  // namespace

bool NoProcessWrites(int dirFd, const char* name, dev_t device, ino_t inode) {
    static const bool harmless = BreakSignalIsHarmless();
    if (!harmless) {
        return false;
    }
    const int fd = ::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    bool free = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == device && st.st_ino == inode &&
        ::fcntl(fd, F_SETSIG, kBreakSignal) == 0 && ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
        free = true;
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
    }
    ::close(fd);  // closing drops a lease that could not be given up above
    return free;
}
