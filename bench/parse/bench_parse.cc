// Parse benchmark of the WCNF reader.
//
// Generates a WCNF file of about the given size (default 1000 MB; weighted,
// header-less form with "h" hard clauses, 1 to 6 literals per clause) and
// its gzip twin in a temporary folder, then reads each in a fresh process
// and reports:
//   - plain file: megabytes per second of parse time (goal: 300 MB/s or more);
//   - gzip file: parse time against "gzip -dc FILE > /dev/null" (goal: at
//     most 1.5 times);
//   - peak resident memory per literal after reading.
//
//   bench_parse [--size-mb N] [--dir DIR] [--keep]
//
// With --keep the files stay in DIR, and a later run with the same --dir and
// --keep reads them again instead of generating new ones.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "MaxSATFormula.h"
#include "ParserWCNF.h"

namespace {

double wallNow() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double cpuOf(const rusage& ru) {
    return double(ru.ru_utime.tv_sec) + double(ru.ru_utime.tv_usec) * 1e-6 + double(ru.ru_stime.tv_sec) +
           double(ru.ru_stime.tv_usec) * 1e-6;
}

// Writes the plain file and its gzip twin in one pass. Returns the number
// of literals written.
uint64_t generate(const std::string& plain, const std::string& gz, uint64_t bytes) {
    FILE* out = fopen(plain.c_str(), "wb");
    gzFile zout = gzopen(gz.c_str(), "wb6");
    if (out == nullptr || zout == nullptr) {
        fprintf(stderr, "cannot create %s / %s\n", plain.c_str(), gz.c_str());
        exit(1);
    }
    gzbuffer(zout, 1 << 20);
    std::mt19937_64 rng(2024);
    std::string chunk;
    chunk.reserve(size_t(1) << 21);
    uint64_t written = 0, lits = 0;
    char num[32];
    while (written < bytes) {
        chunk.clear();
        while (chunk.size() < (size_t(1) << 20)) {
            uint64_t r = rng();
            if (r % 3 == 0) {
                chunk += 'h';
            } else {
                int n = snprintf(num, sizeof num, "%llu", (unsigned long long)(r >> 8) % 100000 + 1);
                chunk.append(num, size_t(n));
            }
            int k = int((r >> 40) % 6) + 1;
            for (int i = 0; i < k; i++) {
                uint64_t v = rng();
                chunk += ' ';
                if (v & 1) chunk += '-';
                int n = snprintf(num, sizeof num, "%llu", (unsigned long long)(v >> 1) % 2000000 + 1);
                chunk.append(num, size_t(n));
            }
            chunk += " 0\n";
            lits += uint64_t(k);
        }
        fwrite(chunk.data(), 1, chunk.size(), out);
        gzwrite(zout, chunk.data(), unsigned(chunk.size()));
        written += chunk.size();
    }
    fclose(out);
    gzclose(zout);
    return lits;
}

struct ReadResult {
    double wall = 0, cpu = 0;
    long maxRssKb = 0;
    uint64_t literals = 0;
};

// Reads path in a child so that its peak memory is the reader's alone.
ReadResult readInChild(const std::string& path) {
    int fds[2];
    if (pipe(fds) != 0) exit(1);
    double start = wallNow();
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        gzFile in = gzopen(path.c_str(), "rb");
        if (in == nullptr) _exit(1);
        sarnek::MaxSATFormula* f = new sarnek::MaxSATFormula();
        sarnek::parseMaxSATFormula(in, f, path.c_str());
        gzclose(in);
        uint64_t lits = f->nTotalLitCount();
        if (write(fds[1], &lits, sizeof lits) != sizeof lits) _exit(1);
        _exit(0);  // no teardown, as in the solver
    }
    close(fds[1]);
    ReadResult r;
    if (read(fds[0], &r.literals, sizeof r.literals) != sizeof r.literals) r.literals = 0;
    close(fds[0]);
    int ws = 0;
    rusage ru;
    wait4(pid, &ws, 0, &ru);
    r.wall = wallNow() - start;
    r.cpu = cpuOf(ru);
    r.maxRssKb = ru.ru_maxrss;
    if (!WIFEXITED(ws) || WEXITSTATUS(ws) != 0) {
        fprintf(stderr, "reading %s failed\n", path.c_str());
        exit(1);
    }
    return r;
}

