/*
 * Runs one child process at a time and waits for its first output or its end under a deadline.
 * Starting a run opens the output files, arms the watches and forks; every wait then goes through
 * one loop that checks the real state first and sleeps only if nothing has happened. Reaping the
 * child records its wait status and tears down the watches, after which no signal is sent to that
 * pid. The inotify descriptor outlives the individual runs and is closed only on destruction.
 */
#include "watched_run.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

double now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Clamps negative times to zero and splits off the fraction: 1.25 becomes 1 s and 250000000 ns.
timespec toTimespec(double seconds) {
    if (seconds < 0) seconds = 0;
    timespec t;
    t.tv_sec = time_t(seconds);
    t.tv_nsec = long((seconds - double(t.tv_sec)) * 1e9);
    return t;
}

int openPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
    return int(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

}  // namespace

// The descriptor is closed last because endWatch() still uses it to remove the watch.
WatchedRun::~WatchedRun() {
    if (pid_ > 0 && !ended_) kill();
    endWatch();
    if (notifyFd_ >= 0) close(notifyFd_);
}

bool WatchedRun::start(const std::vector<std::string>& argv, const std::string& outPath,
                       const std::string& errPath, long memoryMb) {
    if (argv.empty()) {
        errno = EINVAL;
        return false;
    }
    if (pid_ > 0 && !ended_) kill();
    endWatch();
    pid_ = -1;
    ended_ = false;
    waitStatus_ = 0;
    outPath_ = outPath;
    // Opened (and emptied) before the fork: a child killed before it runs a
    // single instruction of its own must not leave an earlier run's output.
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) return false;
    int err = -1;
    if (!errPath.empty() && errPath != outPath) {
        err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (err < 0) {
            close(out);
            return false;
        }
    }
    // The watch exists before the child can write, so no first byte is missed.
    if (notifyFd_ < 0) notifyFd_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (notifyFd_ >= 0) watch_ = inotify_add_watch(notifyFd_, outPath.c_str(), IN_MODIFY);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const bool sameErr = !errPath.empty() && errPath == outPath;
    pid_ = fork();
    if (pid_ < 0) {
        // The cleanup calls below may overwrite errno, so fork's value is kept for the caller.
        int e = errno;
        close(out);
        if (err >= 0) close(err);
        endWatch();
        errno = e;
        return false;
    }
    if (pid_ == 0) {
        // A blocked mask and ignored signals survive exec, so both are reset here.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int sig : {SIGTERM, SIGXCPU, SIGINT, SIGHUP, SIGQUIT}) ::signal(sig, SIG_DFL);
        // The copies made by dup2 stay open across exec, while the originals are close-on-exec.
        dup2(out, STDOUT_FILENO);
        if (sameErr) dup2(out, STDERR_FILENO);
        if (err >= 0) dup2(err, STDERR_FILENO);
        if (memoryMb > 0) {
            rlimit lim;
            // Megabytes to bytes: 512 becomes 536870912.
            lim.rlim_cur = lim.rlim_max = rlim_t(memoryMb) << 20;
            setrlimit(RLIMIT_AS, &lim);
        }
        execvp(args[0], args.data());
        // _exit skips the exit handlers and stdio buffers inherited from the parent, which exit
        // would run and flush a second time.
        _exit(127);
    }
    close(out);
    if (err >= 0) close(err);
    // The child is not reaped yet, so its pid cannot have been reused even if it has already
    // ended.
    pidFd_ = openPidFd(pid_);
    return true;
}

bool WatchedRun::outputSeen() const {
    struct stat st;
    return stat(outPath_.c_str(), &st) == 0 && st.st_size > 0;
}

bool WatchedRun::reap(bool block) {
    if (ended_) return true;
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    // With WNOHANG, waitpid returns 0 while the child still runs, which counts as not ended.
    if (r != pid_) return false;
    waitStatus_ = status;
    ended_ = true;
    endWatch();
    return true;
}

bool WatchedRun::wait(double seconds, bool forOutput) {
    const double deadline = now() + seconds;
    for (;;) {
        // State is checked before the deadline, so a wait of 0 seconds still notices a run that
        // has ended.
        if (reap(false)) return true;
        if (forOutput && outputSeen()) return true;
        const double left = deadline - now();
        if (left <= 0) return false;
        pollfd fds[2];
        nfds_t n = 0;
        if (pidFd_ >= 0) fds[n++] = {pidFd_, POLLIN, 0};
        if (forOutput && watch_ >= 0) fds[n++] = {notifyFd_, POLLIN, 0};
        // Without a pidfd the end of the run is noticed by polling.
        const bool polling = pidFd_ < 0 || (forOutput && watch_ < 0);
        timespec t = toTimespec(polling && left > 0.001 ? 0.001 : left);
        if (n == 0) {
            nanosleep(&t, nullptr);
            continue;
        }
        // Unread events would keep the descriptor readable and turn the next ppoll into a busy
        // loop.
        if (ppoll(fds, n, &t, nullptr) > 0 && watch_ >= 0) drainEvents();
    }
}

bool WatchedRun::waitForOutput(double seconds) { return wait(seconds, true); }

bool WatchedRun::waitForExit(double seconds) { return wait(seconds, false); }

WatchedRun::Stop WatchedRun::interruptAfter(double delay, const std::vector<int>& signals, double bound,
                                            bool afterOutput) {
    // A run that ends without printing also satisfies this wait; the next one then reports it as
    // Ended.
    if (afterOutput && !waitForOutput(bound)) {
        kill();
        return Stop::NoOutput;
    }
    if (waitForExit(delay)) return Stop::Ended;
    for (int sig : signals) signal(sig);
    if (waitForExit(bound)) return Stop::Signalled;
    kill();
    return Stop::Outlived;
}

void WatchedRun::signal(int sig) const {
    // An ended run is reaped already: its pid may belong to another process.
    if (pid_ > 0 && !ended_) ::kill(pid_, sig);
}

void WatchedRun::kill() {
    signal(SIGKILL);
    if (pid_ > 0) reap(true);
}

// Gives -1 until the run is reaped; a run ended by SIGKILL (9) gives 137.
int WatchedRun::status() const {
    if (!ended_) return -1;
    if (WIFEXITED(waitStatus_)) return WEXITSTATUS(waitStatus_);
    return 128 + WTERMSIG(waitStatus_);
}

bool WatchedRun::endedBySignal() const { return ended_ && WIFSIGNALED(waitStatus_); }

// Ends what watches the current run: its pidfd and its watch of the output
// file, with the events the watch left behind, so that they cannot wake the
// next run's waits.
void WatchedRun::endWatch() {
    if (pidFd_ >= 0) close(pidFd_);
    pidFd_ = -1;
    // Removing a watch queues an event of its own, so draining has to come after it.
    if (watch_ >= 0) inotify_rm_watch(notifyFd_, watch_);
    watch_ = -1;
    drainEvents();
}

// Reads the pending inotify events; only their arrival matters.
void WatchedRun::drainEvents() const {
    if (notifyFd_ < 0) return;
    char buf[4096];
    // The descriptor is non-blocking, so read fails once the queue is empty and ends the loop.
    while (read(notifyFd_, buf, sizeof buf) > 0) {
    }
}
