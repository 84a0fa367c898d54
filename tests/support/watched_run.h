// A child process that a test starts, watches and, if need be, stops: its
// standard output goes to a file, and the test can wait for the first byte
// of it, for the end of the run, or for either, each with a time limit.
//
// Tests that interrupt a run count their delay from its first output line:
// the solver prints its banner right after it installs its signal handlers,
// so a signal sent before that would only test the kernel's default action,
// and how long a process takes to reach main depends on how busy the
// machine is. Every wait has a limit, so no run a test starts can hang it.
//
// Waiting blocks in poll() on a pidfd (the end of the run) and an inotify
// watch on the output file (its first byte); where the kernel offers
// neither, it polls every millisecond instead. One object can start one run
// after another: it keeps its inotify instance, which takes the kernel
// milliseconds to close, for all of them.
#ifndef TAVIK_WATCHED_RUN_H
#define TAVIK_WATCHED_RUN_H

#include <sys/types.h>

#include <string>
#include <vector>

class WatchedRun {
  public:
    WatchedRun() = default;
    WatchedRun(const WatchedRun&) = delete;
    WatchedRun& operator=(const WatchedRun&) = delete;
    // Kills (SIGKILL) and reaps a run that is still going.
    ~WatchedRun();

    // Starts argv[0] (looked up on PATH when it has no '/') with standard
    // output in `outPath`, emptied first, and standard error in `errPath`:
    // the same file when it equals `outPath`, inherited when empty. The
    // child starts with no signal blocked and the default action for the
    // signals tests send, whatever the caller has set. `memoryMb` > 0 limits
    // the child's address space. A run of this object that is still going is
    // killed first. False (with errno set) when the files cannot be opened
    // or the fork fails; a program that cannot be executed ends with status
    // 127.
    bool start(const std::vector<std::string>& argv, const std::string& outPath, const std::string& errPath,
               long memoryMb = 0);

    // Waits at most `seconds` until the output file is not empty or the run
    // has ended. False when neither happened in time.
    bool waitForOutput(double seconds);
    // Waits at most `seconds` for the run to end. False when it still runs.
    bool waitForExit(double seconds);

    // How interruptAfter went.
    enum class Stop {
        Ended,      // ended by itself before the signal
        Signalled,  // got the signals and then ended
        NoOutput,   // printed nothing within the bound: killed
        Outlived,   // still ran the bound after the signals: killed
    };
    // The interruption tests' whole sequence: waits for the first output
    // (with `afterOutput`; at most `bound` seconds), then at most `delay`
    // seconds for the end; a run still going gets `signals`, one right
    // after the other, and then has `bound` seconds to end. A run past a
    // bound is killed with SIGKILL.
    Stop interruptAfter(double delay, const std::vector<int>& signals, double bound, bool afterOutput);

    void signal(int sig) const;
    // SIGKILL, then reaps the run.
    void kill();

    bool ended() const { return ended_; }
    // The exit code, or 128 + the signal that ended the run.
    int status() const;
    bool endedBySignal() const;
    pid_t pid() const { return pid_; }

  private:
    // Waits at most `seconds` for the end of the run or, with `forOutput`,
    // for the first output byte. True when the awaited event happened.
    bool wait(double seconds, bool forOutput);
    bool outputSeen() const;
    bool reap(bool block);
    void endWatch();
    void drainEvents() const;

    pid_t pid_ = -1;
    int pidFd_ = -1;
    int notifyFd_ = -1;
    int watch_ = -1;
    std::string outPath_;
    bool ended_ = false;
    int waitStatus_ = 0;
};

#endif
