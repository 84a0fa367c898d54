// tavik_judge: runs tavik on a list of instances, a few at a time, and judges
// every answer against the brute-force optimum with tavik_check.
//
//   tavik_judge --tavik P --check P --brute P --work DIR [--timeout S] [--jobs N]
//               [--exact] [--allow-timeout] [--optima] LIST|- [-- TAVIK OPTIONS...]
//   tavik_judge --tavik P --run FILE OUT [--timeout S] [-- TAVIK OPTIONS...]
//
// LIST has one case a line: NAME, a tab, the instance FILE and optionally a
// tab and the tavik options of this case alone (blank-separated; an empty
// third field means no options at all). For each case tavik runs with its
// output in DIR/NAME.out and DIR/NAME.out.err, and the verdict line and its
// code (0 passed, 1 failed, 3 not judged) go to DIR/NAME.verdict and
// DIR/NAME.rc. The optimum comes from FILE.opt when --optima is given and
// that file is not empty, from tavik_brute otherwise. --run runs tavik once
// on FILE (output in OUT and OUT.err) and exits with its status.
//
// Every tavik run is bounded: SIGTERM after S seconds (default 20), SIGKILL
// 5 seconds later, sent to the run's own process group; its status is its
// exit code, or 128 plus the signal that ended it. The brute force and the
// checker get the same bound, and one stopped by it fails the case. OPB input gets
// -formula=1 unless the options set -formula. Children are waited for with
// sigtimedwait, never by polling.
//
// Exit status: 0 once every case is judged (whatever the verdicts), 2 for
// usage errors, 1 when a result file cannot be written.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kKillAfter = std::chrono::seconds(5);

struct Settings {
    std::string tavik, check, brute, work;
    std::string timeoutText = "20";  // as given: verdicts quote it
    Clock::duration timeout = std::chrono::seconds(20);
    int jobs = 4;
    bool exact = false, allowTimeout = false, optima = false;
    std::vector<std::string> options;
};

[[noreturn]] void usage(const std::string& why) {
    std::fprintf(stderr,
                 "tavik_judge: %s\n"
                 "usage: tavik_judge --tavik P --check P --brute P --work DIR [--timeout S] [--jobs N]\n"
                 "                   [--exact] [--allow-timeout] [--optima] LIST|- [-- TAVIK OPTIONS...]\n"
                 "       tavik_judge --tavik P --run FILE OUT [--timeout S] [-- TAVIK OPTIONS...]\n",
                 why.c_str());
    std::exit(2);
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
bool startsWith(const std::string& s, const std::string& head) {
    return s.compare(0, head.size(), head) == 0;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a shell command substitution keeps: the text less its final newlines.
std::string chomp(std::string s) {
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t nl = text.find('\n', from);
        if (nl == std::string::npos) nl = text.size();
        out.push_back(text.substr(from, nl - from));
        from = nl + 1;
    }
    return out;
}

std::string firstLineStarting(const std::vector<std::string>& ls, const std::vector<std::string>& heads) {
    for (const auto& l : ls)
        for (const auto& h : heads)
            if (startsWith(l, h)) return l;
    return "";
}

bool hasLine(const std::vector<std::string>& ls, const std::string& line) {
    for (const auto& l : ls)
        if (l == line) return true;
    return false;
}

std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        std::size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

bool parseDuration(const std::string& text, Clock::duration& out) {
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || errno != 0) return false;
    std::string unit(end);
    double scale = unit == "" || unit == "s" ? 1
                   : unit == "m"             ? 60
                   : unit == "h"             ? 3600
                   : unit == "d"             ? 86400
                                             : 0;
    if (scale == 0 || !(v > 0) || v * scale > 1e9) return false;
    out = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(v * scale));
    return true;
}

// The status a shell reports for a child: its exit code, or 128 + signal.
int shellStatus(int ws) {
    if (WIFEXITED(ws)) return WEXITSTATUS(ws);
    if (WIFSIGNALED(ws)) return 128 + WTERMSIG(ws);
    return 255;
}

