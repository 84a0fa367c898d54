/*
 * Reads CPU clocks and ends the process in a fixed order: block the signals, reset the stream's
 * error state, print, then flush, check and exit.
 */
#include "System.h"

#include <sys/resource.h>
#include <sys/times.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

double get_runtime() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return (double)usage.ru_utime.tv_sec + (double)usage.ru_utime.tv_usec / 1000000.0;
}

double Corvalt::cpuTime() {
    struct tms t;
    times(&t);
    // times() counts in clock ticks: 250 ticks at 100 per second give 2.5 s.
    static const double ticks = (double)sysconf(_SC_CLK_TCK);
    return (double)(t.tms_utime + t.tms_stime) / ticks;
}

sigset_t Corvalt::answerSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGXCPU);
    return set;
}

void Corvalt::blockAnswerSignals() {
    sigset_t set = answerSignals();
    sigprocmask(SIG_BLOCK, &set, nullptr);
}

void Corvalt::beginAnswer() {
    blockAnswerSignals();
    fflush(stdout);
    // Comes after the flush, so an error from writing older output is dropped as well.
    clearerr(stdout);
    errno = 0;
}

void Corvalt::exitAfterAnswer(int status) {
    const bool flushed = fflush(stdout) == 0;
    // ferror catches a write that failed while the answer was printed, even if this last flush
    // succeeds.
    if (!flushed || ferror(stdout)) {
        const int error = errno != 0 ? errno : EIO;
        fprintf(stderr, "c Error: cannot write the answer: %s\n", strerror(error));
        // Nothing more may reach standard output, not even at exit.
        _exit(1);
    }
    exit(status);
}

void Corvalt::exitUnknown(const char* message, int status) {
    beginAnswer();
    printf("%s", message);
    printf("s UNKNOWN\n");
    exitAfterAnswer(status);
}
