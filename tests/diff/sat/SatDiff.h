// Differential check of the SAT solver against brute force.
//
// Each problem is a short incremental session on at most 16 variables:
// clauses (and sometimes variables) are added between solve_ calls, every
// call gets random assumptions (repeats and complementary pairs included) and
// often a conflict or propagation budget, and the solver is built under random
// option settings that switch on chronological backtracking, Luby restarts,
// the one-time adaptation, the permanent-clause strategy and, in the stress
// variant, reductions and garbage collections after every few conflicts.
//
// The oracle keeps, for the clauses added so far, the set of satisfying
// assignments as a bitset over all 2^n assignments, so every answer is
// checked exactly:
//   - true: the model has one defined value per variable and satisfies every
//     clause and every assumption;
//   - false with a conflict: each conflict literal negates an assumption, and
//     the clauses together with the negated conflict are unsatisfiable;
//   - false with an empty conflict: the clauses alone are unsatisfiable, and
//     every later call answers false;
//   - undefined: only when a budget was set.
#ifndef TAVIK_TESTS_SATDIFF_H
#define TAVIK_TESTS_SATDIFF_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Solver.h"
#include "SolverOptions.h"

namespace satdiff {

using Corvalt::Lit;
using Corvalt::lbool;

// Small deterministic generator (splitmix64), so runs are identical
// everywhere.
class Rng {
    uint64_t s;

  public:
    explicit Rng(uint64_t seed) : s(seed) {}
    uint64_t next() {
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int n) { return int(next() % uint64_t(n)); }
    int range(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }
    double unit() { return double(next() >> 11) / 9007199254740992.0; }
};

// Exact satisfiability of the clauses added so far under a set of literals.
// Up to 16 variables it keeps the set of satisfying assignments as a bitset
// over all 2^n assignments; above that it runs a plain DPLL search (unit
// propagation by scanning, branching on the first free variable of a
// shortest open clause), which shares nothing with the solver under test.
class Oracle {
    int n;
    int words = 0;
    bool bitsets;
    std::vector<uint64_t> sat;
    std::vector<std::vector<uint64_t>> litSets;  // per literal code: assignments making it true
    std::vector<std::vector<Lit>> clauses;
    mutable std::vector<int8_t> val;  // per variable: 1 true, -1 false, 0 free
    mutable std::vector<int> stack;

    int litVal(Lit p) const {
        int v = val[Corvalt::var(p)];
        return Corvalt::sign(p) ? -v : v;
    }
    void assign(Lit p) const {
        val[Corvalt::var(p)] = Corvalt::sign(p) ? -1 : 1;
        stack.push_back(Corvalt::var(p));
    }
    void undoTo(size_t mark) const {
        while (stack.size() > mark) {
            val[stack.back()] = 0;
            stack.pop_back();
        }
    }
    // Propagates to a fixpoint; false on a falsified clause. Sets branch to
    // a free literal of a shortest open clause, or lit_Undef when all hold.
    bool propagate(Lit& branch) const {
        for (;;) {
            bool changed = false;
            int best = 1 << 30;
            branch = Corvalt::lit_Undef;
            for (const auto& c : clauses) {
                int freeCount = 0;
                Lit freeLit = Corvalt::lit_Undef;
                bool holds = false;
                for (Lit p : c) {
                    int v = litVal(p);
                    if (v > 0) {
                        holds = true;
                        break;
                    }
                    if (v == 0) {
                        freeCount++;
                        freeLit = p;
                    }
                }
                if (holds) continue;
                if (freeCount == 0) return false;
                if (freeCount == 1) {
                    assign(freeLit);
                    changed = true;
                } else if (freeCount < best) {
                    best = freeCount;
                    branch = freeLit;
                }
            }
            if (!changed) return true;
        }
    }
    bool dpll() const {
        size_t mark = stack.size();
        Lit branch;
        if (!propagate(branch)) {
            undoTo(mark);
            return false;
        }
        if (branch == Corvalt::lit_Undef) return true;
        for (int s = 0; s < 2; s++) {
            size_t m2 = stack.size();
            assign(s ? ~branch : branch);
            if (dpll()) return true;
            undoTo(m2);
        }
        undoTo(mark);
        return false;
    }

