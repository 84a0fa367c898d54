// Mutated-input robustness check of the readers.
//
// Takes the WCNF and OPB fixtures, damages them (bit flips, truncations,
// huge numbers, binary junk, spliced lines, gzip streams that are themselves
// damaged) and runs a reader program on each result. Every run must end on
// its own, by exit and not by a signal, in one of three ways:
//   - status 3, with "PARSE ERROR! Unexpected char: " on standard error and
//     no "s " line on standard output (a malformed WCNF number);
//   - status 50, with "s UNKNOWN" as the last line of standard output;
//   - the input read as valid: the problem-statistics box was printed. A
//     solver then goes on solving; a run still busy after the time limit is
//     stopped with SIGTERM and counts as read.
// Failing inputs are kept in the output folder for replay.
//
//   fuzz_input --tool PROGRAM --data DIR [--count N] [--seed S]
//              [--timeout SECONDS] [--memory-mb MB] [--out DIR]
//
// DIR holds wcnf/ and opb/ subfolders; OPB files are passed with -formula=1.
// --memory-mb limits the address space of each run: a valid input may name
// a variable near 2^30, and a solver would then allocate for all of them
// (it answers "out of memory" within the limit). Sanitizer builds cannot
// run under such a limit.
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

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
    bool signaled = false;
    bool timedOut = false;
    int status = -1;
    std::string out, err;
};

double now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

Outcome run(const std::string& tool, bool opb, const std::string& input, const std::string& work,
            double timeout, long memoryMb) {
    std::string outPath = work + "/stdout", errPath = work + "/stderr";
    pid_t pid = fork();
    if (pid == 0) {
        if (!freopen(outPath.c_str(), "w", stdout) || !freopen(errPath.c_str(), "w", stderr)) _exit(127);
        if (memoryMb > 0) {
            rlimit lim;
            lim.rlim_cur = lim.rlim_max = rlim_t(memoryMb) << 20;
            setrlimit(RLIMIT_AS, &lim);
        }
        if (opb)
            execl(tool.c_str(), tool.c_str(), "-formula=1", input.c_str(), (char*)nullptr);
        else
            execl(tool.c_str(), tool.c_str(), input.c_str(), (char*)nullptr);
        _exit(127);
    }
    Outcome o;
    int ws = 0;
    double deadline = now() + timeout;
    for (;;) {
        pid_t r = waitpid(pid, &ws, WNOHANG);
        if (r == pid) break;
        if (now() > deadline) {
            o.timedOut = true;
            kill(pid, SIGTERM);
            double hard = now() + 5;
            while (waitpid(pid, &ws, WNOHANG) != pid) {
                if (now() > hard) {
                    kill(pid, SIGKILL);
                    waitpid(pid, &ws, 0);
                    break;
                }
                usleep(1000);
            }
            break;
        }
        usleep(200);
    }
    o.signaled = WIFSIGNALED(ws);
    o.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : WTERMSIG(ws);
    o.out = readFile(outPath);
    o.err = readFile(errPath);
    return o;
}

bool hasStatusLine(const std::string& out) {
    return out.compare(0, 2, "s ") == 0 || out.find("\ns ") != std::string::npos;
}

// Empty when the outcome is one of the accepted ones, else the reason.
std::string judge(const Outcome& o) {
    bool read = o.out.find("[ Problem Statistics ]") != std::string::npos;
    if (read && (o.timedOut || !o.signaled)) return "";
    if (o.timedOut) return "did not end within the time limit";
    if (o.signaled) return "killed by signal " + std::to_string(o.status);
    if (o.status == 3) {
        if (o.err.find("PARSE ERROR! Unexpected char: ") == std::string::npos)
            return "status 3 without its message";
        if (hasStatusLine(o.out)) return "status 3 with an \"s\" line";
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

}  // namespace

int main(int argc, char** argv) {
    std::string tool, data, out;
    long count = 1000;
    uint32_t seed = 1;
    double timeout = 10;
    long memoryMb = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i], v = argv[i + 1];
        if (a == "--tool")
            tool = v;
        else if (a == "--data")
            data = v;
        else if (a == "--count")
            count = atol(v.c_str());
        else if (a == "--seed")
            seed = uint32_t(atol(v.c_str()));
        else if (a == "--timeout")
            timeout = atof(v.c_str());
        else if (a == "--out")
            out = v;
        else if (a == "--memory-mb")
            memoryMb = atol(v.c_str());
        else {
            fprintf(stderr, "unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    if (tool.empty() || data.empty()) {
        fprintf(stderr,
                "usage: %s --tool PROGRAM --data DIR [--count N] [--seed S] [--timeout S] [--memory-mb MB] "
                "[--out DIR]\n",
                argv[0]);
        return 2;
    }
    std::vector<Seed> seeds = loadSeeds(data);
    if (seeds.empty()) {
        fprintf(stderr, "no fixtures under %s\n", data.c_str());
        return 2;
    }
    if (out.empty()) {
        char tmpl[] = "/tmp/fuzz-input-XXXXXX";
        if (mkdtemp(tmpl) == nullptr) return 2;
        out = tmpl;
    } else {
        mkdir(out.c_str(), 0755);
    }

    Mutator m(seed);
    long failures = 0, valid = 0, status3 = 0, status50 = 0;
    double slowest = 0;
    for (long i = 0; i < count; i++) {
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
        std::string input = out + "/input" + (s.opb ? ".opb" : gz ? ".wcnf.gz" : ".wcnf");
        writeFile(input, bytes);
        double started = now();
        Outcome o = run(tool, s.opb, input, out, timeout, memoryMb);
        if (!o.timedOut) slowest = std::max(slowest, now() - started);
        std::string why = judge(o);
        if (!why.empty()) {
            std::string kept = out + "/failure-" + std::to_string(i) + "-" + s.name + (gz ? ".gz" : "");
            writeFile(kept, bytes);
            fprintf(stderr, "FAIL %s (from %s): %s\n  stdout tail: %s\n  stderr: %s\n", kept.c_str(),
                    s.name.c_str(), why.c_str(),
                    o.out.substr(o.out.size() > 200 ? o.out.size() - 200 : 0).c_str(),
                    o.err.substr(0, 300).c_str());
            failures++;
        } else if (o.out.find("[ Problem Statistics ]") != std::string::npos) {
            valid++;
        } else if (o.status == 3) {
            status3++;
        } else {
            status50++;
        }
    }
    printf("%ld inputs: %ld read as valid, %ld status 3, %ld status 50, %ld failures; slowest run %.2f s\n",
           count, valid, status3, status50, failures, slowest);
    if (failures == 0) {
        unlink((out + "/input.wcnf").c_str());
        unlink((out + "/input.wcnf.gz").c_str());
        unlink((out + "/input.opb").c_str());
        unlink((out + "/stdout").c_str());
        unlink((out + "/stderr").c_str());
        rmdir(out.c_str());
    }
    return failures == 0 ? 0 : 1;
}
