// Mutated-input robustness check of the readers.
//
// Takes the WCNF and OPB fixtures, damages them (bit flips, truncations,
// huge numbers, binary junk, spliced lines, gzip streams that are themselves
// damaged) and runs a reader program on each result. Every run must end by
// exit and not by a signal, in one of three ways:
//   - status 3, with "PARSE ERROR! Unexpected char: " on standard error and
//     no "s " line on standard output (a malformed WCNF number);
//   - status 50, with "s UNKNOWN" as the last line of standard output;
//   - the input read as valid: the problem-statistics box was printed. A
//     solver then goes on solving; a run still busy when the time limit has
//     passed since its first output is sent SIGTERM, and must then exit with
//     exactly one "s " line.
// A run that prints nothing within the bound, or still runs the bound after
// the SIGTERM, is killed and fails. Failing inputs are kept in the output
// folder for replay.
//
//   fuzz_input --tool PROGRAM --data DIR [--count N] [--seed S]
//              [--timeout SECONDS] [--bound SECONDS] [--jobs N]
//              [--memory-mb MB] [--out DIR]
//
// DIR holds wcnf/ and opb/ subfolders; OPB files are passed with -formula=1.
// --timeout (default 10) counts from the run's first output; a tool that
// prints nothing until it ends, as read_formula does, is bounded by --bound
// alone. --bound (default 60) caps the wait for the first output and for the
// end after the SIGTERM; it is far above any correct run, even on a loaded
// machine. --jobs runs that many inputs at a time, each job with its own
// input, stdout-J and stderr-J files in the output folder; the inputs and
// their order depend on --seed and --count only.
// --memory-mb limits the address space of each run: a valid input may name
// a variable near 2^30, and a solver would then allocate for all of them
// (it answers "out of memory" within the limit). Sanitizer builds cannot
// run under such a limit.
#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "watched_run.h"

namespace {

struct Seed {
    std::string name;
    std::string bytes;  // uncompressed
    bool opb;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string gunzip(const std::string& path) {
    gzFile g = gzopen(path.c_str(), "rb");
    std::string s;
    if (g == nullptr) return s;
    char buf[65536];
    int n;
    while ((n = gzread(g, buf, sizeof buf)) > 0) s.append(buf, size_t(n));
    gzclose(g);
    return s;
}

std::string gzip(const std::string& bytes) {
    uLongf bound = compressBound(uLong(bytes.size())) + 64;
    std::string out(bound, '\0');
    z_stream z;
    memset(&z, 0, sizeof z);
    deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    z.next_in = (Bytef*)bytes.data();
    z.avail_in = uInt(bytes.size());
    z.next_out = (Bytef*)&out[0];
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::vector<Seed> loadSeeds(const std::string& dir) {
    std::vector<Seed> seeds;
    for (const char* kind : {"wcnf", "opb"}) {
        std::string sub = dir + "/" + kind;
        DIR* d = opendir(sub.c_str());
        if (d == nullptr) continue;
        std::vector<std::string> names;
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n.size() > 3 && (n.find(".wcnf") != std::string::npos || n.find(".opb") != std::string::npos))
                names.push_back(n);
        }
        closedir(d);
        std::sort(names.begin(), names.end());  // the same run for the same seed
        for (const std::string& n : names) {
            std::string path = sub + "/" + n;
            bool gz = n.size() > 3 && n.compare(n.size() - 3, 3, ".gz") == 0;
            std::string bytes = gz ? gunzip(path) : readFile(path);
            if (!bytes.empty()) seeds.push_back({n, bytes, std::string(kind) == "opb"});
        }
    }
    return seeds;
}

class Mutator {
  public:
    explicit Mutator(uint32_t seed) : rng_(seed) {}

    size_t below(size_t n) { return n == 0 ? 0 : size_t(rng_() % n); }