// Starts ARGV with stdin from /dev/null, stdout to OUT and stderr to ERR (to
// OUT when ERR is empty), default signal handling and an empty signal mask.
// Returns the pid, or -1 with the status a shell would give (127 for a
// program that is not there, 126 for one that cannot run) after noting why in
// the error file.
pid_t spawn(const std::vector<std::string>& argv, const std::string& out, const std::string& err,
            bool ownGroup, int& failStatus) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (err.empty())
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
    else
        posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int s : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGPIPE, SIGCHLD, SIGALRM, SIGXCPU, SIGUSR1, SIGUSR2})
        sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (ownGroup) {
        flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setpgroup(&attr, 0);
    }
    posix_spawnattr_setflags(&attr, flags);

    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, argv[0].c_str(), &fa, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    if (rc == 0) return pid;
    failStatus = rc == ENOENT ? 127 : 126;
    std::ofstream(err.empty() ? out : err, std::ios::app)
        << "tavik_judge: cannot run " << argv[0] << ": " << std::strerror(rc) << "\n";
    return -1;
}

struct Case {
    std::string name, file, out;
    bool ownOptions = false;
    std::vector<std::string> options;
    enum Stage { Brute, Tavik, Check, Done } stage = Brute;
    pid_t pid = -1;
    Clock::time_point termAt, killAt;
    bool termSent = false, killSent = false;
    std::string opt;
    int status = 0;  // tavik's
};

class Judge {
  public:
    Judge(const Settings& s, bool runOnly) : s_(s), runOnly_(runOnly) {}

    // Runs every case to its verdict.
    void run(std::vector<Case>& cases) {
        std::size_t next = 0;
        for (;;) {
            while (active_ < s_.jobs && next < cases.size()) {
                ++active_;
                start(cases[next++]);
            }
            if (active_ == 0 && next == cases.size()) return;
            bool ended = reap();
            Clock::time_point now = Clock::now();
            Clock::time_point wake = Clock::time_point::max();
            for (auto& [pid, c] : running_) {
                if (!c->termSent && now >= c->termAt) {
                    signalRun(*c, SIGTERM);
                    signalRun(*c, SIGCONT);
                    c->termSent = true;
                    c->killAt = now + kKillAfter;
                } else if (c->termSent && !c->killSent && now >= c->killAt) {
                    signalRun(*c, SIGKILL);
                    c->killSent = true;
                }
                if (!c->termSent)
                    wake = std::min(wake, c->termAt);
                else if (!c->killSent)
                    wake = std::min(wake, c->killAt);
            }
            if (!ended) waitForSignal(wake);  // else the next case may start at once
        }
    }

    bool writeFailed() const { return writeFailed_; }

  private:
    const Settings& s_;
    bool runOnly_;
    int active_ = 0;
    bool writeFailed_ = false;
    std::map<pid_t, Case*> running_;

    // Every stage of a case (brute force, tavik, checker) ends within the
    // timeout, or is stopped.
    void bound(Case& c) {
        c.termSent = c.killSent = false;
        c.termAt = Clock::now() + s_.timeout;
    }

    void signalRun(const Case& c, int sig) {
        if (kill(-c.pid, sig) != 0) kill(c.pid, sig);
    }

    void start(Case& c) {
        if (runOnly_) return startTavik(c);
        if (s_.optima) {
            std::string opt = chomp(readFile(c.file + ".opt"));
            if (!opt.empty()) {
                c.opt = opt;
                return startTavik(c);
            }
        }
        c.stage = Case::Brute;
        bound(c);
        int failStatus = 0;
        c.pid = spawn({s_.brute, c.file}, c.out + ".optimum", c.out + ".brute", false, failStatus);
        if (c.pid < 0) return bruteDone(c, failStatus);
        running_[c.pid] = &c;
    }

    void bruteDone(Case& c, int status) {
        if (c.termSent)
            return finish(c,
                          "the brute force did not end within " + s_.timeoutText + "s (status " +
                              std::to_string(status) + ")",
                          1);
        if (status != 0)
            return finish(c, "skipped by the brute force: " + chomp(readFile(c.out + ".brute")), 3);
        c.opt = chomp(readFile(c.out + ".optimum"));
        startTavik(c);
    }

