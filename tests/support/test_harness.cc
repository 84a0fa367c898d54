/*
 * Turns small tables of hard clauses, weighted soft clauses and at-most constraints into solver
 * formulas, and judges solver output against the same tables. Literals are signed numbers counted
 * from 1, while the solver's variables count from 0, so both directions shift by one. A printed
 * answer is decoded into one truth value per variable, and its cost can then be compared with the
 * optimum found by enumeration. Code under test can run in a forked child whose output goes
 * through files in a temporary directory made once per process.
 */
#include "test_harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace harness {

using Corvalt::Lit;
using Corvalt::vec;
using sarnek::MaxSATFormula;

// ---------------------------------------------------------------------------
// Formulas.

Lit lit(int dimacs) { return Corvalt::mkLit(dimacs > 0 ? dimacs - 1 : -dimacs - 1, dimacs < 0); }

vec<Lit> clause(const std::vector<int>& dimacs) {
    vec<Lit> c;
    for (int d : dimacs) c.push(lit(d));
    return c;
}

namespace {

// With handOver set, each soft weight also goes into the sum and the
// largest weight, as the readers do it.
void fill(MaxSATFormula& f, const FormulaTable& table, bool handOver) {
    // Variables come first because the clauses below refer to them by index. Literals are not
    // shifted: number 1 means variable 0 of f even if f already had variables.
    for (int i = 0; i < table.vars; i++) f.newVar();
    for (const auto& h : table.hard) f.addHardClause(clause(h));
    for (const auto& s : table.soft) {
        if (handOver)
            f.addInputSoftClause(s.weight, clause(s.lits));
        else
            f.addSoftClause(s.weight, clause(s.lits));
    }
    for (const auto& a : table.atMost) f.cardConstraints.push(new sarnek::Card(clause(a.lits), a.k, false));
    if (!handOver) return;
    f.setInitialVars(table.vars);
    // Read after the soft clauses are in, since the type depends on the largest weight: weights 1
    // and 1 give 0, weights 1 and 3 give 1.
    f.setProblemType(f.getMaximumWeight() == 1 ? 0 : 1);
}

}  // namespace

void addToFormula(MaxSATFormula& f, const FormulaTable& table) { fill(f, table, false); }

// The caller owns the returned formula.
MaxSATFormula* build(const FormulaTable& table) {
    MaxSATFormula* f = new MaxSATFormula();
    fill(*f, table, true);
    return f;
}

sarnek::MaxSATFormulaExtended* buildExtended(const FormulaTable& table) {
    sarnek::MaxSATFormulaExtended* f = new sarnek::MaxSATFormulaExtended();
    fill(*f, table, true);
    return f;
}

// ---------------------------------------------------------------------------
// Answers.

std::vector<std::string> linesStartingWith(const std::string& out, const std::string& prefix) {
    std::vector<std::string> found;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
    return found;
}

// Accepts both answer styles. With four variables, "v 0110" and "v -1 2 3 -4 0" give the same
// values. The line must not be empty, because its first character is cut off.
std::vector<bool> vLineValues(int vars, const std::string& vline) {
    std::vector<bool> value(vars, false);
    std::istringstream in(vline.substr(1));
    std::string first;
    in >> first;
    // A lone token of 0s and 1s counts as a bit string only if it has one digit per variable;
    // otherwise the line is read again as signed literals.
    if (!first.empty() && first.find_first_not_of("01") == std::string::npos && (int)first.size() == vars &&
        vars > 1) {
        for (int i = 0; i < vars; i++) value[i] = first[i] == '1';
        return value;
    }
    std::istringstream all(vline.substr(1));
    int v;
    // Zeros and numbers beyond vars are skipped, and a variable the line does not mention stays
    // false.
    while (all >> v)
        if (v != 0 && std::abs(v) <= vars) value[std::abs(v) - 1] = v > 0;
    return value;
}

namespace {

// An empty clause is never satisfied. Literals must be nonzero and within the table's variables,
// as they index value directly.
bool holds(const std::vector<bool>& value, const std::vector<int>& c) {
    for (int d : c)
        if (value[std::abs(d) - 1] == (d > 0)) return true;
    return false;
}

// Counts literals, not variables: with 1 listed twice and a bound of 1, setting variable 1 breaks
// the constraint.
bool withinBound(const std::vector<bool>& value, const AtMost& a) {
    int64_t n = 0;
    for (int d : a.lits) n += value[std::abs(d) - 1] == (d > 0);
    return n <= a.k;
}

uint64_t softCost(const FormulaTable& table, const std::vector<bool>& value) {
    uint64_t cost = 0;
    for (const auto& s : table.soft)
        if (!holds(value, s.lits)) cost += s.weight;
    return cost;
}

}  // namespace

