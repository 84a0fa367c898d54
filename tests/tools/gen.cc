// tavik_gen: a random small instance, the same for the same seed everywhere.
//
//   tavik_gen --seed S --kind wcnf-old|wcnf-new|wcnf-unweighted|opb --vars N
//             [--clauses M] [--unsat-percent P]
//
// M is the number of clauses (WCNF) or constraints (OPB) before the extra
// ones; by default it is drawn from the seed.
//
// The hard part is planted (satisfied by a hidden assignment) except in about
// P percent of the seeds (default 15), which get a contradiction on top.
// Weighted kinds mix small weights with ones above 2^31; soft weights stay
// far below 2^63 in total. OPB instances use "min:" objectives with negative
// coefficients, ">=", "<=" and "=" constraints and the layout quirks of real
// files (double blanks, ';' glued to a number or a name, blank and comment
// lines, no final newline). The generator uses its own random numbers so that
// the output does not depend on the standard library.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Rng {
    std::uint64_t s;
    explicit Rng(std::uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
    std::uint64_t next() {
        std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, n) (n > 0); the bias is irrelevant here.
    std::uint64_t below(std::uint64_t n) { return next() % n; }
    std::int64_t range(std::int64_t lo, std::int64_t hi) {
        return lo + static_cast<std::int64_t>(below(static_cast<std::uint64_t>(hi - lo + 1)));
    }
    bool chance(int percent) { return below(100) < static_cast<std::uint64_t>(percent); }
};

[[noreturn]] void usage(const char* why) {
    std::fprintf(
        stderr,
        "tavik_gen: %s\nusage: tavik_gen --seed S --kind wcnf-old|wcnf-new|wcnf-unweighted|opb --vars N\n"
        "                 [--clauses M] [--unsat-percent P]\n",
        why);
    std::exit(2);
}

using Lits = std::vector<int>;

struct WClause {
    bool hard;
    std::uint64_t weight;
    Lits lits;
};

Lits randomClause(Rng& r, int n, int len) {
    Lits c;
    for (int i = 0; i < len; ++i) {
        int v = static_cast<int>(r.range(1, n));
        c.push_back(r.chance(50) ? v : -v);
    }
    return c;
}

bool satisfiedBy(const Lits& c, const std::vector<int>& a) {
    for (int l : c)
        if ((l > 0) == (a[(l < 0 ? -l : l) - 1] != 0)) return true;
    return false;
}

std::uint64_t randomWeight(Rng& r, bool big) {
    int k = static_cast<int>(r.below(big ? 10 : 8));
    if (k < 4) return static_cast<std::uint64_t>(r.range(1, 9));
    if (k < 7) return static_cast<std::uint64_t>(r.range(10, 1000));
    if (k < 8) return static_cast<std::uint64_t>(r.range(1000, 100000));
    return static_cast<std::uint64_t>(r.range(2147483648LL, 1LL << 40));  // above 2^31
}

