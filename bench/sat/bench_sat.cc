// Loads a DIMACS CNF (plain or gzip) into the solver, solves it once and
// checks the model against the clauses. A benchmark tool, not part of the
// product: prints "s SATISFIABLE" / "s UNSATISFIABLE" / "s UNKNOWN", the CPU
// time and the search counters; exits 10, 20 or 0 like a SAT solver, and 1 on
// a bad file or a wrong model.
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Options.h"
#include "Solver.h"
#include "System.h"

using namespace Corvalt;

namespace {

// The default of -1 leaves the solver's conflict budget untouched.
IntOption opt_max_conflicts("max-conflicts", "Stop after about this many conflicts (-1: no limit)", "BENCH", -1, -1,
                            INT32_MAX);

// Buffers the stream and offers one byte of lookahead. The buffer is unsigned, so a byte 0xFF
// comes out as 255 and cannot be mistaken for EOF.
class GzReader {
    gzFile in;
    unsigned char buf[1 << 16];
    int pos = 0, len = 0;

  public:
    explicit GzReader(gzFile f) : in(f) {}
    // Refills only once every buffered byte is used. After a refill that yields nothing, pos >=
    // len still holds, so a later call never returns stale bytes.
    int peek() {
        if (pos >= len) {
            len = gzread(in, buf, sizeof buf);
            pos = 0;
            if (len <= 0) return EOF;
        }
        return buf[pos];
    }
    int get() {
        int c = peek();
        if (c != EOF) pos++;
        return c;
    }
};

// Leaves the first character after the number unread. For "-12 0", v goes 1, 12 and out becomes
// -12. Without a digit it returns false and out keeps its value, though white space and a sign are
// already consumed.
bool readInt(GzReader& r, long& out) {
    int c = r.peek();
    while (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        r.get();
        c = r.peek();
    }
    bool neg = false;
    if (c == '-') {
        neg = true;
        r.get();
        c = r.peek();
    }
    if (c < '0' || c > '9') return false;
    long v = 0;
    while (c >= '0' && c <= '9') {
        v = v * 10 + (c - '0');
        r.get();
        c = r.peek();
    }
    out = neg ? -v : v;
    return true;
}

void skipLine(GzReader& r) {
    int c;
    while ((c = r.get()) != EOF && c != '\n') {
    }
}

}  // namespace

int main(int argc, char** argv) {
    setUsageHelp("USAGE: %s [options] <input.cnf[.gz]>\n\n");
    parseOptions(argc, argv, true);
    if (argc < 2) {
        fprintf(stderr, "usage: %s [options] <input.cnf[.gz]>\n", argv[0]);
        return 1;
    }
    gzFile f = gzopen(argv[1], "rb");
    if (f == nullptr) {
        fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    double start = get_runtime();
    Solver solver;
    Solver* S = &solver;
    GzReader r(f);
    // A copy in DIMACS numbers, so that the final model check does not depend on how the solver
    // stores its clauses.
    std::vector<std::vector<int>> clauses;
    std::vector<int> cur;
    vec<Lit> lits;
    for (;;) {
        // Skipping white space here lets a trailing newline reach the EOF test instead of failing
        // in readInt.
        int c = r.peek();
        while (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            r.get();
            c = r.peek();
        }
        if (c == EOF) break;
        // The header's counts are not used; variables are created as literals name them.
        if (c == 'c' || c == 'p' || c == '%') {
            skipLine(r);
            continue;
        }
        long v;
        if (!readInt(r, v)) {
            fprintf(stderr, "parse error\n");
            return 1;
        }
        if (v == 0) {
            lits.clear();
            for (int x : cur) {
                // DIMACS variables start at 1, the solver's at 0: -3 becomes variable 2, negated,
                // after any missing variables up to 2 are created.
                int var = std::abs(x) - 1;
                while (var >= S->nVars()) S->newVar();
                lits.push(mkLit(var, x < 0));
            }
            clauses.push_back(cur);
            cur.clear();
            S->addClause_(lits);
        } else {
            cur.push_back(int(v));
        }
    }
    gzclose(f);
    // Clauses enter the solver while being read, so the parse time includes that work.
    double parsed = get_runtime();
    // No search has run yet, so the limit needs no earlier conflicts added to it.
    if (opt_max_conflicts >= 0) S->conflictBudget = opt_max_conflicts;
    lbool res = S->solve_(true, false);
    double end = get_runtime();

    int code = 0;
    if (res == l_True) {
        for (const auto& cl : clauses) {
            bool sat = false;
            // A literal holds when its sign agrees with the model: -3 needs model[2] to differ
            // from l_True.
            for (int x : cl)
                if ((S->model[std::abs(x) - 1] == l_True) == (x > 0)) sat = true;
            if (!sat) {
                printf("c ERROR: model falsifies a clause\n");
                return 1;
            }
        }
        printf("s SATISFIABLE\n");
        code = 10;
    } else if (res == l_False) {
        printf("s UNSATISFIABLE\n");
        code = 20;
    } else {
        printf("s UNKNOWN\n");
    }
    printf("c vars %d clauses %zu\n", S->nVars(), clauses.size());
    printf("c conflicts %llu decisions %llu propagations %llu\n", (unsigned long long)S->conflicts,
           (unsigned long long)S->decisions, (unsigned long long)S->propagations);
    printf("c parse-time %.3f solve-time %.3f\n", parsed - start, end - parsed);
    fflush(stdout);
    return code;
}
