// Test-side model of a problem file, written independently of the solver's
// readers so that the checker and the brute-force optimum finder can catch
// faults in them. Costs and sums are kept in 128-bit integers: 64-bit weights
// summed over many clauses cannot wrap silently here.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace tt {

using i128 = __int128;
using u64 = std::uint64_t;

constexpr u64 kTopDefault = ~u64(0);

struct Clause {
    std::vector<int> lits;  // signed, 1-based as in the file
    u64 weight = 0;
    int line = 0;
};

struct Term {
    std::int64_t coef = 0;  // as written, sign included
    int var = 0;            // 0-based, order of first appearance
};

enum class Op { GE, LE, EQ };

struct Constraint {
    std::vector<Term> terms;
    Op op = Op::GE;
    std::int64_t rhs = 0;
    int line = 0;
};

struct Instance {
    bool opb = false;
    int nvars = 0;

    // WCNF
    std::vector<Clause> hard, soft;

    // OPB
    std::vector<std::string> names;
    std::unordered_map<std::string, int> ids;
    std::vector<Constraint> constraints;
    bool hasObjective = false;
    std::vector<Term> objective;
};

// Thrown for an input the tools cannot read.
struct InputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads the whole file (plain or gzip) into memory.
std::string readFile(const std::string& path);

// opb: true for OPB, false for WCNF. autodetect: by file name (".opb",
// ".opb.gz" and ".pb" are OPB).
bool looksLikeOpb(const std::string& path);
Instance parseWcnf(const std::string& text);
Instance parseOpb(const std::string& text);
Instance load(const std::string& path, int format /* -1 auto, 0 wcnf, 1 opb */);

// A full assignment: value[v] is 0 or 1 for variable v (0-based).
using Model = std::vector<std::uint8_t>;

bool clauseSat(const Clause& c, const Model& m);
i128 lhs(const Constraint& c, const Model& m);
bool constraintSat(const Constraint& c, const Model& m);

// Index of the first violated hard clause (WCNF) or constraint (OPB), or -1.
int firstViolated(const Instance& inst, const Model& m);

// WCNF: the summed weight of the falsified soft clauses. OPB: the objective
// value (the sum of coefficient times value, constant included); 0 without
// an objective.
i128 cost(const Instance& inst, const Model& m);

std::string toString(i128 v);
// Parses an optionally signed decimal; false on junk or overflow of 120 bits.
bool parseI128(const std::string& s, i128* out);

std::string describe(const Instance& inst, const Clause& c);
std::string describe(const Instance& inst, const Constraint& c);

}  // namespace tt