void genWcnf(Rng& r, const std::string& kind, int n, int m, bool unsat) {
    const bool weighted = kind != "wcnf-unweighted";
    // Layouts: header-less with "h" hard clauses (wcnf-new), the old header
    // with or without a top weight (wcnf-old), and for unweighted instances
    // all of these plus "p cnf", where every clause is soft.
    int layout = 0;  // 0 new, 1 old with top, 2 old without top, 3 p cnf
    if (kind == "wcnf-old") layout = r.chance(80) ? 1 : 2;
    if (kind == "wcnf-unweighted") {
        int k = static_cast<int>(r.below(10));
        layout = k < 6 ? 0 : k < 8 ? 1 : 3;
    }

    std::vector<int> planted(n);
    for (int& v : planted) v = static_cast<int>(r.below(2));

    std::vector<WClause> cls;
    const bool big = r.chance(60);  // weights above 2^31 in this instance
    int nHard = layout == 3 ? 0 : static_cast<int>(r.below(static_cast<std::uint64_t>(m) / 2 + 1));
    if (r.chance(10)) nHard = 0;
    for (int i = 0; i < m; ++i) {
        WClause c;
        c.hard = i < nHard;
        // Short soft clauses conflict more often, so that optima are not all 0.
        int len = c.hard ? static_cast<int>(r.range(1, 3)) : r.chance(50) ? 1 : r.chance(70) ? 2 : 3;
        if (!c.hard && r.chance(3)) len = 0;  // an empty soft clause: always falsified
        c.lits = randomClause(r, n, len);
        if (c.hard && !satisfiedBy(c.lits, planted)) {
            int j = static_cast<int>(r.below(c.lits.size()));
            c.lits[j] = -c.lits[j];
        }
        c.weight = c.hard ? 0 : weighted ? randomWeight(r, big) : 1;
        cls.push_back(c);
    }
    if (unsat && layout != 3) {
        // All four sign patterns over two variables (one, when n is 1).
        int a = static_cast<int>(r.range(1, n)), b = static_cast<int>(r.range(1, n));
        for (int sa : {1, -1})
            for (int sb : {1, -1}) cls.push_back({true, 0, {sa * a, sb * b}});
    }
    // Shuffle so that hard and soft clauses interleave.
    for (size_t i = cls.size(); i > 1; --i) std::swap(cls[i - 1], cls[r.below(i)]);

    // A weight-0 soft clause now and then: it is ignored, with a warning.
    if (weighted && layout != 3 && r.chance(10)) cls.push_back({false, 0, randomClause(r, n, 2)});

    std::uint64_t sum = 0;
    for (const WClause& c : cls)
        if (!c.hard) sum += c.weight;
    std::uint64_t top = sum + 1;
    if (weighted && r.chance(30)) top = sum + 1 + (static_cast<std::uint64_t>(r.below(1000)) << 32);

    std::printf("c random instance, kind %s\n", kind.c_str());
    if (r.chance(30)) std::printf("c generated for differential tests\n");
    if (layout == 1) std::printf("p wcnf %d %zu %llu\n", n, cls.size(), static_cast<unsigned long long>(top));
    if (layout == 2) std::printf("p wcnf %d %zu\n", n, cls.size());
    if (layout == 3) std::printf("p cnf %d %zu\n", n, cls.size());
    for (const WClause& c : cls) {
        if (layout != 3) {
            if (!c.hard)
                std::printf("%llu ", static_cast<unsigned long long>(c.weight));
            else if (layout == 0 || (layout == 1 && r.chance(10)))  // "h" is hard under any header
                std::printf("h ");
            else if (layout == 1)
                std::printf("%llu ", static_cast<unsigned long long>(top));
            else
                std::printf("18446744073709551615 ");
        }
        for (int l : c.lits) std::printf("%d ", l);
        std::printf("0\n");
    }
}

// OPB ------------------------------------------------------------------------

struct Gen {
    Rng& r;
    std::vector<std::string> names;
    std::string blank() { return r.chance(8) ? "  " : r.chance(3) ? "\t" : " "; }
    // Appends a term; now and then its sign is glued to the previous name
    // ("x14-1 x8"), as in real files.
    std::string join(const std::string& line, const std::string& t, bool first) {
        if (first) return line + t;
        bool signed_ = t[0] == '+' || t[0] == '-';
        return line + (signed_ && r.chance(4) ? "" : blank()) + t;
    }
    std::string term(std::int64_t c, int v) {
        std::string s = c < 0 ? "-" + std::to_string(-c) : (r.chance(85) ? "+" : "") + std::to_string(c);
        s += r.chance(5) ? "*" : " ";
        return s + names[v];
    }
};

