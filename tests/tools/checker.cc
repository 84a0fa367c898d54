// tavik_check: verifies a solver's answer against the problem file.
//
// The solver's own claims are not trusted: every "v" line is re-evaluated on
// the input as read here, its cost is recomputed, and the status line, the
// "o" lines and the exit status have to agree with it. Exit 0 with "OK ..."
// when the answer holds, 1 with "FAIL: reason" when it does not, 2 for a
// usage error or an input file this reader cannot read.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "instance.h"

using tt::i128;

namespace {

// Parses the options, loads the instance, then reads the whole solver output once, gathering
// status, "o" and "v" lines with their line numbers. The instance has to be loaded first, because
// decoding a "v" line needs its variable count and names. The checks then run from the answer's
// form to its meaning: status, exit status, models, costs, and last the known optimum. The first
// one that does not hold ends the process through fail(), so later checks may rely on what earlier
// ones established.
const char* kUsage =
    "usage: tavik_check [--exit-status N] [--optimum K|UNSAT] [--exact] [--no-model]\n"
    "                   [--format wcnf|opb] INPUT OUTPUT|-\n"
    "  --exit-status N  the solver's exit status, checked against its status line\n"
    "  --optimum K      the true optimum (OPB: objective value), or UNSAT\n"
    "  --exact          the run ended on its own: \"s SATISFIABLE\" must then be optimal too\n"
    "  --no-model       the run was told not to print its model (-no-print-model)\n";

// Never returns, which main() relies on: after a call the code below may assume the tested
// condition holds, and st is set on every path that goes on.
[[noreturn]] void fail(const std::string& why) {
    std::printf("FAIL: %s\n", why.c_str());
    std::exit(1);
}

[[noreturn]] void usage(const std::string& why) {
    std::fprintf(stderr, "tavik_check: %s\n%s", why.c_str(), kUsage);
    std::exit(2);
}

// Runs of blanks count as one separator and those at the ends vanish, so no token is empty and a
// blank string gives an empty list.
std::vector<std::string> splitBlanks(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string tok;
    while (in >> tok) out.push_back(tok);
    return out;
}

// Drops the carriage return that std::getline leaves on CRLF output, so that status lines can be
// compared exactly.
std::string rtrim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
    return s;
}

bool isInt(const std::string& t) {
    i128 v;
    return tt::parseI128(t, &v);
}

// The signed-number form "v 1 -2 3 ...": 1-based variable numbers, negative
// when false. Numbers beyond the input variables (relaxation variables) are
// ignored; every input variable must be given exactly once.
std::optional<std::string> parseSigned(const tt::Instance& inst, const std::vector<std::string>& toks,
                                       tt::Model* m) {
    std::vector<int> seen(inst.nvars, 0);
    m->assign(inst.nvars, 0);
    for (const std::string& t : toks) {
        i128 v;
        // Zero is refused because it has no sign to carry a value, so a list closed by "0" does
        // not parse.
        if (!tt::parseI128(t, &v) || v == 0) return "bad value \"" + t + "\"";
        i128 var = v < 0 ? -v : v;
        // Skipped before the duplicate test, so extra variables may even repeat. With 3 input
        // variables, "1 -2 3 -7" is accepted and -7 has no effect.
        if (var > inst.nvars) continue;
        int i = static_cast<int>(var) - 1;
        if (seen[i]) return "variable " + std::to_string(i + 1) + " given twice";
        seen[i] = 1;
        (*m)[i] = v > 0;
    }
    for (int i = 0; i < inst.nvars; ++i)
        if (!seen[i]) return "variable " + std::to_string(i + 1) + " missing";
    return std::nullopt;
}