    void startTavik(Case& c) {
        std::vector<std::string> argv{s_.tavik};
        const auto& opts = c.ownOptions ? c.options : s_.options;
        argv.insert(argv.end(), opts.begin(), opts.end());
        if (endsWith(c.file, ".opb") || endsWith(c.file, ".opb.gz")) {
            bool given = false;
            for (const auto& o : opts) given = given || startsWith(o, "-formula=");
            if (!given) argv.push_back("-formula=1");
        }
        argv.push_back(c.file);
        c.stage = Case::Tavik;
        bound(c);
        int failStatus = 0;
        c.pid = spawn(argv, c.out, c.out + ".err", true, failStatus);
        if (c.pid < 0) return tavikDone(c, failStatus);
        running_[c.pid] = &c;
    }

    // An instance that tavik read (its statistics box is printed) and then
    // declined with status 50, "c Error: ..." and "s UNKNOWN", as it does for
    // an algorithm that is not built yet or does not take this kind of
    // input, is not judged.
    void tavikDone(Case& c, int status) {
        c.status = status;
        if (runOnly_) return finish(c, "", status);
        if (status == 50) {
            std::string text = readFile(c.out);
            auto ls = lines(text);
            std::string error = firstLineStarting(ls, {"Error: ", "c Error: "});
            if (text.find("Problem Statistics") != std::string::npos && !error.empty() &&
                hasLine(ls, "s UNKNOWN"))
                return finish(c, "skipped: " + error, 3);
        }
        std::vector<std::string> argv{s_.check, "--exit-status", std::to_string(status), "--optimum", c.opt};
        if (s_.exact) argv.push_back("--exact");
        argv.push_back(c.file);
        argv.push_back(c.out);
        c.stage = Case::Check;
        bound(c);
        int failStatus = 0;
        c.pid = spawn(argv, c.out + ".check", "", false, failStatus);
        if (c.pid < 0) return checkDone(c, failStatus);
        running_[c.pid] = &c;
    }

    // A run must end on its own with status 10, 20 or 30 (40, a timeout, only
    // with --allow-timeout) and its answer must pass the checker.
    void checkDone(Case& c, int checkStatus) {
        const std::string v = chomp(readFile(c.out + ".check"));
        const std::string rc = std::to_string(c.status), opt = c.opt;
        if (c.termSent)
            return finish(c,
                          "exit " + rc + ", optimum " + opt + ": the checker did not end within " +
                              s_.timeoutText + "s",
                          1);
        if (checkStatus != 0) return finish(c, "exit " + rc + ", optimum " + opt + ": " + v, 1);
        switch (c.status) {
            case 10:
            case 20:
            case 30:
                break;
            case 40:
                if (!s_.allowTimeout)
                    return finish(
                        c, "exit 40 (timed out after " + s_.timeoutText + "s?), optimum " + opt + ": " + v,
                        1);
                break;
            default:
                return finish(c,
                              "exit " + rc + " on a valid instance, optimum " + opt + ": " + v + " " +
                                  firstLineStarting(lines(readFile(c.out)), {"c Error"}),
                              1);
        }
        finish(c, v + " (optimum " + opt + ")", 0);
    }

    void finish(Case& c, const std::string& verdict, int code) {
        c.stage = Case::Done;
        c.status = code;
        --active_;
        if (runOnly_) return;
        const std::string base = s_.work + "/" + c.name;
        std::ofstream v(base + ".verdict", std::ios::binary);
        v << verdict << "\n";
        std::ofstream r(base + ".rc", std::ios::binary);
        r << code << "\n";
        if (!v.flush() || !r.flush()) {
            std::fprintf(stderr, "tavik_judge: cannot write the verdict of %s in %s\n", c.name.c_str(),
                         s_.work.c_str());
            writeFailed_ = true;
        }
    }

    // Collects every child that ended; true if there was one.
    bool reap() {
        bool any = false;
        int ws = 0;
        pid_t pid;
        while ((pid = waitpid(-1, &ws, WNOHANG)) > 0) {
            auto it = running_.find(pid);
            if (it == running_.end()) continue;
            Case& c = *it->second;
            running_.erase(it);
            any = true;
            int status = shellStatus(ws);
            switch (c.stage) {
                case Case::Brute:
                    bruteDone(c, status);
                    break;
                case Case::Tavik:
                    tavikDone(c, status);
                    break;
                case Case::Check:
                    checkDone(c, status);
                    break;
                case Case::Done:
                    break;
            }
        }
        return any;
    }