  public:
    explicit Oracle(int nvars) : n(nvars), bitsets(nvars <= 16) {
        val.assign(n, 0);
        if (!bitsets) return;
        const int64_t assignments = int64_t(1) << n;
        words = int((assignments + 63) / 64);
        sat.assign(words, ~0ull);
        if (assignments < 64) sat[0] = (1ull << assignments) - 1;
        litSets.assign(2 * n, std::vector<uint64_t>(words, 0));
        for (int64_t a = 0; a < assignments; a++)
            for (int v = 0; v < n; v++) {
                int code = 2 * v + (((a >> v) & 1) ? 0 : 1);
                litSets[code][a >> 6] |= 1ull << (a & 63);
            }
    }
    void addClause(const std::vector<Lit>& c) {
        if (!bitsets) {
            clauses.push_back(c);
            return;
        }
        std::vector<uint64_t> cl(words, 0);
        for (Lit p : c)
            for (int w = 0; w < words; w++) cl[w] |= litSets[Corvalt::toInt(p)][w];
        for (int w = 0; w < words; w++) sat[w] &= cl[w];
    }
    // Whether the clauses have a model in which all of lits are true.
    bool satisfiable(const std::vector<Lit>& lits) const {
        if (!bitsets) {
            undoTo(0);
            bool ok = true;
            for (Lit p : lits) {
                int v = litVal(p);
                if (v < 0) ok = false;
                if (v == 0) assign(p);
            }
            ok = ok && dpll();
            undoTo(0);
            return ok;
        }
        for (int w = 0; w < words; w++) {
            uint64_t x = sat[w];
            for (Lit p : lits) x &= litSets[Corvalt::toInt(p)][w];
            if (x) return true;
        }
        return false;
    }
};

struct Settings {
    bool stress = false;
    int minVars = 1;
    int maxVars = 14;
    int largePercent = 25;  // share of problems on 17..36 variables (DPLL oracle)
    bool pigeons = false;   // pigeonhole sessions instead of random formulas
};

// Builds the solver options of one problem. The options are process-wide;
// the caller restores the defaults afterwards (OptionDefaults).
inline std::string randomizeOptions(Rng& r, const Settings& st) {
    using namespace Corvalt;
    char buf[512];
    opt_K = 0.5 + 0.45 * r.unit();
    opt_R = 1.05 + 1.5 * r.unit();
    opt_szLBDQueue = r.range(10, 20);
    opt_szTrailQueue = r.range(10, 60);
    opt_chanseok = r.chance(30);
    opt_co = r.range(2, 5);
    opt_gr = !opt_chanseok || r.chance(50);
    if (st.stress) {
        opt_firstReduceDB = r.range(0, 4);
        opt_incReduceDB = r.range(0, 3);
        opt_specialIncReduceDB = r.range(0, 3);
        opt_gc_frac = 0.0005 + 0.02 * r.unit();
        opt_minLBDFrozenClause = r.range(0, 30);
    } else {
        opt_firstReduceDB = r.chance(50) ? 2000 : r.range(5, 100);
        opt_incReduceDB = r.range(0, 300);
        opt_specialIncReduceDB = r.range(0, 1000);
        opt_gc_frac = r.chance(50) ? 0.2 : 0.01 + r.unit();
        opt_minLBDFrozenClause = 30;
    }
    opt_var_decay = 0.5 + 0.45 * r.unit();
    opt_max_var_decay = 0.6 + 0.39 * r.unit();
    opt_cla_decay = 0.9 + 0.099 * r.unit();
    opt_rnd_freq = r.chance(30) ? 0.5 * r.unit() : 0.0;
    opt_rnd_seed = 1.0 + double(r.below(1000000000));
    opt_ccmin_mode = r.range(0, 2);
    opt_phase_saving = r.range(0, 2);
    opt_rnd_init = r.chance(30);
    opt_luby = r.chance(35);
    opt_rinc = 1.1 + 2.0 * r.unit();
    opt_luby_factor = r.range(1, 8);
    opt_phase_restart = r.range(0, 3);
    opt_fix_phas_rest = r.chance(20);
    opt_adapt_confs = r.chance(50) ? r.range(1, 80) : (r.chance(50) ? 0 : 100000);
    opt_forceunsat = r.chance(70);
    if (r.chance(50)) {
        opt_chrono = r.range(0, 3);
        opt_confl_to_chrono = r.chance(50) ? -1 : r.range(0, 30);
    } else {
        opt_chrono = -1;
        opt_confl_to_chrono = 4000;
    }
    snprintf(buf, sizeof buf,
             "K=%g R=%g lbdq=%d trailq=%d chanseok=%d co=%d gr=%d firstReduce=%d inc=%d special=%d gc=%g frozen=%d "
             "vd=%g mvd=%g cd=%g rndfreq=%g seed=%g ccmin=%d phase=%d rndinit=%d luby=%d rinc=%g lubyf=%d "
             "adapt=%d forceunsat=%d chrono=%d confl2chrono=%d",
             double(opt_K), double(opt_R), int(opt_szLBDQueue), int(opt_szTrailQueue), int(bool(opt_chanseok)),
             int(opt_co), int(bool(opt_gr)), int(opt_firstReduceDB), int(opt_incReduceDB),
             int(opt_specialIncReduceDB), double(opt_gc_frac), int(opt_minLBDFrozenClause), double(opt_var_decay),
             double(opt_max_var_decay), double(opt_cla_decay), double(opt_rnd_freq), double(opt_rnd_seed),
             int(opt_ccmin_mode), int(opt_phase_saving), int(bool(opt_rnd_init)), int(bool(opt_luby)),
             double(opt_rinc), int(opt_luby_factor), int(opt_adapt_confs), int(bool(opt_forceunsat)),
             int(opt_chrono), int(opt_confl_to_chrono));
    return buf;
}

// Snapshot of the option values, restored on destruction.
class OptionDefaults {
    double K, R, gc, vd, mvd, cd, rf, rs, rinc;
    int lq, tq, fr, inc, sp, fz, co, cc, ps, lf, pr, ad, ch, c2c;
    bool cs, gr, ri, lu, fp, fu;