// Returns nothing on success and the reason otherwise, like the other two parsers. One token of 0s
// and 1s is read as one digit per variable; anything else goes to parseSigned().
std::optional<std::string> parseWcnfModel(const tt::Instance& inst, const std::vector<std::string>& toks,
                                          tt::Model* m) {
    auto binary = [](const std::string& t) { return t.find_first_not_of("01") == std::string::npos; };
    if (toks.empty()) {
        // Without variables an empty line is the complete model, not a missing one.
        if (inst.nvars == 0) {
            m->clear();
            return std::nullopt;
        }
        return "empty v line, expected " + std::to_string(inst.nvars) + " values";
    }
    // With two variables "10" means x1 true, x2 false. With a single variable a longer token such
    // as "11" is no digit string and is left to the signed form, where 11 is out of range and
    // variable 1 is then reported missing.
    if (toks.size() == 1 && binary(toks[0]) && (inst.nvars != 1 || toks[0] == "0" || toks[0] == "1")) {
        if (toks[0].size() != static_cast<size_t>(inst.nvars))
            return "v line has " + std::to_string(toks[0].size()) + " values, expected " +
                   std::to_string(inst.nvars);
        m->resize(inst.nvars);
        for (int i = 0; i < inst.nvars; ++i) (*m)[i] = toks[0][i] == '1';
        return std::nullopt;
    }
    return parseSigned(inst, toks, m);
}

// OPB: every named variable as its name, "-" in front when false. Tried in
// index order first (the order the solver prints); otherwise by name lookup,
// and finally as signed variable numbers.
std::optional<std::string> parseOpbModel(const tt::Instance& inst, const std::vector<std::string>& toks,
                                         tt::Model* m) {
    const int n = inst.nvars;
    m->assign(n, 0);
    // Comparing by position needs no lookups, and a mismatch is not an error yet: it only leads to
    // the slower readings below. Values already stored do no harm, since a later reading succeeds
    // only after setting every variable.
    if (toks.size() == static_cast<size_t>(n)) {
        bool ok = true;
        for (int i = 0; i < n && ok; ++i) {
            const std::string& t = toks[i];
            const std::string& name = inst.names[i];
            if (t == name)
                (*m)[i] = 1;
            else if (t.size() == name.size() + 1 && t[0] == '-' && t.compare(1, std::string::npos, name) == 0)
                (*m)[i] = 0;
            else
                ok = false;
        }
        if (ok) return std::nullopt;
    }
    std::vector<int> seen(n, 0);
    // Held back rather than returned, because a line that fails as names may still be valid as
    // signed numbers.
    std::optional<std::string> byName;
    for (const std::string& t : toks) {
        int id = -1;
        bool val = true;
        // The whole token is looked up before a leading "-" is taken as negation, so a name that
        // itself begins with "-" would win.
        auto it = inst.ids.find(t);
        if (it != inst.ids.end()) {
            id = it->second;
        } else if (t.size() > 1 && t[0] == '-' && (it = inst.ids.find(t.substr(1))) != inst.ids.end()) {
            id = it->second;
            val = false;
        }
        if (id < 0) {
            byName = "unknown variable \"" + t + "\"";
            break;
        }
        if (seen[id]) {
            byName = "variable " + inst.names[id] + " given twice";
            break;
        }
        seen[id] = 1;
        (*m)[id] = val;
    }
    if (!byName) {
        // Every token was a known name here, so a gap is final and the signed form is not tried.
        for (int i = 0; i < n; ++i)
            if (!seen[i]) return "variable " + inst.names[i] + " missing";
        return std::nullopt;
    }
    bool allInts = !toks.empty();
    for (const std::string& t : toks) allInts = allInts && isInt(t);
    // Once every token is an integer, the signed reading decides, and its error replaces the one
    // about names.
    if (allInts) return parseSigned(inst, toks, m);
    return byName;
}

// What the solver claimed, with the 1-based output line for messages.
struct OLine {
    i128 value;
    int line;
};

// A model that parsed completely; whether it satisfies the instance is tested later.
struct VLine {
    tt::Model model;
    int line;
};

}  // namespace

