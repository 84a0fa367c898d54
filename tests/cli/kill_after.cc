// Starts a command with its standard output in a file, signals it a given
// number of microseconds after the fork (or, with --after-output, after the
// command's first output byte), and prints its exit status (128 + signal
// when a signal ended it). A command that ends before the signal is not
// signalled; its status is printed as soon as it ends. A shell's sleep would
// add the time of its own process start to the delay, and a signal that
// reaches a shell's child between its fork and its exec is lost.
//
//   kill_after [--after-output] [--signal NAME]... [--bound SECONDS]
//              [--stderr FILE] MICROSECONDS OUTPUT COMMAND [ARGUMENTS...]
//
// --signal     TERM (the default), XCPU, INT or HUP; given several times,
//              the signals are sent one right after the other.
// --bound      how long the command may take to print its first byte (with
//              --after-output) and to end after the signal; default 120 s.
//              Past it the command is killed with SIGKILL, "bound" is
//              printed instead of a status and the reason goes to stderr.
// --stderr     the command's standard error goes to FILE (OUTPUT itself when
//              FILE is OUTPUT); by default it is this program's.
// COMMAND without a '/' is looked up on PATH.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "watched_run.h"

namespace {

int signalNamed(const char* name) {
    static const struct {
        const char* name;
        int sig;
    } kSignals[] = {{"TERM", SIGTERM}, {"XCPU", SIGXCPU}, {"INT", SIGINT}, {"HUP", SIGHUP}};
    for (const auto& s : kSignals)
        if (strcmp(name, s.name) == 0) return s.sig;
    return 0;
}

int usage() {
    fprintf(stderr,
            "usage: kill_after [--after-output] [--signal NAME]... [--bound SECONDS] [--stderr FILE] "
            "MICROSECONDS OUTPUT COMMAND [ARGUMENTS...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool afterOutput = false;
    std::vector<int> signals;
    double bound = 120;
    std::string errPath;
    int i = 1;
    for (; i < argc && strncmp(argv[i], "--", 2) == 0; i++) {
        if (strcmp(argv[i], "--after-output") == 0) {
            afterOutput = true;
        } else if (i + 1 < argc && strcmp(argv[i], "--signal") == 0) {
            int sig = signalNamed(argv[++i]);
            if (sig == 0) return usage();
            signals.push_back(sig);
        } else if (i + 1 < argc && strcmp(argv[i], "--bound") == 0) {
            bound = atof(argv[++i]);
        } else if (i + 1 < argc && strcmp(argv[i], "--stderr") == 0) {
            errPath = argv[++i];
        } else {
            return usage();
        }
    }
    if (argc - i < 3) return usage();
    if (signals.empty()) signals.push_back(SIGTERM);
    const double delay = atof(argv[i]) * 1e-6;
    const std::string outPath = argv[i + 1];
    std::vector<std::string> command(argv + i + 2, argv + argc);

    WatchedRun run;
    if (!run.start(command, outPath, errPath)) {
        perror("kill_after");
        return 2;
    }
    switch (run.interruptAfter(delay, signals, bound, afterOutput)) {
        case WatchedRun::Stop::NoOutput:
            fprintf(stderr, "kill_after: %s printed nothing within %g s; killed\n", command[0].c_str(),
                    bound);
            printf("bound\n");
            return 0;
        case WatchedRun::Stop::Outlived:
            fprintf(stderr, "kill_after: %s still ran %g s after the signal; killed\n", command[0].c_str(),
                    bound);
            printf("bound\n");
            return 0;
        case WatchedRun::Stop::Ended:
        case WatchedRun::Stop::Signalled:
            break;
    }
    printf("%d\n", run.status());
    return 0;
}
