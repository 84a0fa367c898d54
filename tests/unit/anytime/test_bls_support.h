// Helpers of the search tests: formulas written as small tables, and runs
// in a child process, since a search ends the process itself.
#ifndef TAVIK_TEST_BLS_SUPPORT_H
#define TAVIK_TEST_BLS_SUPPORT_H

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "MaxSATFormula.h"

namespace blstest {

using namespace Corvalt;
using namespace sarnek;

struct SoftSpec {
    uint64_t weight;
    std::vector<int> lits;
};

struct FormulaSpec {
    int vars;
    std::vector<std::vector<int>> hard;
    std::vector<SoftSpec> soft;
};

inline MaxSATFormula* build(const FormulaSpec& spec) {
    MaxSATFormula* f = new MaxSATFormula();
    for (int i = 0; i < spec.vars; i++) f->newVar();
    f->setInitialVars(spec.vars);
    bool weighted = false;
    vec<Lit> c;
    for (const auto& h : spec.hard) {
        c.clear();
        for (int d : h) c.push(mkLit(d > 0 ? d - 1 : -d - 1, d < 0));
        f->addHardClause(c);
    }
    for (const auto& s : spec.soft) {
        c.clear();
        for (int d : s.lits) c.push(mkLit(d > 0 ? d - 1 : -d - 1, d < 0));
        f->addSoftClause(s.weight, c);
        f->updateSumWeights(s.weight);
        f->setMaximumWeight(s.weight);
        if (s.weight != 1) weighted = true;
    }
    f->setProblemType(weighted || spec.soft.empty() ? 1 : 0);
    return f;
}

struct ChildRun {
    int status = -1;
    std::string out;
};

// Runs fn in a child with standard output going to a file. A search that
// does not end is stopped by the alarm and fails its status check.
inline ChildRun inChild(const std::function<void()>& fn) {
    char path[] = "/tmp/unit_bls_XXXXXX";
    int fd = mkstemp(path);
    fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fd, STDOUT_FILENO);
        alarm(60);
        fn();
        fflush(stdout);
        _exit(0);
    }
    int ws = 0;
    waitpid(pid, &ws, 0);
    ChildRun r;
    r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
    FILE* in = fopen(path, "r");
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, in)) > 0) r.out.append(buf, n);
    fclose(in);
    close(fd);
    unlink(path);
    return r;
}

inline std::vector<std::string> linesStartingWith(const std::string& out, const std::string& prefix) {
    std::vector<std::string> found;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
    return found;
}

// The cost of a "v" line over the input variables of spec, in either form:
// signed variable numbers, or one 0/1 character per input variable.
inline uint64_t costOf(const FormulaSpec& spec, const std::string& vline) {
    std::vector<int> value(spec.vars + 1, 0);
    std::istringstream in(vline.substr(1));
    std::string first;
    in >> first;
    if (!first.empty() && first.find_first_not_of("01") == std::string::npos &&
        (int)first.size() == spec.vars && spec.vars > 1) {
        for (int i = 0; i < spec.vars; i++) value[i + 1] = first[i] == '1';
    } else {
        std::istringstream all(vline.substr(1));
        int v;
        while (all >> v)
            if (std::abs(v) <= spec.vars) value[std::abs(v)] = v > 0;
    }
    auto holds = [&](const std::vector<int>& c) {
        for (int d : c)
            if (value[std::abs(d)] == (d > 0)) return true;
        return false;
    };
    for (const auto& h : spec.hard) EXPECT_TRUE(holds(h)) << "hard clause violated by " << vline;
    uint64_t cost = 0;
    for (const auto& s : spec.soft)
        if (!holds(s.lits)) cost += s.weight;
    return cost;
}

}  // namespace blstest

#endif
