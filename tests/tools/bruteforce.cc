// tavik_brute: the optimum of a small instance by trying every assignment.
//
// Prints the optimum cost (OPB: the objective value, 0 without an objective)
// or "UNSAT". With --answer it prints a complete answer in the solver's own
// format instead ("s OPTIMUM FOUND", "o", "v", exit 30; or
// "s UNSATISFIABLE", exit 20), which lets the test harness be exercised
// without the solver. --stats prints the counts of what was read. Refuses
// (exit 2) instances of more than 24 variables.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "instance.h"

using tt::i128;

namespace {

// Counts through every n-bit number, bit v being the value of the 0-based variable v, and keeps
// the cheapest assignment that violates nothing hard. Clause instances are first packed into bit
// masks, so that a clause is tested with two ANDs; OPB instances are unpacked into a model for
// tt::firstViolated() and tt::cost(). Both branches leave their result in found, best and bestA,
// which the printing at the end reads. The variable limit has to be checked before any mask is
// built, because masks hold 32 bits.
constexpr int kMaxVars = 24;

// A clause without literals has two zero masks, so sat() rejects it under every assignment: a hard
// one rules out all of them, a soft one always costs its weight.
struct MaskClause {
    std::uint32_t pos = 0, neg = 0;
    tt::u64 weight = 0;
    bool tautology = false;
};

MaskClause toMask(const tt::Clause& c) {
    MaskClause m;
    m.weight = c.weight;
    for (int l : c.lits) {
        // Literal -3 sets bit 1 << 2 = 4 in neg. A repeated literal sets the same bit again and
        // changes nothing.
        std::uint32_t bit = 1u << ((l < 0 ? -l : l) - 1);
        (l > 0 ? m.pos : m.neg) |= bit;
    }
    m.tautology = (m.pos & m.neg) != 0;
    return m;
}

// For "x1 or not x3", pos is 1 and neg is 4: a = 4 (only x3 true) gives 0 | 0, falsified; a = 0
// gives 0 | 4, satisfied.
inline bool sat(const MaskClause& c, std::uint32_t a) { return ((a & c.pos) | (~a & c.neg)) != 0; }

}  // namespace

int main(int argc, char** argv) {
    bool answer = false, stats = false;
    int format = -1;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--answer") {
            answer = true;
        } else if (a == "--stats") {
            stats = true;
        } else if (a == "--format" && i + 1 < argc) {
            std::string v = argv[++i];
            format = v == "opb" ? 1 : v == "wcnf" ? 0 : -2;
            if (format == -2) {
                std::fprintf(stderr, "tavik_brute: bad format %s\n", v.c_str());
                return 2;
            }
        } else if (path.empty() && (a == "-" || a[0] != '-')) {
            path = a;
        } else {
            std::fprintf(stderr, "usage: tavik_brute [--answer|--stats] [--format wcnf|opb] INPUT\n");
            return 2;
        }
    }
    if (path.empty()) {
        std::fprintf(stderr, "usage: tavik_brute [--answer|--stats] [--format wcnf|opb] INPUT\n");
        return 2;
    }

    tt::Instance inst;
    try {
        inst = tt::load(path, format);
    } catch (const tt::InputError& e) {
        std::fprintf(stderr, "tavik_brute: input: %s\n", e.what());
        return 2;
    }
    // Comes before the size limit, so counts are available for instances too large to enumerate.
    if (stats) {
        // What the instance holds as read here, without enumerating.
        if (inst.opb)
            std::printf("variables %d constraints %zu objective-terms %zu\n", inst.nvars,
                        inst.constraints.size(), inst.objective.size());
        else
            std::printf("variables %d hard %zu soft %zu\n", inst.nvars, inst.hard.size(), inst.soft.size());
        return 0;
    }
    if (inst.nvars > kMaxVars) {
        std::fprintf(stderr, "tavik_brute: %d variables, at most %d are enumerated\n", inst.nvars, kMaxVars);
        return 2;
    }

    const int n = inst.nvars;
    // With n = 0 this is 1, so the empty assignment is still tried once.
    const std::uint64_t total = std::uint64_t(1) << n;
    bool found = false;
    // Meaningless until found is set; an objective can be negative, so no starting value could
    // stand for "none yet".
    i128 best = 0;
    std::uint32_t bestA = 0;

    if (!inst.opb) {
        std::vector<MaskClause> hard, soft;
        for (const tt::Clause& c : inst.hard) {
            MaskClause m = toMask(c);
            if (!m.tautology) hard.push_back(m);
        }
        for (const tt::Clause& c : inst.soft) {
            MaskClause m = toMask(c);
            if (!m.tautology) soft.push_back(m);
        }
        for (std::uint64_t a64 = 0; a64 < total; ++a64) {
            std::uint32_t a = static_cast<std::uint32_t>(a64);
            bool ok = true;
            for (const MaskClause& c : hard)
                if (!sat(c, a)) {
                    ok = false;
                    break;
                }
            if (!ok) continue;
            i128 cost = 0;
            for (const MaskClause& c : soft)
                if (!sat(c, a)) cost += c.weight;
            // The strict comparison keeps the lowest-numbered assignment among equally cheap ones,
            // which makes the printed model deterministic.
            if (!found || cost < best) {
                found = true;
                best = cost;
                bestA = a;
            }
        }
    } else {
        tt::Model m(n, 0);
        for (std::uint64_t a64 = 0; a64 < total; ++a64) {
            for (int v = 0; v < n; ++v) m[v] = (a64 >> v) & 1;
            if (tt::firstViolated(inst, m) >= 0) continue;
            i128 cost = tt::cost(inst, m);
            if (!found || cost < best) {
                found = true;
                best = cost;
                bestA = static_cast<std::uint32_t>(a64);
            }
        }
    }

    if (!answer) {
        std::printf("%s\n", found ? tt::toString(best).c_str() : "UNSAT");
        return 0;
    }
    if (!found) {
        std::printf("s UNSATISFIABLE\n");
        return 20;
    }
    std::printf("s OPTIMUM FOUND\no %s\nv ", tt::toString(best).c_str());
    for (int v = 0; v < n; ++v) {
        // Lowest bit first: bestA = 5 with n = 3 prints "101" in the WCNF form.
        bool val = (bestA >> v) & 1;
        if (inst.opb)
            std::printf("%s%s ", val ? "" : "-", inst.names[v].c_str());
        else
            std::putchar(val ? '1' : '0');
    }
    std::printf("\n");
    return 30;
}