int main(int argc, char** argv) {
    // Optional, so that an exit status of 0 differs from none given; without one the related
    // checks are skipped.
    std::optional<int> exitStatus;
    std::optional<std::string> optimumText;
    bool exact = false, noModel = false;
    int format = -1;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Captures i by reference and moves it on, so the loop does not see the value as an
        // argument of its own. That is how "--optimum -5" gets past the unknown-option test.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usage(a + " needs a value");
            return argv[++i];
        };
        if (a == "--exit-status") {
            std::string v = value();
            char* end = nullptr;
            long s = std::strtol(v.c_str(), &end, 10);
            // *end is nonzero when text follows the number, so "30x" is refused.
            if (v.empty() || *end) usage("bad exit status " + v);
            exitStatus = static_cast<int>(s);
        } else if (a == "--optimum") {
            optimumText = value();
        } else if (a == "--exact") {
            exact = true;
        } else if (a == "--no-model") {
            noModel = true;
        } else if (a == "--format") {
            std::string v = value();
            if (v == "wcnf")
                format = 0;
            else if (v == "opb")
                format = 1;
            else
                usage("bad format " + v);
        } else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            usage("unknown option " + a);
        } else {
            args.push_back(a);
        }
    }
    if (args.size() != 2) usage("expected INPUT and OUTPUT");

    bool optimumUnsat = false;
    i128 optimum = 0;
    if (optimumText) {
        if (*optimumText == "UNSAT")
            optimumUnsat = true;
        else if (!tt::parseI128(*optimumText, &optimum))
            usage("bad optimum " + *optimumText);
    }

    tt::Instance inst;
    try {
        inst = tt::load(args[0], format);
    } catch (const tt::InputError& e) {
        std::fprintf(stderr, "tavik_check: input: %s\n", e.what());
        return 2;
    }

    std::string out;
    if (args[1] == "-") {
        std::ostringstream ss;
        ss << std::cin.rdbuf();
        out = ss.str();
    } else {
        std::ifstream f(args[1], std::ios::binary);
        // An unreadable output file is a usage error with exit 2, not a wrong answer with exit 1.
        if (!f) usage("cannot open output " + args[1]);
        std::ostringstream ss;
        ss << f.rdbuf();
        out = ss.str();
    }

    // Collect the answer lines.
    std::vector<std::pair<std::string, int>> status;
    std::vector<OLine> os;
    std::vector<VLine> vs;
    {
        std::istringstream in(out);
        std::string line;
        int no = 0;
        while (std::getline(in, line)) {
            // Counted before anything is skipped, so the numbers in messages match the output
            // file.
            ++no;
            if (line.empty()) continue;
            char k = line[0];
            // The key letter has to stand alone or be followed by a blank; a line such as
            // "solving" is not taken for a status line.
            if (line.size() > 1 && line[1] != ' ' && line[1] != '\t' && line[1] != '\r') continue;
            if (k == 's') {
                status.emplace_back(rtrim(line), no);
            } else if (k == 'o') {
                std::vector<std::string> toks = splitBlanks(line.substr(1));
                i128 v;
                if (toks.size() != 1 || !tt::parseI128(toks[0], &v))
                    fail("line " + std::to_string(no) + ": malformed o line \"" + rtrim(line) + "\"");
                os.push_back({v, no});
            } else if (k == 'v') {
                // Each "v" line has to be a full model by itself; several lines are several
                // models, not pieces of one.
                VLine vl;
                vl.line = no;
                std::vector<std::string> toks = splitBlanks(line.substr(1));
                auto err =
                    inst.opb ? parseOpbModel(inst, toks, &vl.model) : parseWcnfModel(inst, toks, &vl.model);
                if (err) fail("line " + std::to_string(no) + ": unreadable v line: " + *err);
                vs.push_back(std::move(vl));
            }
        }
    }

    // Exactly one status line, one of the four.
    if (status.empty()) fail("no status line");
    if (status.size() > 1)
        fail(std::to_string(status.size()) + " status lines (lines " + std::to_string(status[0].second) +
             " and " + std::to_string(status[1].second) + ")");
    const std::string s = status[0].first;
    enum { OPT, SAT, UNSAT, UNKNOWN } st;
    if (s == "s OPTIMUM FOUND")
        st = OPT;
    else if (s == "s SATISFIABLE")
        st = SAT;
    else if (s == "s UNSATISFIABLE")
        st = UNSAT;
    else if (s == "s UNKNOWN")
        st = UNKNOWN;
    else
        fail("unknown status line \"" + s + "\"");

    // The exit status that goes with it. "s SATISFIABLE" also ends with 40
    // after an interruption, and with 30 when every model was printed as it
    // was saved (the status line then comes with the first model).
    if (exitStatus) {
        int e = *exitStatus;
        bool ok = (st == OPT && e == 30) || (st == SAT && (e == 10 || e == 40 || e == 30)) ||
                  (st == UNSAT && e == 20) || (st == UNKNOWN && (e == 40 || e == 50));
        if (!ok) fail("exit status " + std::to_string(e) + " does not match \"" + s + "\"");
    }

    // Models.
    if ((st == OPT || st == SAT) && vs.empty() && !noModel) fail("missing v line after \"" + s + "\"");
    if (st == UNSAT && !vs.empty())
        fail("v line (line " + std::to_string(vs[0].line) + ") with \"" + s + "\"");
    if (st == UNSAT && !os.empty())
        fail("o line (line " + std::to_string(os[0].line) + ") with \"" + s + "\"");
    // All models are tested, not just the last, and whatever the status: models printed before "s
    // UNKNOWN" must hold too.
    for (const VLine& v : vs) {
        // The index refers to constraints for OPB and to hard clauses for WCNF, so the description
        // has to pick the same list.
        int bad = tt::firstViolated(inst, v.model);
        if (bad >= 0) {
            std::string what = inst.opb ? "constraint " + tt::describe(inst, inst.constraints[bad])
                                        : "hard clause " + tt::describe(inst, inst.hard[bad]);
            fail("v line " + std::to_string(v.line) + " violates " + what);
        }
    }

    // "o" lines never increase, and the last one is the last model's cost.
    for (size_t i = 1; i < os.size(); ++i)
        if (os[i].value > os[i - 1].value)
            fail("o lines increase: " + tt::toString(os[i - 1].value) + " (line " +
                 std::to_string(os[i - 1].line) + ") then " + tt::toString(os[i].value) + " (line " +
                 std::to_string(os[i].line) + ")");
    // A cost recomputed from the last model takes precedence. The last "o" value stands in only
    // when no model was printed, which for OPT and SAT gets this far only with --no-model.
    std::optional<i128> finalCost;
    if (!vs.empty()) {
        i128 c = tt::cost(inst, vs.back().model);
        finalCost = c;
        if (!os.empty() && os.back().value != c)
            fail("wrong cost: last o line (line " + std::to_string(os.back().line) + ") says " +
                 tt::toString(os.back().value) + ", the model's " + (inst.opb ? "objective value" : "cost") +
                 " is " + tt::toString(c));
    } else if (!os.empty() && st != UNKNOWN) {
        finalCost = os.back().value;
    }

    // Against the known optimum.
    if (optimumText) {
        const std::string k = *optimumText;
        if (optimumUnsat) {
            if (st == OPT || st == SAT) fail("\"" + s + "\" but the instance is unsatisfiable");
            if (!os.empty())
                fail("o line (line " + std::to_string(os[0].line) + ") but the instance is unsatisfiable");
        } else {
            if (st == UNSAT) fail("\"" + s + "\" but the optimum is " + k);
            // Nothing can be cheaper than the optimum, so this applies to every "o" line, even
            // under "s UNKNOWN". With optimum 7, a 9 may pass here but a 6 fails.
            for (const OLine& o : os)
                if (o.value < optimum)
                    fail("o line " + tt::toString(o.value) + " (line " + std::to_string(o.line) +
                         ") is below the optimum " + k);
            // Each model's cost is recomputed, which also covers earlier models that the final
            // cost says nothing about.
            for (const VLine& v : vs) {
                i128 c = tt::cost(inst, v.model);
                if (c < optimum)
                    fail("v line " + std::to_string(v.line) + " has cost " + tt::toString(c) +
                         ", below the optimum " + k);
            }
            // Exit status 30 counts as a claim of optimality even when the status line says only
            // "s SATISFIABLE".
            bool claimsOptimum = st == OPT || (st == SAT && exitStatus && *exitStatus == 30);
            // With --exact, "s SATISFIABLE" and exit status 10 must be optimal, while 40 marks an
            // interrupted run and is let off.
            bool mustBeOptimal = claimsOptimum || (exact && st == SAT && (!exitStatus || *exitStatus != 40));
            // Without a final cost there is nothing to compare. With optimum 7, a claimed optimum
            // whose final cost is 9 fails here.
            if (mustBeOptimal && finalCost && *finalCost != optimum)
                fail(std::string(claimsOptimum ? "optimum claimed" : "run ended") + " with cost " +
                     tt::toString(*finalCost) + ", the optimum is " + k);
        }
    }

    // Reached only when no check failed; the cost is left out when neither a model nor a usable
    // "o" line supplied one.
    std::string msg = "OK " + s;
    if (finalCost) msg += ", cost " + tt::toString(*finalCost);
    msg += ", " + std::to_string(vs.size()) + " model(s), " + std::to_string(os.size()) + " o line(s)";
    std::printf("%s\n", msg.c_str());
    return 0;
}