  public:
    OptionDefaults() {
        using namespace Corvalt;
        K = opt_K, R = opt_R, gc = opt_gc_frac, vd = opt_var_decay, mvd = opt_max_var_decay, cd = opt_cla_decay;
        rf = opt_rnd_freq, rs = opt_rnd_seed, rinc = opt_rinc;
        lq = opt_szLBDQueue, tq = opt_szTrailQueue, fr = opt_firstReduceDB, inc = opt_incReduceDB;
        sp = opt_specialIncReduceDB, fz = opt_minLBDFrozenClause, co = opt_co, cc = opt_ccmin_mode;
        ps = opt_phase_saving, lf = opt_luby_factor, pr = opt_phase_restart, ad = opt_adapt_confs;
        ch = opt_chrono, c2c = opt_confl_to_chrono;
        cs = opt_chanseok, gr = opt_gr, ri = opt_rnd_init, lu = opt_luby, fp = opt_fix_phas_rest;
        fu = opt_forceunsat;
    }
    ~OptionDefaults() {
        using namespace Corvalt;
        opt_K = K, opt_R = R, opt_gc_frac = gc, opt_var_decay = vd, opt_max_var_decay = mvd, opt_cla_decay = cd;
        opt_rnd_freq = rf, opt_rnd_seed = rs, opt_rinc = rinc;
        opt_szLBDQueue = lq, opt_szTrailQueue = tq, opt_firstReduceDB = fr, opt_incReduceDB = inc;
        opt_specialIncReduceDB = sp, opt_minLBDFrozenClause = fz, opt_co = co, opt_ccmin_mode = cc;
        opt_phase_saving = ps, opt_luby_factor = lf, opt_phase_restart = pr, opt_adapt_confs = ad;
        opt_chrono = ch, opt_confl_to_chrono = c2c;
        opt_chanseok = cs, opt_gr = gr, opt_rnd_init = ri, opt_luby = lu, opt_fix_phas_rest = fp;
        opt_forceunsat = fu;
    }
};

inline std::string litText(Lit p) {
    return (Corvalt::sign(p) ? "-" : "") + std::to_string(Corvalt::var(p) + 1);
}
inline std::string litsText(const std::vector<Lit>& ls) {
    std::string s;
    for (Lit p : ls) s += litText(p) + " ";
    return s;
}

struct Stats {
    long calls = 0, sat = 0, unsat = 0, undef = 0, conflicts = 0;
};

// Runs one problem. Returns an empty string on success, else a description
// of the first wrong answer with the log of the session that led to it.
inline std::string runProblem(uint64_t seed, const Settings& st, Stats& stats) {
    using namespace Corvalt;
    Rng r(seed);
    OptionDefaults restore;
    std::string log = "options: " + randomizeOptions(r, st) + "\n";
    const int nmax = r.chance(st.largePercent) ? r.range(17, 36) : r.range(st.minVars, st.maxVars);
    Oracle oracle(nmax);
    Solver S;
    int n = r.chance(50) ? nmax : r.range(1, nmax);
    for (int v = 0; v < n; v++) S.newVar();
    std::vector<std::vector<Lit>> clauses;
    bool inconsistent = false;  // the solver has reported the clauses unsatisfiable
    const int rounds = r.range(1, st.stress ? 12 : 8);
    // Clause count near the satisfiability threshold of the chosen width
    // mix, spread over the rounds, so that answers of both kinds and real
    // search occur.
    const int wide = r.range(0, 60);  // percentage of 4- and 5-literal clauses
    const bool xors = r.chance(50);
    const double ratio = xors ? 3.4 + 1.0 * r.unit() : 2.5 + 3.0 * r.unit() + wide / 20.0;

    for (int round = 0; round < rounds; round++) {
        // Grow the problem.
        if (n < nmax && r.chance(30)) {
            int add = r.range(1, nmax - n);
            for (int k = 0; k < add; k++) S.newVar();
            n += add;
            log += "vars " + std::to_string(n) + "\n";
        }
        int target = int(ratio * n * (round + 1) / rounds);
        int nclauses = target - int(clauses.size());
        if (nclauses < 0 || r.chance(10)) nclauses = r.range(0, 2);
        std::vector<std::vector<Lit>> batch;
        while (int(batch.size()) < nclauses) {
            std::vector<Lit> c;
            if (xors && n >= 3) {
                // Parity of three variables as its four clauses: parity
                // systems need real search even on a few variables.
                int a = r.below(n), b = r.below(n), d = r.below(n);
                bool odd = r.chance(50);
                for (int m = 0; m < 8; m++) {
                    bool sa = m & 1, sb = m & 2, sd = m & 4;
                    if (((sa + sb + sd) % 2 == 1) == odd) continue;
                    batch.push_back({mkLit(a, sa), mkLit(b, sb), mkLit(d, sd)});
                }
                continue;
            }
            int width = r.chance(wide) ? r.range(4, 5) : (r.chance(15) ? 2 : 3);
            if (r.chance(2)) width = 1;
            if (r.chance(1)) width = r.range(6, 9);
            if (r.below(1000) == 0) width = 0;
            for (int m = 0; m < width; m++) c.push_back(mkLit(r.below(n), r.chance(50)));
            batch.push_back(c);
        }
        for (const auto& c : batch) {
            clauses.push_back(c);
            oracle.addClause(c);
            log += "clause " + litsText(c) + "\n";
            S.scratchClause.clear();
            for (Lit p : c) S.scratchClause.push(p);
            bool ok = S.addClause_(S.scratchClause);
            if (!ok) {
                if (oracle.satisfiable({})) return log + "addClause_ returned false on satisfiable clauses";
                inconsistent = true;
            } else if (inconsistent) {
                return log + "addClause_ returned true after the solver became inconsistent";
            }
        }

        // Parameters the MaxSAT layer changes between calls.
        if (r.chance(20)) S.chronoLevelThreshold = r.range(-1, 3);
        if (r.chance(20)) S.chronoConflictThreshold = r.range(-1, 20);
        if (r.chance(10)) S.randomVarFreq = r.chance(50) ? 0.0 : 0.3 * r.unit();
        if (r.chance(10)) S.protectedLbdBound = r.range(0, 30);

        const int calls = r.range(1, 3);
        for (int call = 0; call < calls; call++) {
            std::vector<Lit> assumps;
            int na = r.below(std::min(n, 6) + 1);
            for (int k = 0; k < na; k++) {
                Lit p = mkLit(r.below(n), r.chance(50));
                if (!assumps.empty() && r.chance(8)) p = assumps[r.below(int(assumps.size()))];  // repeat
                if (!assumps.empty() && r.chance(4)) p = ~assumps[r.below(int(assumps.size()))];  // clash
                assumps.push_back(p);
            }
            S.assumptions.clear();
            for (Lit p : assumps) S.assumptions.push(p);
            bool budget = false;
            S.conflictBudget = S.higherLevelConflictBudget = S.propagationBudget = -1;
            if (r.chance(30)) {
                S.conflictBudget = int64_t(S.conflicts) + r.below(20);
                budget = true;
            }
            if (r.chance(10)) {
                S.higherLevelConflictBudget = int64_t(S.conflicts) + r.below(10);
                budget = true;
            }
            if (r.chance(10)) {
                S.propagationBudget = int64_t(S.propagations) + r.below(200);
                budget = true;
            }
            log += "solve [" + litsText(assumps) + "]" + (budget ? " with budget" : "") + "\n";
            uint64_t before = S.conflicts;
            lbool res = S.solve_(true, false);
            S.conflictBudget = S.higherLevelConflictBudget = S.propagationBudget = -1;
            stats.calls++;
            stats.conflicts += long(S.conflicts - before);

            if (res == l_True) {
                stats.sat++;
                if (inconsistent) return log + "answer true after the clauses were reported unsatisfiable";
                if (S.model.size() != S.nVars()) return log + "model size differs from the variable count";
                for (int v = 0; v < n; v++)
                    if (S.model[v] == l_Undef) return log + "model leaves variable " + std::to_string(v + 1) + " undefined";
                for (const auto& c : clauses) {
                    bool ok = false;
                    for (Lit p : c) ok = ok || (S.model[var(p)] ^ sign(p)) == l_True;
                    if (!ok) return log + "model falsifies clause " + litsText(c);
                }
                for (Lit p : assumps)
                    if ((S.model[var(p)] ^ sign(p)) != l_True) return log + "model falsifies assumption " + litText(p);
            } else if (res == l_False) {
                stats.unsat++;
                std::vector<Lit> negated;
                for (int k = 0; k < S.conflict.size(); k++) {
                    Lit q = S.conflict[k];
                    bool found = false;
                    for (Lit a : assumps) found = found || a == ~q;
                    if (!found) return log + "conflict literal " + litText(q) + " negates no assumption";
                    negated.push_back(~q);
                }
                if (!S.conflict.size()) {
                    if (oracle.satisfiable({})) return log + "empty conflict on satisfiable clauses";
                    inconsistent = true;
                } else if (inconsistent) {
                    return log + "non-empty conflict after the clauses were reported unsatisfiable";
                } else if (oracle.satisfiable(negated)) {
                    std::vector<Lit> conf;
                    for (int k = 0; k < S.conflict.size(); k++) conf.push_back(S.conflict[k]);
                    return log + "conflict [" + litsText(conf) + "] is satisfiable with the clauses";
                }
            } else {
                stats.undef++;
                if (!budget) return log + "undefined answer without a budget";
                if (inconsistent) return log + "undefined answer after the clauses were reported unsatisfiable";
            }
            if (S.model.size() != 0 && res != l_True) return log + "model left filled after a non-true answer";
            if (S.conflict.size() != 0 && res != l_False) return log + "conflict left filled after a non-false answer";
        }
    }
    return "";
}

// Pigeonhole sessions: P pigeons, H holes, variable p*H+h says pigeon p sits
// in hole h; every pigeon sits somewhere and no hole takes two pigeons. With
// P > H the formula is unsatisfiable and hard for resolution, so these
// sessions run thousands of conflicts through reductions, garbage
// collections, restarts and the adaptation. Satisfiability under fixed
// edges is a bipartite matching question, which gives an exact oracle:
// forced edges must not share a hole, and the other pigeons must be matched
// into the remaining holes over edges that are not forbidden.
class PigeonOracle {
    int P, H;
    std::vector<int8_t> edge;  // per variable: 1 forced, -1 forbidden, 0 free
    bool clash = false;        // two unit clauses contradict each other

