/*
 * Turns problem text into an Instance and evaluates assignments against it. load reads the text
 * through readFile, picks a format and hands the text to one of two parsers; each moves a cursor
 * over the whole text with a small reader struct and throws InputError with a line number at the
 * first thing it cannot read. The evaluation functions need a finished Instance and a Model with
 * an entry for each of its variables, since they index the model unchecked. firstViolated and cost
 * branch on the opb flag that parseOpb sets, and sums run in 128 bits.
 */
#include "instance.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace tt {

std::string readFile(const std::string& path) {
    // zlib passes a file without a gzip header through unchanged, so one loop serves both plain
    // and compressed input.
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) throw InputError("cannot open " + path);
    std::string text;
    std::vector<char> buf(1 << 16);
    for (;;) {
        int n = gzread(f, buf.data(), static_cast<unsigned>(buf.size()));
        if (n < 0) {
            int err = 0;
            const char* msg = gzerror(f, &err);
            // The message belongs to the gzip handle, so it is copied into a string before gzclose
            // releases it.
            std::string reason = msg ? msg : "read error";
            gzclose(f);
            throw InputError("cannot read " + path + ": " + reason);
        }
        if (n == 0) break;
        text.append(buf.data(), static_cast<size_t>(n));
    }
    gzclose(f);
    return text;
}