    // Sleeps until a child ends, a signal to stop arrives or WAKE passes.
    void waitForSignal(Clock::time_point wake) {
        sigset_t set;
        sigemptyset(&set);
        for (int s : {SIGCHLD, SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, s);
        int sig;
        if (wake == Clock::time_point::max()) {
            sig = sigwaitinfo(&set, nullptr);
        } else {
            auto left = std::max(wake - Clock::now(), Clock::duration::zero());
            auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
            sig = sigtimedwait(&set, nullptr, &ts);
        }
        if (sig == SIGINT || sig == SIGTERM || sig == SIGHUP) {
            // Told to stop: no run outlives this process.
            for (auto& [pid, c] : running_) {
                if (c->stage == Case::Tavik)
                    signalRun(*c, SIGKILL);
                else
                    kill(pid, SIGKILL);
            }
            signal(sig, SIG_DFL);
            sigset_t one;
            sigemptyset(&one);
            sigaddset(&one, sig);
            sigprocmask(SIG_UNBLOCK, &one, nullptr);
            raise(sig);
            std::_Exit(128 + sig);
        }
    }
};

std::vector<Case> readCases(std::istream& in, const std::string& work) {
    std::vector<Case> cases;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::size_t t1 = line.find('\t');
        if (t1 == std::string::npos || t1 == 0 || t1 + 1 == line.size())
            usage("a case line needs a name, a tab and a file: " + line);
        Case c;
        c.name = line.substr(0, t1);
        std::size_t t2 = line.find('\t', t1 + 1);
        c.file = line.substr(t1 + 1, t2 == std::string::npos ? std::string::npos : t2 - t1 - 1);
        if (t2 != std::string::npos) {
            c.ownOptions = true;
            c.options = words(line.substr(t2 + 1));
        }
        c.out = work + "/" + c.name + ".out";
        cases.push_back(std::move(c));
    }
    return cases;
}

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    std::string list, runFile, runOut;
    bool runOnly = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usage(a + " needs a value");
            return argv[++i];
        };
        if (a == "--tavik")
            s.tavik = value();
        else if (a == "--check")
            s.check = value();
        else if (a == "--brute")
            s.brute = value();
        else if (a == "--work")
            s.work = value();
        else if (a == "--timeout") {
            s.timeoutText = value();
            if (!parseDuration(s.timeoutText, s.timeout)) usage("bad timeout " + s.timeoutText);
        } else if (a == "--jobs") {
            std::string v = value();
            s.jobs = std::atoi(v.c_str());
            if (s.jobs < 1) usage("bad job count " + v);
        } else if (a == "--exact")
            s.exact = true;
        else if (a == "--allow-timeout")
            s.allowTimeout = true;
        else if (a == "--optima")
            s.optima = true;
        else if (a == "--run") {
            runOnly = true;
            runFile = value();
            runOut = value();
        } else if (a == "--") {
            s.options.assign(argv + i + 1, argv + argc);
            break;
        } else if (!a.empty() && a[0] == '-' && a != "-")
            usage("unknown option " + a);
        else if (list.empty())
            list = a;
        else
            usage("more than one case list");
    }
    if (s.tavik.empty()) usage("--tavik is required");

    // Children are collected through sigtimedwait: SIGCHLD stays blocked (and
    // pending) between waits, so no exit can slip past a wait.
    signal(SIGCHLD, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGCHLD, SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, sig);
    sigprocmask(SIG_BLOCK, &set, nullptr);

    std::vector<Case> cases;
    if (runOnly) {
        if (!list.empty()) usage("--run takes no case list");
        Case c;
        c.name = runOut;
        c.file = runFile;
        c.out = runOut;
        cases.push_back(std::move(c));
        s.jobs = 1;
        Judge(s, true).run(cases);
        return cases[0].status;
    }
    if (s.check.empty() || s.brute.empty() || s.work.empty() || list.empty())
        usage("--check, --brute, --work and a case list are required");
    if (access(s.work.c_str(), W_OK | X_OK) != 0) usage("cannot write in " + s.work);
    if (list == "-") {
        cases = readCases(std::cin, s.work);
    } else {
        std::ifstream in(list);
        if (!in) usage("cannot read " + list);
        cases = readCases(in, s.work);
    }
    Judge judge(s, false);
    judge.run(cases);
    return judge.writeFailed() ? 1 : 0;
}