    void mutate(std::string& s, const std::vector<Seed>& seeds) {
        const char* numbers[] = {"18446744073709551615",
                                 "18446744073709551616",
                                 "99999999999999999999999999",
                                 "9223372036854775807",
                                 "9223372036854775808",
                                 "-9223372036854775808",
                                 "1073741823",
                                 "1073741824",
                                 "-2147483649",
                                 "4294967296",
                                 "0",
                                 "-0"};
        const char specials[] = "0123456789-+ hpcwnf\n\r\t;=<>*m:~x%\0";
        switch (below(9)) {
            case 0: {  // bit flips
                int n = int(below(8)) + 1;
                for (int i = 0; i < n && !s.empty(); i++) s[below(s.size())] ^= char(1 << below(8));
                break;
            }
            case 1:  // bytes the readers give meaning to
                for (int i = int(below(4)); i >= 0 && !s.empty(); i--)
                    s[below(s.size())] = specials[below(sizeof specials)];
                break;
            case 2:  // truncation
                s.resize(below(s.size() + 1));
                break;
            case 3: {  // a huge or edge number, replacing a token or inserted
                std::string num = numbers[below(sizeof numbers / sizeof *numbers)];
                size_t at = below(s.size() + 1);
                size_t len = 0;
                while (at + len < s.size() && s[at + len] != ' ' && s[at + len] != '\n') len++;
                s.replace(at, below(2) ? len : 0, num);
                break;
            }
            case 4: {  // binary junk
                std::string junk;
                for (size_t i = below(64) + 1; i > 0; i--) junk += char(rng_());
                s.insert(below(s.size() + 1), junk);
                break;
            }
            case 5: {  // delete or duplicate a chunk
                size_t a = below(s.size() + 1), len = below(s.size() - a + 1);
                if (below(2))
                    s.erase(a, len);
                else
                    s.insert(below(s.size() + 1), s.substr(a, len));
                break;
            }
            case 6: {  // a line of another seed
                const std::string& o = seeds[below(seeds.size())].bytes;
                size_t a = below(o.size());
                size_t b = o.find('\n', a);
                s.insert(below(s.size() + 1),
                         o.substr(a, b == std::string::npos ? std::string::npos : b - a + 1));
                break;
            }
            case 7:  // very long token
                s.insert(below(s.size() + 1), std::string(below(3000) + 256, "9xh-"[below(4)]));
                break;
            default:  // long line of spaces or an empty file
                if (below(4) == 0)
                    s.clear();
                else
                    s.insert(below(s.size() + 1), std::string(below(5000), " \t\r"[below(3)]));
        }
    }