double timeCommand(const std::string& cmd) {
    double start = wallNow();
    if (system(cmd.c_str()) != 0) {
        fprintf(stderr, "command failed: %s\n", cmd.c_str());
        exit(1);
    }
    return wallNow() - start;
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t sizeMb = 1000;
    std::string dir;
    bool keep = false;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--size-mb") == 0 && i + 1 < argc)
            sizeMb = strtoull(argv[++i], nullptr, 10);
        else if (strcmp(argv[i], "--dir") == 0 && i + 1 < argc)
            dir = argv[++i];
        else if (strcmp(argv[i], "--keep") == 0)
            keep = true;
        else {
            fprintf(stderr, "usage: %s [--size-mb N] [--dir DIR] [--keep]\n", argv[0]);
            return 2;
        }
    }
    if (dir.empty()) {
        const char* base = getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/bench-parse-XXXXXX";
        if (mkdtemp(&tmpl[0]) == nullptr) return 1;
        dir = tmpl;
    }
    std::string plain = dir + "/bench.wcnf", gz = dir + "/bench.wcnf.gz";

    struct stat sp, sg;
    uint64_t lits = 0;
    if (keep && stat(plain.c_str(), &sp) == 0 && stat(gz.c_str(), &sg) == 0) {
        printf("reusing the files in %s\n", dir.c_str());
    } else {
        printf("generating about %llu MB of WCNF in %s ...\n", (unsigned long long)sizeMb, dir.c_str());
        fflush(stdout);
        lits = generate(plain, gz, sizeMb << 20);
        stat(plain.c_str(), &sp);
        stat(gz.c_str(), &sg);
    }
    double mb = double(sp.st_size) / 1e6;
    printf("plain %.0f MB, gzip %.0f MB, %llu literals\n", mb, double(sg.st_size) / 1e6,
           (unsigned long long)lits);

    // Warm the page cache so that both reads and gzip see the same state.
    timeCommand("cat '" + plain + "' '" + gz + "' > /dev/null");

    ReadResult rp = readInChild(plain);
    ReadResult rg = readInChild(gz);
    double gunzip = timeCommand("gzip -dc '" + gz + "' > /dev/null");
    if (lits == 0) lits = rp.literals;
    if (rp.literals != lits || rg.literals != lits) fprintf(stderr, "literal count mismatch\n");

    printf("\n%-30s %10s %10s %12s %14s\n", "", "wall s", "cpu s", "MB/s (wall)", "peak B/literal");
    printf("%-30s %10.2f %10.2f %12.0f %14.1f\n", "parse plain", rp.wall, rp.cpu, mb / rp.wall,
           double(rp.maxRssKb) * 1024.0 / double(lits));
    printf("%-30s %10.2f %10.2f %12.0f %14.1f\n", "parse gzip", rg.wall, rg.cpu, mb / rg.wall,
           double(rg.maxRssKb) * 1024.0 / double(lits));
    printf("%-30s %10.2f %10s %12.0f\n", "gzip -dc > /dev/null", gunzip, "-", mb / gunzip);
    printf("\nplain: %.0f MB/s (goal >= 300)\n", mb / rp.wall);
    printf("gzip: %.2f x the time of gzip -dc (goal <= 1.5)\n", rg.wall / gunzip);
    printf("peak memory: %.1f bytes per literal\n", double(rp.maxRssKb) * 1024.0 / double(lits));

    if (!keep) {
        unlink(plain.c_str());
        unlink(gz.c_str());
        rmdir(dir.c_str());
    }
    return 0;
}