static bool endsWith(const std::string& s, const std::string& suffix) {
    // The length test comes first: without it the unsigned subtraction would wrap for a path
    // shorter than the suffix.
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool looksLikeOpb(const std::string& path) {
    return endsWith(path, ".opb") || endsWith(path, ".opb.gz") || endsWith(path, ".pb");
}

// ---------------------------------------------------------------------------
// WCNF: comment lines, an optional "p cnf" or "p wcnf" header (with an
// optional top weight on the header line), clause lines "weight lits 0" where
// the weight may be "h". A clause whose weight is the top weight, or "h", is
// hard; weight 0 is dropped; after "p cnf" every clause is soft with weight 1.
// A line starting with '%' ends the input (the marker that SATLIB files carry).

namespace {

// Cursor over the WCNF text. It holds only a reference, so the text must outlive the reader.
// Newlines count as white space here, so a clause may run over several lines and ends only at its
// 0.
struct WcnfReader {
    const std::string& s;
    size_t pos = 0;
    int line = 1;

    explicit WcnfReader(const std::string& text) : s(text) {}

    bool eof() const { return pos >= s.size(); }
    // The end gives -1, which no byte can equal because bytes are widened as unsigned; the cast
    // also keeps the value valid for isdigit.
    int cur() const { return eof() ? -1 : static_cast<unsigned char>(s[pos]); }
    // Must not be called at the end of the text. Moving past each byte here is what keeps line
    // correct for error messages.
    void advance() {
        if (s[pos] == '\n') ++line;
        ++pos;
    }
    static bool isWs(int c) { return c == 32 || (c >= 9 && c <= 13); }
    void skipWs() {
        while (!eof() && isWs(cur())) advance();
    }
    [[noreturn]] void fail(const std::string& what) {
        throw InputError("WCNF line " + std::to_string(line) + ": " + what);
    }
    std::string byteText() const {
        if (eof()) return "end of input";
        int c = cur();
        if (c >= 0x21 && c <= 0x7e) return std::string("'") + char(c) + "'";
        return "byte " + std::to_string(c);
    }

    // Reads a decimal weight or "h". For "h" it sets the flag and returns the largest 64-bit
    // value, so callers tell "h" from that number by the flag alone.
    u64 weight(bool* isH) {
        skipWs();
        *isH = false;
        if (eof()) fail("weight expected, got end of input");
        if (cur() == 'h') {
            advance();
            *isH = true;
            return kTopDefault;
        }
        if (!std::isdigit(cur())) fail("weight expected, got " + byteText());
        u64 v = 0;
        while (!eof() && std::isdigit(cur())) {
            u64 d = static_cast<u64>(cur() - '0');
            // Tested before multiplying, so v never wraps. With v = 1844674407370955161 a next
            // digit 5 passes and gives exactly 2^64-1, while a 6 lowers the bound to
            // 1844674407370955160 and fails.
            if (v > (kTopDefault - d) / 10) fail("weight above 2^64-1");
            v = v * 10 + d;
            advance();
        }
        return v;
    }

    long long integer() {
        skipWs();
        if (eof()) fail("integer expected, got end of input");
        bool neg = false;
        if (cur() == '-' || cur() == '+') {
            neg = cur() == '-';
            advance();
        }
        if (eof() || !std::isdigit(cur())) fail("integer expected, got " + byteText());
        long long v = 0;
        while (!eof() && std::isdigit(cur())) {
            v = v * 10 + (cur() - '0');
            // Checked after each digit, so v cannot outgrow long long however many digits follow.
            // The bound applies before the sign, so -2147483648 is refused and both a literal and
            // its negation fit in an int.
            if (v > 2147483647LL) fail("integer out of range");
            advance();
        }
        return neg ? -v : v;
    }

    // Consumes the bytes that agree and does not go back on a mismatch, which leaves the cursor on
    // the first differing byte for the caller's error message.
    bool match(const char* pat) {
        size_t i = 0;
        while (pat[i] && !eof() && cur() == static_cast<unsigned char>(pat[i])) {
            advance();
            ++i;
        }
        return pat[i] == 0;
    }
};

}  // namespace

// Looks at the first non-blank byte to tell comment, end marker, header and clause apart;
// everything else is read as a clause. nvars comes from the largest variable seen in a clause, not
// from the header.
Instance parseWcnf(const std::string& text) {
    Instance inst;
    WcnfReader r(text);
    bool weighted = true;
    // Without a top weight in the header, a clause written with weight 2^64-1 is therefore hard,
    // just like one marked "h".
    u64 top = kTopDefault;
    for (;;) {
        r.skipWs();
        if (r.eof()) break;
        int c = r.cur();
        if (c == 'c') {
            while (!r.eof() && r.cur() != '\n') r.advance();
            continue;
        }
        if (c == '%') break;
        if (c == 'p') {
            // "p cnf" byte by byte; at the first byte that differs, "wcnf" from
            // that byte on.
            const char* cnf = "p cnf";
            size_t i = 0;
            while (cnf[i] && !r.eof() && r.cur() == static_cast<unsigned char>(cnf[i])) {
                r.advance();
                ++i;
            }
            // The whole pattern matched. The two counts must be integers but are then discarded.
            if (!cnf[i]) {
                r.integer();
                r.integer();
                weighted = false;
                continue;
            }
            // For "p wcnf 3 2 10" the loop above stops with i = 2 at the "w", and the match goes
            // on from there.
            if (!r.match("wcnf")) r.fail("bad header at " + r.byteText());
            r.integer();
            r.integer();
            while (!r.eof() && (r.cur() == ' ' || r.cur() == '\t')) r.advance();
            // Only spaces and tabs were skipped, so a line end here means no top weight. Skipping
            // newlines too would take the first clause's weight for the top.
            if (!r.eof() && r.cur() != '\n' && r.cur() != '\r') {
                bool isH = false;
                top = r.weight(&isH);
            }
            continue;
        }
        Clause cl;
        // Taken before any token of the clause is read, so a clause spread over several lines
        // reports the one it starts on.
        cl.line = r.line;
        bool isH = false;
        cl.weight = weighted ? r.weight(&isH) : 1;
        for (;;) {
            long long v = r.integer();
            if (v == 0) break;
            int var = static_cast<int>(v < 0 ? -v : v);
            // Counted before the clause is sorted, so variables of a dropped weight-0 clause still
            // enlarge nvars.
            inst.nvars = std::max(inst.nvars, var);
            cl.lits.push_back(static_cast<int>(v));
        }
        // With top 10, "10 1 -2 0" goes to hard, "3 1 0" to soft and "0 2 0" to neither. After "p
        // cnf" the weighted test keeps each clause soft.
        if (weighted && (isH || cl.weight == top))
            inst.hard.push_back(std::move(cl));
        else if (cl.weight != 0)
            inst.soft.push_back(std::move(cl));
    }
    return inst;
}

// ---------------------------------------------------------------------------
// OPB, read as the solver's reader reads it: '*' comment lines, an objective
// line whose first token begins with "min:", constraint lines of terms
// "coefficient [*] name" followed by ">=", "<=" or "=" and a right-hand side,
// each ended by ";" (optional at the end of the line) and possibly followed
// by further constraints on the same line.
// Names are runs of printable non-blank characters with one trailing ';'
// removed; "~x" is a name like any other. Variables are numbered in order of
// first appearance. A name also ends at a relation or at a sign followed by
// a digit. Space, tab, carriage return, vertical tab and form feed are
// blanks; the input ends at the first NUL byte.

namespace {

// Cursor over the OPB text that writes straight into the caller's Instance; both must outlive it.
// Unlike in WCNF, a newline is not a blank, because it ends an objective or constraint line.
struct OpbReader {
    const std::string& s;
    size_t end;
    size_t pos = 0;
    int line = 1;
    Instance& inst;

    OpbReader(const std::string& text, Instance& in) : s(text), inst(in) {
        end = s.find('\0');
        if (end == std::string::npos) end = s.size();
    }

    bool atEnd() const { return pos >= end; }
    // The 0 at the end cannot be mistaken for input, since end stops before the first NUL. Callers
    // can thus compare cur() with a character or test for a digit without asking atEnd first.
    int cur() const { return atEnd() ? 0 : static_cast<unsigned char>(s[pos]); }
    static bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
    static bool isGraph(int c) { return c >= 0x21 && c <= 0x7e; }
    void skipBlanks() {
        while (!atEnd() && isBlank(cur())) ++pos;
    }
    void skipLine() {
        while (!atEnd() && cur() != '\n') ++pos;
        if (!atEnd()) {
            ++pos;
            ++line;
        }
    }
    [[noreturn]] void fail(const std::string& what) {
        throw InputError("OPB line " + std::to_string(line) + ": " + what);
    }
    std::string token() {
        size_t b = pos;
        while (!atEnd() && isGraph(cur())) ++pos;
        return s.substr(b, pos - b);
    }

    // A name is a run of graphic characters that also ends where a relation
    // or the signed coefficient of the next term begins: real files write
    // "x14-1 x8" and "x3>= 1".
    bool endsName(size_t p) const {
        int c = p < end ? static_cast<unsigned char>(s[p]) : 0;
        if (c == '<' || c == '>' || c == '=') return true;
        // In "x14-1" the "-" precedes a digit, so the name is "x14"; in "a-b" it does not, and the
        // sign stays in the name.
        return (c == '+' || c == '-') && p + 1 < end && std::isdigit(static_cast<unsigned char>(s[p + 1]));
    }
    std::string nameRun() {
        size_t b = pos;
        while (!atEnd() && isGraph(cur()) && !endsName(pos)) ++pos;
        return s.substr(b, pos - b);
    }

    // Accepts a run of signs with blanks between them, each "-" flipping the result, so "- -3"
    // reads as 3. what names the value in the error message.
    std::int64_t number(const char* what) {
        std::int64_t sign = 1;
        while (cur() == '+' || cur() == '-') {
            if (cur() == '-') sign = -sign;
            ++pos;
            skipBlanks();
        }
        if (!std::isdigit(cur())) fail(std::string(what) + " without digits");
        // Too many digits saturate at the largest 64-bit value, as a stream
        // extraction does.
        std::int64_t v = 0;
        bool saturated = false;
        while (std::isdigit(cur())) {
            int d = cur() - '0';
            if (!saturated) {
                // For 9223372036854775808 the last digit 8 gives the bound 922337203685477579, one
                // below v, so v saturates. The loop still consumes further digits to leave the
                // cursor behind the number.
                if (v > (INT64_MAX - d) / 10) {
                    saturated = true;
                    v = INT64_MAX;
                } else {
                    v = v * 10 + d;
                }
            }
            ++pos;
        }
        // v is at most INT64_MAX, so the product cannot overflow; the lowest result is -INT64_MAX.
        return sign * v;
    }

    // Keeps names and ids in step: the next number is the size of names, so names[ids[x]] is x for
    // each known name.
    int varId(const std::string& name) {
        auto it = inst.ids.find(name);
        if (it != inst.ids.end()) return it->second;
        int id = static_cast<int>(inst.names.size());
        inst.names.push_back(name);
        inst.ids.emplace(name, id);
        return id;
    }

    // Reads one term and leaves the cursor behind its name. The coefficient is required, so a bare
    // "x1" fails in number.
    Term product() {
        skipBlanks();
        Term t;
        t.coef = number("term coefficient");
        skipBlanks();
        if (cur() == '*') ++pos;
        skipBlanks();
        std::string name = nameRun();
        // A ";" is a graphic character, so nameRun takes it along when it touches the name: "x3;"
        // becomes "x3". A ";" set apart by blanks is left to the callers.
        if (!name.empty() && name.back() == ';') name.pop_back();
        if (name.empty()) fail("term without a variable name");
        t.var = varId(name);
        return t;
    }

    void objective() {
        std::string tok = token();
        if (tok.compare(0, 4, "min:") != 0) fail("invalid objective function");
        skipBlanks();
        // With nothing behind the token on its line, the terms are taken from the next line that
        // is not blank. Newlines crossed here must be counted by hand, as skipLine is not
        // involved.
        if (cur() == '\n') {
            while (!atEnd() && (cur() == '\n' || isBlank(cur()))) {
                if (cur() == '\n') ++line;
                ++pos;
            }
        }
        std::vector<Term> terms;
        for (;;) {
            skipBlanks();
            if (atEnd() || cur() == '\n') break;
            if (cur() == ';') {
                ++pos;
                continue;
            }
            terms.push_back(product());
        }
        skipLine();
        inst.hasObjective = true;
        // Assigned, not appended: a later objective line replaces an earlier one, though the
        // variables of both keep their numbers.
        inst.objective = std::move(terms);
    }

    // Reads one constraint and stores it. If another follows on the same line, it returns with the
    // cursor there and run calls it again.
    void constraint() {
        Constraint c;
        c.line = line;
        for (;;) {
            c.terms.push_back(product());
            skipBlanks();
            int c0 = cur();
            // product and skipBlanks stop at a newline, so the terms and the relation have to
            // share one line.
            if (atEnd() || c0 == '\n') fail("end of constraint line without sign");
            if (c0 == '<' || c0 == '>') {
                ++pos;
                if (cur() != '=') fail("invalid constraint sign");
                ++pos;
                c.op = c0 == '<' ? Op::LE : Op::GE;
                break;
            }
            if (c0 == '=') {
                ++pos;
                c.op = Op::EQ;
                break;
            }
        }
        skipBlanks();
        c.rhs = number("right-hand side");
        inst.constraints.push_back(std::move(c));
        // A ";" ends the constraint; another may follow on the same line.
        skipBlanks();
        const bool terminated = cur() == ';';
        if (terminated) {
            ++pos;
            skipBlanks();
        }
        if (atEnd() || cur() == '\n') {
            skipLine();
            return;
        }
        // In "+1 x1 >= 1; +1 x2 >= 1;" the first call stops at the second "+". Without the ";"
        // between them, or with something that cannot start a coefficient, the rest of the line is
        // an error.
        if (!terminated || !(cur() == '+' || cur() == '-' || std::isdigit(cur())))
            fail("text after the end of a constraint");
    }

    void run() {
        while (!atEnd()) {
            skipBlanks();
            if (atEnd()) break;
            int c = cur();
            // One byte decides the kind of line. An "m" cannot begin a constraint, since that
            // starts with a sign or a digit.
            if (c == '\n' || c == '*')
                skipLine();
            else if (c == 'm')
                objective();
            else
                constraint();
        }
    }
};

}  // namespace

Instance parseOpb(const std::string& text) {
    Instance inst;
    inst.opb = true;
    OpbReader r(text, inst);
    r.run();
    // Set only after the run, once each name in the objective and constraints has its number.
    inst.nvars = static_cast<int>(inst.names.size());
    return inst;
}

Instance load(const std::string& path, int format) {
    std::string text = readFile(path);
    // A negative format goes by the file name, 1 means OPB, and other values mean WCNF.
    bool opb = format < 0 ? looksLikeOpb(path) : format == 1;
    return opb ? parseOpb(text) : parseWcnf(text);
}

// ---------------------------------------------------------------------------

bool clauseSat(const Clause& c, const Model& m) {
    // Literals are 1-based and the model is 0-based: -3 looks at m[2] and holds when that is 0. An
    // empty clause is never satisfied.
    for (int l : c.lits) {
        int v = (l < 0 ? -l : l) - 1;
        if ((m[v] != 0) == (l > 0)) return true;
    }
    return false;
}

i128 lhs(const Constraint& c, const Model& m) {
    // Adding 64-bit coefficients in 128 bits keeps the sum exact; a variable listed twice counts
    // with both coefficients.
    i128 sum = 0;
    for (const Term& t : c.terms)
        if (m[t.var]) sum += t.coef;
    return sum;
}

bool constraintSat(const Constraint& c, const Model& m) {
    i128 l = lhs(c, m);
    switch (c.op) {
        case Op::GE:
            return l >= c.rhs;
        case Op::LE:
            return l <= c.rhs;
        case Op::EQ:
            return l == c.rhs;
    }
    return false;
}

int firstViolated(const Instance& inst, const Model& m) {
    if (inst.opb) {
        for (size_t i = 0; i < inst.constraints.size(); ++i)
            if (!constraintSat(inst.constraints[i], m)) return static_cast<int>(i);
        return -1;
    }
    for (size_t i = 0; i < inst.hard.size(); ++i)
        if (!clauseSat(inst.hard[i], m)) return static_cast<int>(i);
    return -1;
}

i128 cost(const Instance& inst, const Model& m) {
    i128 sum = 0;
    if (inst.opb) {
        for (const Term& t : inst.objective)
            if (m[t.var]) sum += t.coef;
        return sum;
    }
    // An empty soft clause cannot be satisfied, so its weight is part of each assignment's cost.
    for (const Clause& c : inst.soft)
        if (!clauseSat(c, m)) sum += c.weight;
    return sum;
}

std::string toString(i128 v) {
    if (v == 0) return "0";
    bool neg = v < 0;
    // Work on the negative side so the smallest value prints too.
    std::string out;
    // Negating a positive value always fits, whereas the smallest value has no positive
    // counterpart. For -12 the remainders -2 and -1 give "21", then "-" is added and the reversal
    // yields "-12".
    if (!neg) v = -v;
    while (v != 0) {
        int d = static_cast<int>(-(v % 10));
        out.push_back(static_cast<char>('0' + d));
        v /= 10;
    }
    if (neg) out.push_back('-');
    std::reverse(out.begin(), out.end());
    return out;
}

bool parseI128(const std::string& s, i128* out) {
    size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        neg = s[i] == '-';
        ++i;
    }
    // Rejects an empty string and a lone sign. On each false return *out keeps its old value.
    if (i == s.size()) return false;
    i128 v = 0;
    const i128 limit = i128(1) << 120;
    for (; i < s.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
        v = v * 10 + (s[i] - '0');
        // v is at most 2^120 before each step, so ten times that plus a digit stays well inside
        // 128 bits. The limit itself is still accepted.
        if (v > limit) return false;
    }
    *out = neg ? -v : v;
    return true;
}

std::string describe(const Instance&, const Clause& c) {
    std::string out = "line " + std::to_string(c.line) + ": (";
    for (size_t i = 0; i < c.lits.size(); ++i) out += (i ? " " : "") + std::to_string(c.lits[i]);
    return out + ")";
}

std::string describe(const Instance& inst, const Constraint& c) {
    std::string out = "line " + std::to_string(c.line) + ":";
    for (const Term& t : c.terms)
        out += " " + std::string(t.coef >= 0 ? "+" : "") + std::to_string(t.coef) + " " + inst.names[t.var];
    out += c.op == Op::GE ? " >= " : c.op == Op::LE ? " <= " : " = ";
    return out + std::to_string(c.rhs);
}

}  // namespace tt