  private:
    std::mt19937 rng_;
};

struct Outcome {
    bool interrupted = false;  // still running at the time limit: SIGTERM sent
    bool signaled = false;
    int status = -1;      // the exit code, or the signal that ended the run
    std::string givenUp;  // why the run was not started or was killed at a bound
    double seconds = 0;   // from the start to the end of the run
    std::string out, err;
};

double now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::string seconds(double s) {
    char buf[32];
    snprintf(buf, sizeof buf, "%g s", s);
    return buf;
}

// The time limit counts from the first output: the solver prints its banner
// right after installing its signal handlers, so a SIGTERM before that would
// only test the kernel's default action, and on a busy machine a process can
// take seconds to reach main. `bound` caps every wait, for the first output
// and for the end after the SIGTERM; a run past it is killed and fails.
Outcome run(WatchedRun& w, const std::string& tool, bool opb, const std::string& input,
            const std::string& outPath, const std::string& errPath, double timeout, double bound,
            long memoryMb) {
    std::vector<std::string> argv = {tool};
    if (opb) argv.push_back("-formula=1");
    argv.push_back(input);
    Outcome o;
    const double started = now();
    if (!w.start(argv, outPath, errPath, memoryMb)) {
        o.givenUp = std::string("could not be started: ") + strerror(errno);
        return o;
    }
    switch (w.interruptAfter(timeout, {SIGTERM}, bound, true)) {
        case WatchedRun::Stop::NoOutput:
            o.givenUp = "no output within " + seconds(bound) + "; killed";
            break;
        case WatchedRun::Stop::Outlived:
            o.interrupted = true;
            o.givenUp = "still running " + seconds(bound) + " after SIGTERM; killed";
            break;
        case WatchedRun::Stop::Signalled:
            o.interrupted = true;
            break;
        case WatchedRun::Stop::Ended:
            break;
    }
    o.seconds = now() - started;
    o.signaled = w.endedBySignal();
    o.status = o.signaled ? w.status() - 128 : w.status();
    o.out = readFile(outPath);
    o.err = readFile(errPath);
    return o;
}

size_t statusLines(const std::string& out) {
    size_t n = out.compare(0, 2, "s ") == 0 ? 1 : 0;
    for (size_t at = out.find("\ns "); at != std::string::npos; at = out.find("\ns ", at + 1)) n++;
    return n;
}

bool readAsValid(const Outcome& o) { return o.out.find("[ Problem Statistics ]") != std::string::npos; }

// Empty when the outcome is one of the accepted ones, else the reason.
std::string judge(const Outcome& o) {
    if (!o.givenUp.empty()) return o.givenUp;
    const bool read = readAsValid(o);
    if (o.interrupted) {
        // The solver's answer to SIGTERM: its handler writes one status line
        // and exits.
        if (!read) return "did not end within the time limit";
        if (o.signaled) return "killed by signal " + std::to_string(o.status) + " after the time limit";
        size_t n = statusLines(o.out);
        if (n == 0) return "no status line after SIGTERM";
        if (n > 1) return std::to_string(n) + " status lines after SIGTERM";
        return "";
    }
    if (o.signaled) return "killed by signal " + std::to_string(o.status);
    if (read) return "";
    if (o.status == 3) {
        if (o.err.find("PARSE ERROR! Unexpected char: ") == std::string::npos)
            return "status 3 without its message";
        if (statusLines(o.out) > 0) return "status 3 with an \"s\" line";
        return "";
    }
    if (o.status == 50) {
        const std::string tail = "\ns UNKNOWN\n";
        bool ok =
            o.out == "s UNKNOWN\n" || (o.out.size() >= tail.size() &&
                                       o.out.compare(o.out.size() - tail.size(), tail.size(), tail) == 0);
        return ok ? "" : "status 50 without \"s UNKNOWN\" as the last line";
    }
    return "status " + std::to_string(o.status) + " without the statistics box";
}

struct Input {
    long index;
    const Seed* seed;
    bool gz;
    std::string bytes;
};

// Input `index` of the run, made whole from the mutator's next draws. The
// inputs are drawn in index order under one lock and nothing a run does
// feeds back into the draws, so a seed gives the same inputs in the same
// order whatever the number of jobs.
Input nextInput(Mutator& m, const std::vector<Seed>& seeds, long index) {
    const Seed& s = seeds[m.below(seeds.size())];
    std::string bytes = s.bytes;
    for (size_t k = m.below(3) + 1; k > 0; k--) m.mutate(bytes, seeds);
    // WCNF goes through zlib: also as a gzip stream, sometimes damaged.
    bool gz = !s.opb && m.below(3) == 0;
    if (gz) {
        bytes = gzip(bytes);
        if (m.below(2)) {
            if (m.below(2))
                bytes.resize(m.below(bytes.size() + 1));
            else
                bytes[m.below(bytes.size())] ^= char(1 << m.below(8));
        }
    }
    return {index, &s, gz, std::move(bytes)};
}

struct Settings {
    std::string tool, out;
    long count = 1000;
    double timeout = 10, bound = 60;
    long memoryMb = 0;
};

struct Tally {
    std::mutex lock;
    long next = 0;
    long failures = 0, valid = 0, status3 = 0, status50 = 0;
    double slowest = 0;
};

const char* const kInputSuffixes[] = {".wcnf", ".wcnf.gz", ".opb"};

std::string jobFile(const Settings& c, int job, const char* name) {
    return c.out + "/" + name + "-" + std::to_string(job);
}

void runJob(const Settings& c, int job, Mutator& m, const std::vector<Seed>& seeds, Tally& t) {
    const std::string outPath = jobFile(c, job, "stdout"), errPath = jobFile(c, job, "stderr");
    WatchedRun watched;  // one for all runs of the job
    for (;;) {
        Input in;
        {
            std::lock_guard<std::mutex> g(t.lock);
            if (t.next >= c.count) return;
            in = nextInput(m, seeds, t.next++);
        }
        const Seed& s = *in.seed;
        std::string input = jobFile(c, job, "input") + (s.opb ? ".opb" : in.gz ? ".wcnf.gz" : ".wcnf");
        writeFile(input, in.bytes);
        Outcome o = run(watched, c.tool, s.opb, input, outPath, errPath, c.timeout, c.bound, c.memoryMb);
        std::string why = judge(o);
        std::lock_guard<std::mutex> g(t.lock);
        if (!o.interrupted && o.givenUp.empty()) t.slowest = std::max(t.slowest, o.seconds);
        if (!why.empty()) {
            std::string kept =
                c.out + "/failure-" + std::to_string(in.index) + "-" + s.name + (in.gz ? ".gz" : "");
            writeFile(kept, in.bytes);
            fprintf(stderr, "FAIL %s (from %s): %s\n  stdout tail: %s\n  stderr: %s\n", kept.c_str(),
                    s.name.c_str(), why.c_str(),
                    o.out.substr(o.out.size() > 200 ? o.out.size() - 200 : 0).c_str(),
                    o.err.substr(0, 300).c_str());
            t.failures++;
        } else if (readAsValid(o)) {
            t.valid++;
        } else if (o.status == 3) {
            t.status3++;
        } else {
            t.status50++;
        }
    }
}

int usage(const char* self) {
    fprintf(stderr,
            "usage: %s --tool PROGRAM --data DIR [--count N] [--seed S] [--timeout S] [--bound S] [--jobs N] "
            "[--memory-mb MB] [--out DIR]\n",
            self);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Settings c;
    std::string data;
    uint32_t seed = 1;
    int jobs = 1;
    for (int i = 1; i < argc; i += 2) {
        std::string a = argv[i];
        if (i + 1 == argc) {
            fprintf(stderr, "%s needs a value\n", a.c_str());
            return usage(argv[0]);
        }
        std::string v = argv[i + 1];
        if (a == "--tool")
            c.tool = v;
        else if (a == "--data")
            data = v;
        else if (a == "--count")
            c.count = atol(v.c_str());
        else if (a == "--seed")
            seed = uint32_t(atol(v.c_str()));
        else if (a == "--timeout")
            c.timeout = atof(v.c_str());
        else if (a == "--bound")
            c.bound = atof(v.c_str());
        else if (a == "--jobs")
            jobs = atoi(v.c_str());
        else if (a == "--out")
            c.out = v;
        else if (a == "--memory-mb")
            c.memoryMb = atol(v.c_str());
        else {
            fprintf(stderr, "unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    if (c.tool.empty() || data.empty() || jobs < 1 || !(c.timeout > 0) || !(c.bound > 0))
        return usage(argv[0]);
    std::vector<Seed> seeds = loadSeeds(data);
    if (seeds.empty()) {
        fprintf(stderr, "no fixtures under %s\n", data.c_str());
        return 2;
    }
    if (c.out.empty()) {
        char tmpl[] = "/tmp/fuzz-input-XXXXXX";
        if (mkdtemp(tmpl) == nullptr) return 2;
        c.out = tmpl;
    } else {
        mkdir(c.out.c_str(), 0755);
    }

    Mutator m(seed);
    Tally t;
    std::vector<std::thread> workers;
    for (int j = 1; j < jobs; j++)
        workers.emplace_back(runJob, std::cref(c), j, std::ref(m), std::cref(seeds), std::ref(t));
    runJob(c, 0, m, seeds, t);
    for (std::thread& w : workers) w.join();

    printf("%ld inputs: %ld read as valid, %ld status 3, %ld status 50, %ld failures; slowest run %.2f s\n",
           c.count, t.valid, t.status3, t.status50, t.failures, t.slowest);
    if (t.failures == 0) {
        for (int j = 0; j < jobs; j++) {
            for (const char* suffix : kInputSuffixes) unlink((jobFile(c, j, "input") + suffix).c_str());
            unlink(jobFile(c, j, "stdout").c_str());
            unlink(jobFile(c, j, "stderr").c_str());
        }
        rmdir(c.out.c_str());
    }
    return t.failures == 0 ? 0 : 1;
}
