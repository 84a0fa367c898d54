// Differential driver: the SAT solver against brute force.
//
//   diff_sat [scale]           the full run: 20,000 random sessions, 10,000
//                              stress sessions and 1,200 pigeonhole sessions
//                              (times scale, default 1)
//   diff_sat <tier> <seed>     reruns one session
//
// Sessions that once failed are listed in regressions.txt next to this file
// ("<tier> <seed>" per line); they run first, every time. A new failure is
// appended there, so it keeps being checked after the fix.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "SatDiff.h"

#ifndef SAT_REGRESSIONS_FILE
#define SAT_REGRESSIONS_FILE "regressions.txt"
#endif

namespace {

bool runRegressions() {
    std::ifstream in(SAT_REGRESSIONS_FILE);
    std::string name;
    unsigned long long seed;
    int n = 0;
    while (in >> name >> seed) {
        satdiff::Stats stats;
        std::string err = satdiff::runOne(seed, satdiff::tier(name), stats);
        if (!err.empty()) {
            fprintf(stderr, "FAILED regression %s %llu\n%s\n", name.c_str(), seed, err.c_str());
            return false;
        }
        n++;
    }
    printf("regressions: %d sessions\n", n);
    return true;
}

void record(const char* name, uint64_t seed) {
    std::ofstream out(SAT_REGRESSIONS_FILE, std::ios::app);
    out << name << " " << (unsigned long long)seed << "\n";
    fprintf(stderr, "recorded as \"%s %llu\" in %s\n", name, (unsigned long long)seed, SAT_REGRESSIONS_FILE);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3) {
        satdiff::Stats stats;
        std::string err = satdiff::runOne(strtoull(argv[2], nullptr, 10), satdiff::tier(argv[1]), stats);
        if (!err.empty()) {
            fprintf(stderr, "%s\n", err.c_str());
            return 1;
        }
        printf("ok: %ld calls, %ld conflicts\n", stats.calls, stats.conflicts);
        return 0;
    }
    long scale = argc > 1 ? atol(argv[1]) : 1;
    if (!runRegressions()) return 1;
    struct Tier {
        const char* name;
        uint64_t base;
        long count;
    } tiers[] = {
        {"plain", 1, 20000},
        {"stress", 8, 10000},
        {"pigeons", 15, 800},
        {"pigeons-stress", 22, 400},
    };
    for (const auto& t : tiers) {
        satdiff::Stats s;
        uint64_t failed = 0;
        if (!satdiff::runProblems(t.base, t.count * scale, satdiff::tier(t.name), s, &failed)) {
            record(t.name, failed);
            return 1;
        }
        printf("%s: %ld sessions, %ld calls (%ld true, %ld false, %ld undefined), %ld conflicts\n", t.name,
               t.count * scale, s.calls, s.sat, s.unsat, s.undef, s.conflicts);
    }
    return 0;
}