    bool augment(int p, std::vector<int>& holeOwner, std::vector<char>& seen, const std::vector<char>& usable) const {
        for (int h = 0; h < H; h++) {
            if (!usable[p * H + h] || seen[h]) continue;
            seen[h] = 1;
            if (holeOwner[h] < 0 || augment(holeOwner[h], holeOwner, seen, usable)) {
                holeOwner[h] = p;
                return true;
            }
        }
        return false;
    }

  public:
    PigeonOracle(int pigeons, int holes) : P(pigeons), H(holes), edge(size_t(pigeons) * holes, 0) {}
    int var(int p, int h) const { return p * H + h; }
    // Unit clauses only: they fix edges for good.
    void fix(Lit p) {
        int8_t want = Corvalt::sign(p) ? -1 : 1;
        if (edge[Corvalt::var(p)] == -want) clash = true;
        edge[Corvalt::var(p)] = want;
    }
    bool satisfiable(const std::vector<Lit>& lits) const {
        if (clash) return false;
        std::vector<int8_t> e = edge;
        for (Lit p : lits) {
            int8_t want = Corvalt::sign(p) ? -1 : 1;
            if (e[Corvalt::var(p)] == -want) return false;
            e[Corvalt::var(p)] = want;
        }
        std::vector<int> holeOwner(H, -1);
        std::vector<char> placed(P, 0);
        for (int p = 0; p < P; p++)
            for (int h = 0; h < H; h++)
                if (e[var(p, h)] == 1) {
                    if (holeOwner[h] >= 0 && holeOwner[h] != p) return false;
                    holeOwner[h] = p;
                    placed[p] = 1;
                }
        std::vector<char> usable(e.size(), 0);
        for (int p = 0; p < P; p++)
            for (int h = 0; h < H; h++) usable[var(p, h)] = e[var(p, h)] == 0 && holeOwner[h] < 0;
        std::vector<int> owner(H, -1);
        for (int p = 0; p < P; p++) {
            if (placed[p]) continue;
            std::vector<char> seen(H, 0);
            if (!augment(p, owner, seen, usable)) return false;
        }
        return true;
    }
};

inline std::string runPigeonProblem(uint64_t seed, const Settings& st, Stats& stats) {
    using namespace Corvalt;
    Rng r(seed);
    OptionDefaults restore;
    std::string log = "options: " + randomizeOptions(r, st) + "\n";
    const int H = r.range(3, 6);
    const int P = H + (r.chance(70) ? 1 : 0);
    PigeonOracle oracle(P, H);
    Solver S;
    for (int v = 0; v < P * H; v++) S.newVar();
    std::vector<std::vector<Lit>> clauses;
    auto add = [&](const std::vector<Lit>& c) {
        clauses.push_back(c);
        S.scratchClause.clear();
        for (Lit p : c) S.scratchClause.push(p);
        return S.addClause_(S.scratchClause);
    };
    for (int p = 0; p < P; p++) {
        std::vector<Lit> c;
        for (int h = 0; h < H; h++) c.push_back(mkLit(oracle.var(p, h)));
        add(c);
    }
    for (int h = 0; h < H; h++)
        for (int p = 0; p < P; p++)
            for (int q = p + 1; q < P; q++) add({~mkLit(oracle.var(p, h)), ~mkLit(oracle.var(q, h))});
    log += "pigeons " + std::to_string(P) + " holes " + std::to_string(H) + "\n";
    bool inconsistent = false;

    const int calls = r.range(2, 8);
    for (int call = 0; call < calls; call++) {
        if (r.chance(30)) {
            Lit u = mkLit(r.below(P * H), r.chance(70));
            log += "unit " + litText(u) + "\n";
            oracle.fix(u);
            if (!add({u})) {
                if (oracle.satisfiable({})) return log + "addClause_ returned false on satisfiable clauses";
                inconsistent = true;
            }
        }
        std::vector<Lit> assumps;
        int na = r.below(4);
        for (int k = 0; k < na; k++) assumps.push_back(mkLit(r.below(P * H), r.chance(60)));
        S.assumptions.clear();
        for (Lit p : assumps) S.assumptions.push(p);
        bool budget = r.chance(30);
        S.conflictBudget = budget ? int64_t(S.conflicts) + r.below(300) : -1;
        if (r.chance(20)) S.chronoLevelThreshold = r.range(-1, 2);
        log += "solve [" + litsText(assumps) + "]" + (budget ? " with budget" : "") + "\n";
        uint64_t before = S.conflicts;
        lbool res = S.solve_(true, false);
        S.conflictBudget = -1;
        stats.calls++;
        stats.conflicts += long(S.conflicts - before);
        if (res == l_True) {
            stats.sat++;
            if (inconsistent || !oracle.satisfiable(assumps)) return log + "answer true on an unsatisfiable case";
            for (const auto& c : clauses) {
                bool ok = false;
                for (Lit p : c) ok = ok || (S.model[var(p)] ^ sign(p)) == l_True;
                if (!ok) return log + "model falsifies clause " + litsText(c);
            }
            for (Lit p : assumps)
                if ((S.model[var(p)] ^ sign(p)) != l_True) return log + "model falsifies assumption " + litText(p);
        } else if (res == l_False) {
            stats.unsat++;
            std::vector<Lit> negated;
            for (int k = 0; k < S.conflict.size(); k++) {
                bool found = false;
                for (Lit a : assumps) found = found || a == ~S.conflict[k];
                if (!found) return log + "conflict literal " + litText(S.conflict[k]) + " negates no assumption";
                negated.push_back(~S.conflict[k]);
            }
            if (S.conflict.size() == 0) {
                if (oracle.satisfiable({})) return log + "empty conflict on satisfiable clauses";
                inconsistent = true;
            } else if (oracle.satisfiable(negated)) {
                return log + "conflict is satisfiable with the clauses";
            }
        } else {
            stats.undef++;
            if (!budget) return log + "undefined answer without a budget";
        }
    }
    return "";
}

inline std::string runOne(uint64_t seed, const Settings& st, Stats& stats) {
    return st.pigeons ? runPigeonProblem(seed, st, stats) : runProblem(seed, st, stats);
}

// Runs count problems with seeds derived from base; stops at the first
// failure, reports it on stderr and hands its seed back in failedSeed.
inline bool runProblems(uint64_t base, long count, const Settings& st, Stats& stats,
                        uint64_t* failedSeed = nullptr) {
    for (long i = 0; i < count; i++) {
        uint64_t seed = base * 1000003ull + uint64_t(i);
        std::string err = runOne(seed, st, stats);
        if (!err.empty()) {
            fprintf(stderr, "FAILED problem seed %llu\n%s\n", (unsigned long long)seed, err.c_str());
            if (failedSeed) *failedSeed = seed;
            return false;
        }
    }
    return true;
}

// The three kinds of sessions the drivers run.
inline Settings tier(const std::string& name) {
    Settings st;
    if (name == "stress" || name == "pigeons-stress") {
        st.stress = true;
        st.minVars = 8;
        st.maxVars = 16;
    }
    st.pigeons = name == "pigeons" || name == "pigeons-stress";
    return st;
}

}  // namespace satdiff

#endif
