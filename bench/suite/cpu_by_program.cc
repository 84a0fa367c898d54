// Preloaded into every process of a timed test-suite run (compare.sh
// --by-program), to tell how much of the suite's CPU time is the solver's own
// search and how much the harness around it: at its exit a process appends
// one line "PROGRAM USER_SECONDS SYS_SECONDS" (its own time, children not
// included) to the file named by TAVIK_CPU_FILE. One write to a file opened
// for appending per line, so the lines of processes that end together do not
// mix.
//
// A process records in a library destructor (exit, return from main) or in
// _exit, which a signal handler calls (tavik's does). Not recorded: processes
// ended by a signal, and processes started with an LD_PRELOAD of their own
// (a test's preloaded library replaces this one).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

void record() {
    static bool recorded = false;
    if (recorded) return;
    recorded = true;
    const char* path = getenv("TAVIK_CPU_FILE");
    if (path == nullptr) return;
    rusage usage;
    if (getrusage(RUSAGE_SELF, &usage) != 0) return;
    char name[32] = "?";
    int fd = open("/proc/self/comm", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ssize_t n = read(fd, name, sizeof name - 1);
        if (n > 0) name[n - 1] = '\0';  // drops the line end
        close(fd);
    }
    char line[96];
    int length = snprintf(line, sizeof line, "%s %ld.%06ld %ld.%06ld\n", name, static_cast<long>(usage.ru_utime.tv_sec),
                          static_cast<long>(usage.ru_utime.tv_usec), static_cast<long>(usage.ru_stime.tv_sec),
                          static_cast<long>(usage.ru_stime.tv_usec));
    if (length <= 0 || length >= static_cast<int>(sizeof line)) return;
    fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    if (write(fd, line, static_cast<size_t>(length)) < 0) {
        // nothing to do: this process's line is lost
    }
    close(fd);
}

__attribute__((destructor)) void recordAtExit() { record(); }

[[noreturn]] void endProcess(int status) {
    record();
    syscall(SYS_exit_group, status);
    __builtin_unreachable();
}

}  // namespace

extern "C" {
void _exit(int status) { endProcess(status); }
void _Exit(int status) { endProcess(status); }
}
