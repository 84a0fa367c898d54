// The unit tests' shared harness: formulas written as DIMACS-style tables,
// runs of code that ends the process (in a forked child, or in a death
// test), and the cost of the answer a run printed, computed from the table
// rather than from the solver's own formula, so a fault in the formula code
// cannot hide itself.
#ifndef TAVIK_TEST_HARNESS_H
#define TAVIK_TEST_HARNESS_H

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "MaxSATFormula.h"

namespace harness {

// ---------------------------------------------------------------------------
// Formulas from tables. A literal is a DIMACS integer: v or -v for the
// variable v >= 1.

Corvalt::Lit lit(int dimacs);
// A clause, or any list of literals (a cardinality constraint's, say).
Corvalt::vec<Corvalt::Lit> clause(const std::vector<int>& dimacs);

struct SoftClause {
    uint64_t weight;
    std::vector<int> lits;
};

// At most k of lits are true.
struct AtMost {
    std::vector<int> lits;
    int64_t k;
};

// Written {vars, hard, soft} or {vars, hard, soft, atMost}; the constructor
// lets most tables leave out the at-most constraints they do not have.
struct FormulaTable {
    int vars;
    std::vector<std::vector<int>> hard;
    std::vector<SoftClause> soft;
    std::vector<AtMost> atMost;

    FormulaTable(int vars = 0, std::vector<std::vector<int>> hard = {}, std::vector<SoftClause> soft = {},
                 std::vector<AtMost> atMost = {})
        : vars(vars), hard(std::move(hard)), soft(std::move(soft)), atMost(std::move(atMost)) {}
};

// Adds variables 1..vars and the clauses and constraints of table to f, and
// nothing else: the input-variable count, the weight sum, the largest weight
// and the problem type stay as they were. For code under test that needs
// only the clauses (the encoding self-tests, the weight clustering).
void addToFormula(sarnek::MaxSATFormula& f, const FormulaTable& table);

// The formula as the driver hands it to an algorithm: the clauses, the
// input-variable count, the weight sum and largest weight, and the problem
// type set the way the WCNF reader sets it (unweighted exactly when the
// largest soft weight is 1). The caller owns the result.
sarnek::MaxSATFormula* build(const FormulaTable& table);
// The same in the view the clustered searches need.
sarnek::MaxSATFormulaExtended* buildExtended(const FormulaTable& table);

// ---------------------------------------------------------------------------
// Answers. A search ends with a "v" line over the input variables, either
// as signed variable numbers or as one 0/1 character per variable; these
// helpers read it and price it against the table.

constexpr uint64_t kInfeasible = UINT64_MAX;

// The lines of out that start with prefix, in order.
std::vector<std::string> linesStartingWith(const std::string& out, const std::string& prefix);

// The values a "v" line gives variables 1..vars (value[i] is variable i+1),
// false for a variable it does not mention. The line is read as 0/1
// characters when its first word is made of exactly vars of them and vars
// is above 1, as signed numbers otherwise.
std::vector<bool> vLineValues(int vars, const std::string& vline);

// The cost of an assignment (value[i] is variable i+1): the weight of the
// falsified soft clauses, or kInfeasible when it breaks a hard clause or an
// at-most constraint.
uint64_t modelCost(const FormulaTable& table, const std::vector<bool>& value);

// The weight of the soft clauses the "v" line falsifies. A hard clause or
// at-most constraint it breaks fails the current test, naming the line.
uint64_t vLineCost(const FormulaTable& table, const std::string& vline);

// The modelCost of the first "v" line in out; kInfeasible without one.
uint64_t answerCost(const FormulaTable& table, const std::string& out);

// The optimum over every assignment of at most 31 variables; kInfeasible
// when none meets the hard clauses and the at-most constraints.
uint64_t bruteForceOptimum(const FormulaTable& table);

// ---------------------------------------------------------------------------
// Runs that end the process: a search, a reader meeting bad input, a weight
// sum out of range. They run in a forked child whose standard output goes
// to a file of the test's private folder.

struct ChildResult {
    bool exited = false;  // ended by exit, not by a signal
    int status = -1;      // exit status, or 128 + the signal number
    std::string out;
    std::string err;  // empty unless standard error was captured
};

// Runs fn with standard output and error captured; fn returning counts as
// exit status 0. For code that ends at once; a child still running after
// five minutes is stopped by SIGALRM (status 142), so a hang fails the test
// instead of stopping it.
ChildResult runInChild(const std::function<void()>& fn);

// Runs a search: standard output captured, standard error left to the
// test's log, and a child still running after five minutes stopped by
// SIGALRM (status 142), so a search that never ends fails its status check
// instead of hanging the test. The limit is wall-clock time: far above the
// few seconds the slowest search takes, also in a sanitizer build on a
// loaded machine.
ChildResult runSearchInChild(const std::function<void()>& fn);

// A death test (EXPECT_EXIT) matches its pattern against the child's
// standard error, so the answer lines must go there.
void stdoutToStderr();

// A whole search inside a death test; it ends the process itself.
template <class Search>
void searchInDeathTest(Search* alg) {
    stdoutToStderr();
    alg->search();
}

// What fn prints on standard output, in-process. Output pending before the
// call is flushed first, so it is not taken for fn's.
std::string captureStdout(const std::function<void()>& fn);

// ---------------------------------------------------------------------------
// Input files, in a private folder made on first use (under TMPDIR, or
// /tmp).

std::string tempDir();
// Writes bytes to name in tempDir(), gzip-compressed on request; the path.
std::string writeFile(const std::string& name, const std::string& bytes, bool gzip = false);
std::string readFile(const std::string& path);

}  // namespace harness

#endif