uint64_t modelCost(const FormulaTable& table, const std::vector<bool>& value) {
    for (const auto& h : table.hard)
        if (!holds(value, h)) return kInfeasible;
    for (const auto& a : table.atMost)
        if (!withinBound(value, a)) return kInfeasible;
    return softCost(table, value);
}

// Unlike modelCost, a violated constraint is recorded as a test failure and the soft cost is still
// returned.
uint64_t vLineCost(const FormulaTable& table, const std::string& vline) {
    const std::vector<bool> value = vLineValues(table.vars, vline);
    for (const auto& h : table.hard) EXPECT_TRUE(holds(value, h)) << "hard clause violated by " << vline;
    for (const auto& a : table.atMost)
        EXPECT_TRUE(withinBound(value, a)) << "at-most constraint violated by " << vline;
    return softCost(table, value);
}

// Only the first "v " line is judged; output without one counts as kInfeasible.
uint64_t answerCost(const FormulaTable& table, const std::string& out) {
    const std::vector<std::string> v = linesStartingWith(out, "v ");
    return v.empty() ? kInfeasible : modelCost(table, vLineValues(table.vars, v[0]));
}

// Bit v of the counter is variable v, so with three variables 5 sets the first and third. Needs
// fewer than 32 variables for the shift, and time doubles with each one. If no assignment is
// feasible, the result stays kInfeasible.
uint64_t bruteForceOptimum(const FormulaTable& table) {
    uint64_t best = kInfeasible;
    std::vector<bool> value(table.vars);
    for (uint32_t bits = 0; bits < (1u << table.vars); bits++) {
        for (int v = 0; v < table.vars; v++) value[v] = (bits >> v) & 1;
        const uint64_t c = modelCost(table, value);
        if (c < best) best = c;
    }
    return best;
}

// ---------------------------------------------------------------------------
// Runs in a child.

namespace {

bool redirect(const std::string& path, int fd) {
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (file < 0) return false;
    const bool ok = dup2(file, fd) == fd;
    close(file);
    return ok;
}

// Redirects the descriptors rather than the streams: code that writes to
// them directly (the answer printed from a signal handler) is captured too.
ChildResult runChild(const std::function<void()>& fn, bool captureStderr, unsigned alarmSeconds) {
    static int serial = 0;
    const std::string base = tempDir() + "/child-" + std::to_string(serial++);
    const std::string outPath = base + ".out", errPath = base + ".err";
    ChildResult r;
    // Text still buffered at the fork would be copied into the child and written a second time,
    // into the captured file.
    fflush(stdout);
    fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork failed";
        return r;
    }
    if (pid == 0) {
        if (!redirect(outPath, STDOUT_FILENO) || (captureStderr && !redirect(errPath, STDERR_FILENO)))
            _exit(127);
        // A child that hangs is ended by SIGALRM, unless fn handles that signal, so the wait below
        // does not block forever.
        if (alarmSeconds > 0) alarm(alarmSeconds);
        fn();
        // _exit does not flush the stdio buffers, so without these calls the last output would be
        // lost. It also keeps the child from running the parent's exit handlers.
        fflush(stdout);
        fflush(stderr);
        _exit(0);
    }
    int ws = 0;
    waitpid(pid, &ws, 0);
    r.exited = WIFEXITED(ws);
    // A signal is reported as 128 plus its number, so SIGTERM (15) gives 143; r.exited tells this
    // from a plain exit with 143.
    r.status = r.exited ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
    r.out = readFile(outPath);
    unlink(outPath.c_str());
    if (captureStderr) {
        r.err = readFile(errPath);
        unlink(errPath.c_str());
    }
    return r;
}

}  // namespace

ChildResult runInChild(const std::function<void()>& fn) { return runChild(fn, true, 300); }

// Standard error stays that of the parent, so r.err is not filled from the run.
ChildResult runSearchInChild(const std::function<void()>& fn) { return runChild(fn, false, 300); }

// Lasts for the rest of the process. The flush sends text printed earlier to the old destination.
void stdoutToStderr() {
    fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
}

std::string captureStdout(const std::function<void()>& fn) {
    fflush(stdout);
    testing::internal::CaptureStdout();
    fn();
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// ---------------------------------------------------------------------------
// Files.

std::string tempDir() {
    static std::string dir;
    if (dir.empty()) {
        const char* base = getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tavik-test-XXXXXX";
        // mkdtemp replaces the X characters in place, so it needs a writable buffer.
        char* made = mkdtemp(&tmpl[0]);
        if (made == nullptr) abort();
        dir = made;
    }
    return dir;
}

std::string writeFile(const std::string& name, const std::string& bytes, bool gzip) {
    std::string path = tempDir() + "/" + name;
    if (gzip) {
        gzFile g = gzopen(path.c_str(), "wb");
        if (g == nullptr) abort();
        if (!bytes.empty()) gzwrite(g, bytes.data(), unsigned(bytes.size()));
        gzclose(g);
    } else {
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    return path;
}

// A file that cannot be opened reads as an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace harness