void genOpb(Rng& r, int n, int m, bool unsat) {
    Gen g{r, {}};
    for (int i = 0; i < n; ++i) {
        std::string name = "x" + std::to_string(i + 1);
        if (r.chance(4))
            name = "~y" + std::to_string(i + 1);  // a plain name that starts with '~'
        else if (r.chance(4))
            name = "v_" + std::to_string(i + 1) + "'";
        g.names.push_back(name);
    }
    std::vector<int> planted(n);
    for (int& v : planted) v = static_cast<int>(r.below(2));

    // Variables are numbered by first appearance: mention them in a random
    // order so that the numbering is not the names' order.
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i) order[i] = i;
    for (int i = n; i > 1; --i) std::swap(order[i - 1], order[r.below(i)]);

    // Objective.
    bool objective = r.chance(85);
    std::string obj;
    if (objective) {
        obj = r.chance(10) ? "min:\n" : "min:" + g.blank();
        int k = static_cast<int>(r.range(1, n));
        for (int i = 0; i < k; ++i) {
            std::int64_t c = r.range(-9, 9);
            if (r.chance(6))
                c = r.chance(50) ? r.range(2147483648LL, 1LL << 36) : -r.range(2147483648LL, 1LL << 36);
            if (r.chance(5)) c = 0;  // a term that counts for nothing
            obj = g.join(obj, g.term(c, order[i]), i == 0);
        }
        obj += r.chance(10) ? ";" : " ;";
    }

    std::vector<std::string> cons;
    auto lhsOf = [&](const std::vector<std::pair<std::int64_t, int>>& ts) {
        std::int64_t s = 0;
        for (auto& t : ts) s += planted[t.second] ? t.first : 0;
        return s;
    };
    auto emit = [&](const std::vector<std::pair<std::int64_t, int>>& ts, const char* op, std::int64_t rhs) {
        std::string s;
        for (size_t i = 0; i < ts.size(); ++i) s = g.join(s, g.term(ts[i].first, ts[i].second), i == 0);
        s += (r.chance(4) ? "" : g.blank()) + op + g.blank() + std::to_string(rhs);  // "x3>= 1" now and then
        s += r.chance(20) ? ";" : r.chance(10) ? "" : " ;";
        cons.push_back(s);
    };
    // The constraints, too, take their variables in that order at first, so
    // that every variable appears once there are enough terms.
    int mentioned = 0;
    for (int i = 0; i < m; ++i) {
        int k = static_cast<int>(r.range(1, std::min(4, n)));
        int shape = static_cast<int>(r.below(10));  // 0-2 clause, 3-4 cardinality, else PB
        std::vector<std::pair<std::int64_t, int>> ts;
        for (int j = 0; j < k; ++j) {
            int v = mentioned < n ? order[mentioned++] : static_cast<int>(r.below(n));
            std::int64_t c = shape < 5 ? 1 : r.range(-5, 5);
            if (c == 0) c = 2;
            ts.push_back({c, v});
        }
        std::int64_t L = lhsOf(ts);
        if (shape < 3) {
            // A clause: at least one literal true. When the planted assignment has
            // every variable false, negate the first one (-x + y >= 0 is ~x | y).
            if (L == 0) {
                ts[0].first = -1;
                emit(ts, ">=", 0);
            } else {
                emit(ts, ">=", 1);
            }
            continue;
        }
        int opk = static_cast<int>(r.below(3));
        if (opk == 0)
            emit(ts, ">=", L - r.range(0, 2));
        else if (opk == 1)
            emit(ts, "<=", L + r.range(0, 2));
        else
            emit(ts, "=", L);
    }
    // Sometimes a constraint that always holds.
    if (r.chance(15)) {
        int v = static_cast<int>(r.below(n));
        emit({{1, v}}, ">=", 0);
    }
    if (unsat) {
        int v = static_cast<int>(r.below(n)), w = static_cast<int>(r.below(n));
        switch (r.below(3)) {
            case 0:
                emit({{2, v}, {1, w}}, ">=", 4);
                break;  // more than the sum
            case 1:
                emit({{1, v}}, ">=", 1), emit({{1, v}}, "<=", 0);
                break;
            default:
                emit({{-1, v}, {-1, w}}, ">=", 1);
                break;  // sum of negatives >= 1
        }
    }
    for (size_t i = cons.size(); i > 1; --i) std::swap(cons[i - 1], cons[r.below(i)]);

    std::printf("* #variable= %d #constraint= %zu\n", n, cons.size());
    bool objFirst = r.chance(80);
    if (objective && objFirst) std::printf("%s\n", obj.c_str());
    for (size_t i = 0; i < cons.size(); ++i) {
        if (r.chance(5)) std::printf("\n");
        if (r.chance(5)) std::printf("* a comment line\n");
        bool last = i + 1 == cons.size() && !(objective && !objFirst);
        std::printf("%s%s%s", r.chance(5) ? " " : "", cons[i].c_str(), last && r.chance(10) ? "" : "\n");
    }
    if (objective && !objFirst) std::printf("%s\n", obj.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t seed = 0;
    bool haveSeed = false;
    std::string kind;
    int n = 0, m = -1, unsatPercent = 15;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) usage("missing value");
        std::string v = argv[++i];
        char* end = nullptr;
        if (a == "--seed") {
            seed = std::strtoull(v.c_str(), &end, 10);
            haveSeed = *end == 0 && !v.empty();
        } else if (a == "--kind") {
            kind = v;
        } else if (a == "--vars") {
            n = static_cast<int>(std::strtol(v.c_str(), &end, 10));
        } else if (a == "--clauses") {
            m = static_cast<int>(std::strtol(v.c_str(), &end, 10));
        } else if (a == "--unsat-percent") {
            unsatPercent = static_cast<int>(std::strtol(v.c_str(), &end, 10));
        } else {
            usage(("unknown option " + a).c_str());
        }
    }
    if (!haveSeed) usage("--seed needs a number");
    if (n < 1 || n > 1000) usage("--vars must be 1..1000");
    if (kind != "wcnf-old" && kind != "wcnf-new" && kind != "wcnf-unweighted" && kind != "opb")
        usage("unknown kind");
    // Each kind gets its own stream, so that seed s of two kinds differ.
    std::uint64_t mix = 0;
    for (char ch : kind) mix = mix * 131 + static_cast<unsigned char>(ch);
    Rng r(seed ^ (mix * 0x9E3779B97F4A7C15ull));
    if (m < 0) m = kind == "opb" ? static_cast<int>(r.range(1, n)) : static_cast<int>(r.range(n, 3 * n));
    bool unsat = r.chance(unsatPercent);
    if (kind == "opb")
        genOpb(r, n, m, unsat);
    else
        genWcnf(r, kind, n, m, unsat);
    return 0;
}
