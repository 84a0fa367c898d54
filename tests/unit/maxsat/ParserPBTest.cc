// The OPB reader: what each kind of line files into the formula, that the
// filed constraints mean what the line says, and every error path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MaxSATFormula.h"
#include "ParserPB.h"
#include "test_harness.h"

using namespace sarnek;
using Corvalt::Lit;
using harness::ChildResult;

namespace {

// Writes OPB text to temporary files, has ParserPB read them and compares the resulting formula
// with what the text says. readText chains the steps: it writes the file, lets readInto parse it
// with output captured, and returns the formula as one line from dump, which shows literals by
// variable name. A second check ignores the form of the filed records and evaluates them on all
// eight assignments of three variables. Input that must be refused ends the process, so those
// cases run in a child and are judged by exit status and last lines.
std::string name(const MaxSATFormula& f, Lit l) {
    return (Corvalt::sign(l) ? "-" : "") + f.varToName.at(Corvalt::var(l));
}

// An empty list gives an empty string, so a clause without literals appears as hard().
std::string names(const MaxSATFormula& f, ClauseView ls) {
    std::string s;
    for (int i = 0; i < ls.size(); i++) s += (i ? " " : "") + name(f, ls[i]);
    return s;
}

// The two vectors run in parallel. Coefficients are unsigned, so a negative term appears as a
// positive coefficient on the negated literal.
std::string weighted(const MaxSATFormula& f, const Corvalt::vec<uint64_t>& cs, const Corvalt::vec<Lit>& ls) {
    std::string s;
    for (int i = 0; i < ls.size(); i++) s += (i ? " " : "") + std::to_string(cs[i]) + "*" + name(f, ls[i]);
    return s;
}

// The whole formula in one line: variables in index order, then what was
// filed, then the objective.
std::string dump(const MaxSATFormula& f) {
    std::string s = "vars(";
    // Only variable 0 goes without a leading blank, which works because the reader names its
    // variables from index 0 upwards.
    for (const auto& kv : f.varToName) s += (kv.first ? " " : "") + kv.second;
    s += ")";
    for (int i = 0; i < f.hardClauses.size(); i++) s += " hard(" + names(f, f.hardClauses[i].clause) + ")";
    for (int i = 0; i < f.cardConstraints.size(); i++)
        s += " card(" + names(f, f.cardConstraints[i]->lits) +
             " <= " + std::to_string(f.cardConstraints[i]->rhs) + ")";
    // The relation is written as <= without looking at the sign field; the test that evaluates
    // assignments checks that field.
    for (int i = 0; i < f.pbConstraints.size(); i++)
        s += " pb(" + weighted(f, f.pbConstraints[i]->coeffs, f.pbConstraints[i]->lits) +
             " <= " + std::to_string(f.pbConstraints[i]->rhs) + ")";
    // A missing objective adds nothing, while an empty one shows as min( + 0), so the two can be
    // told apart.
    if (f.objective != nullptr)
        s += " min(" + weighted(f, f.objective->coeffs, f.objective->lits) + " + " +
             std::to_string(f.objective->constant) + ")";
    return s;
}

void readInto(const std::string& path, MaxSATFormula& f) {
    ParserPB reader;
    // The reader fills the caller's formula, which has to be set before parse and stay alive
    // during it.
    reader.setFormula(&f);
    testing::internal::CaptureStdout();
    EXPECT_EQ(reader.parse(path.c_str()), 0);
    // Pushes buffered output through to the captured stream before it is read back.
    fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    // Compares exactly the 16 characters of the prefix, since the path after it changes with the
    // temporary folder.
    EXPECT_EQ(out.compare(0, 16, "c Instance file "), 0) << out;
}

std::string readText(const std::string& text) {
    // Gives every call its own file name, so no case reads the text of another.
    static int n = 0;
    MaxSATFormula f;
    readInto(harness::writeFile("opb" + std::to_string(n++) + ".opb", text), f);
    return dump(f);
}

TEST(ParserPB, FilesEachKindOfLine) {
    // A negative term is rewritten with the negated literal: -3*x2 equals 3*(-x2) - 3, which is
    // where the objective constant -3 comes from. The same step turns x1 - x2 = 0 into x1 + (-x2)
    // = 1. An equality is filed twice, first as at least and then as at most, so that one yields
    // the clauses (x1 -x2) and (-x1 x2).
    const struct {
        const char* what;
        // A std::string with an explicit length, because one row has a NUL in the middle: 13
        // characters before it, the NUL and 8 after it make 22.
        std::string text;
        // Null only for the row with the 300-character name, whose expected line is put together
        // in the loop.
        const char* expected;
    } cases[] = {
        {"objective", "min: +2 x1 -3 x2 ;\n", "vars(x1 x2) min(2*x1 3*-x2 + -3)"},
        {"objective on the next line", "min:\n\n+1 x1 +2 x2 ;\n+1 x2 >= 1 ;\n",
         "vars(x1 x2) hard(x2) min(1*x1 2*x2 + 0)"},
        {"objective glued to min:", "min:+2 x1 -1 x2;\n", "vars(x1 x2) min(2*x1 1*-x2 + -1)"},
        {"blanks after the objective's ;", "min: +1 x1 ;  \t\n", "vars(x1) min(1*x1 + 0)"},
        {"empty objective", "min: ;\n", "vars() min( + 0)"},
        {"a later objective replaces the first", "min: +1 a ;\nmin: +2 b ;\n", "vars(a b) min(2*b + 0)"},
        {"at least one", "+1 x1 +1 x2 >= 1 ;\n", "vars(x1 x2) hard(x1 x2)"},
        {"weighted at most", "+3 x1 +2 x2 <= 4 ;\n", "vars(x1 x2) pb(3*x1 2*x2 <= 4)"},
        {"negative term", "-1 x1 >= -1 ;\n", "vars(x1) card(x1 <= 1)"},
        {"unit equality", "+1 x1 +1 x2 = 1 ;\n", "vars(x1 x2) hard(x1 x2) hard(-x1 -x2)"},
        {"weighted equality", "+2 x1 +1 x2 = 2 ;\n", "vars(x1 x2) pb(2*-x1 1*-x2 <= 1) pb(2*x1 1*x2 <= 2)"},
        {"at least two of three", "+1 a +1 b +1 c >= 2 ;\n", "vars(a b c) card(-a -b -c <= 1)"},
        {"name ending in ;", "min: +1 x3;\n", "vars(x3) min(1*x3 + 0)"},
        {"tilde is part of a name", "+1 ~x3 +1 x3 >= 1 ;\n", "vars(~x3 x3) hard(~x3 x3)"},
        {"comments and empty lines", "* #variable= 0\n   * indented\n\n  \n", "vars()"},
        {"no final newline", "+1 x1 >= 1 ;", "vars(x1) hard(x1)"},
        {"CRLF and a blank CRLF line", "+1 x1 >= 1 ;\r\n\r\n+1 x2 >= 1 ;\r\n",
         "vars(x1 x2) hard(x1) hard(x2)"},
        {"tabs and double blanks", "+1\tx1  +1 \t x2\t>=\t1\t;\n", "vars(x1 x2) hard(x1 x2)"},
        {"names glued to signs and relations", "-1 x1 -1 x14-1 x8>= -2 ;\n",
         "vars(x1 x14 x8) hard(-x1 -x14 -x8)"},
        {"; right after the number", "+1 x1 +1 x2 >= 1;\n", "vars(x1 x2) hard(x1 x2)"},
        {"star between coefficient and name", "+2 *x1 +1*x2 >= 2 ;\n", "vars(x1 x2) pb(2*-x1 1*-x2 <= 1)"},
        {"signs with blanks", "- 2 x1 + 3 x2 >= 1 ;\n", "vars(x1 x2) pb(2*x1 3*-x2 <= 2)"},
        {"mixed-sign equality", "+1 x1 -1 x2 = 0 ;\n", "vars(x1 x2) hard(x1 -x2) hard(-x1 x2)"},
        {"two constraints on one line", "+1 x1 >= 1 ; +1 x2 >= 1 ;\n", "vars(x1 x2) hard(x1) hard(x2)"},
        {"three on one line, the last unterminated", "+1 a >= 1 ;-1 b >= 0;+2 c +1 a <= 2\n",
         "vars(a b c) hard(a) hard(-b) pb(2*c 1*a <= 2)"},
        {"NUL ends the input", std::string("+1 x1 >= 1 ;\n\0junk >=\n", 22), "vars(x1) hard(x1)"},
        {"long name", "+1 " + std::string(300, 'n') + " >= 1 ;\n", nullptr},
        {"long number", "+" + std::string(300, '0') + "2 x1 +1 x2 >= 2 ;\n",
         "vars(x1 x2) pb(2*-x1 1*-x2 <= 1)"},
        {"impossible constraint", "+1 x1 +1 x2 >= 3 ;\n", "vars(x1 x2) card(-x1 -x2 <= -1)"},
    };
    for (const auto& c : cases) {
        std::string expected =
            c.expected ? c.expected
                       : "vars(" + std::string(300, 'n') + ") hard(" + std::string(300, 'n') + ")";
        EXPECT_EQ(readText(c.text), expected) << c.what;
    }
}

// The filed records are checked against the line's own meaning on every
// assignment, so a wrong reversal or a late copy of an equality shows up.
TEST(ParserPB, FiledConstraintsMeanTheLine) {
    const struct {
        // A zero coefficient is still written out, so each line mentions all three variables.
        std::vector<int64_t> coeffs;  // over x1, x2, x3
        const char* op;
        int64_t rhs;
    } cases[] = {
        {{2, 1, 0}, "=", 2},      {{1, -1, 0}, "=", 0},    {{3, -2, 1}, "=", 1},   {{2, 3, 4}, ">=", 5},
        {{2, 3, 4}, "<=", 5},     {{-2, -3, 4}, ">=", -1}, {{-2, -3, 4}, "<=", 0}, {{1, 1, 1}, "<=", 2},
        {{1, 1, 1}, ">=", 2},     {{1, 1, 1}, "=", 3},     {{5, 5, 5}, ">=", 16},  {{1, 2, 3}, "<=", -1},
        {{-1, -1, -1}, ">=", -1}, {{4, -4, 2}, "=", 2},    {{1, 1, 1}, ">=", 0},   {{7, 7, 0}, "<=", 100},
    };
    int n = 0;
    for (const auto& c : cases) {
        std::string line;
        // std::to_string supplies the minus sign but no plus, so the plus is added by hand: {2, 1,
        // 0} with "=" and 2 becomes "+2 x1 +1 x2 +0 x3 = 2 ;".
        for (size_t i = 0; i < c.coeffs.size(); i++)
            line += (c.coeffs[i] >= 0 ? "+" : "") + std::to_string(c.coeffs[i]) + " x" +
                    std::to_string(i + 1) + " ";
        line += std::string(c.op) + " " + std::to_string(c.rhs) + " ;\n";
        MaxSATFormula f;
        readInto(harness::writeFile("sem" + std::to_string(n++) + ".opb", line), f);
        // The evaluation below equates variable i with x(i+1), which needs all three to exist,
        // created in the order of the line.
        ASSERT_EQ(f.nVars(), 3) << line;

        // Bit i of a is the value of x(i+1), so a = 5 means x1 and x3 true and x2 false.
        for (int a = 0; a < 8; a++) {
            // A literal is true when the bit of its variable differs from its sign: a negated
            // literal holds for a 0 bit.
            auto value = [&](Lit l) { return bool((a >> Corvalt::var(l)) & 1) != Corvalt::sign(l); };
            int64_t sum = 0;
            // Evaluates the original line directly from its signed coefficients, independently of
            // anything the reader filed.
            for (int i = 0; i < 3; i++) sum += ((a >> i) & 1) ? c.coeffs[i] : 0;
            bool expected = std::string(c.op) == "="    ? sum == c.rhs
                            : std::string(c.op) == ">=" ? sum >= c.rhs
                                                        : sum <= c.rhs;
            // All filed records must hold together; a formula with no record at all accepts every
            // assignment.
            bool holds = true;
            for (int i = 0; i < f.hardClauses.size(); i++) {
                // Starting from false makes an empty clause unsatisfied, as it should be for a
                // constraint that cannot be met.
                bool sat = false;
                for (int j = 0; j < f.hardClauses[i].clause.size(); j++)
                    sat |= value(f.hardClauses[i].clause[j]);
                holds &= sat;
            }
            for (int i = 0; i < f.cardConstraints.size(); i++) {
                // Counts the true literals. The bound may be negative, and then no assignment
                // passes.
                int64_t t = 0;
                for (int j = 0; j < f.cardConstraints[i]->lits.size(); j++)
                    t += value(f.cardConstraints[i]->lits[j]);
                holds &= t <= f.cardConstraints[i]->rhs;
            }
            for (int i = 0; i < f.pbConstraints.size(); i++) {
                const PB& p = *f.pbConstraints[i];
                // The sum below is compared with <=, which is right only for a record whose sign
                // is true.
                EXPECT_TRUE(p.sign);
                int64_t t = 0;
                // The unsigned coefficient is converted before the addition, so the sum stays
                // signed and compares correctly with a negative bound.
                for (int j = 0; j < p.lits.size(); j++) t += value(p.lits[j]) ? int64_t(p.coeffs[j]) : 0;
                holds &= t <= p.rhs;
            }
            EXPECT_EQ(holds, expected) << line << "assignment " << a;
        }
    }
}

TEST(ParserPB, FileOfAPageMultipleIsReadSafely) {
    // A file that fills its last 4096-byte page leaves no zero-filled tail in a memory mapping, so
    // the end of the text cannot be found by running into such a zero.
    std::string text = "+1 x1 >= 1 ;\n*";
    // The 14 characters so far, 4081 fillers and the newline make 4096.
    text += std::string(4096 - text.size() - 1, 'p') + "\n";
    ASSERT_EQ(text.size(), 4096u);
    EXPECT_EQ(readText(text), "vars(x1) hard(x1)");
    // Two full pages this time, 14 + 8178 bytes, and the last byte belongs to a comment that no
    // newline closes.
    std::string noNewline = "+1 x1 >= 1 ;\n*" + std::string(8192 - 14, 'q');
    ASSERT_EQ(noNewline.size(), 8192u);
    EXPECT_EQ(readText(noNewline), "vars(x1) hard(x1)");
}

TEST(ParserPB, InfoLinesComeFirst) {
    std::string path = harness::writeFile("info.opb", "+1 x1 >= 1 ;\n");
    // The child gives the complete output, so the comparison below also fails on an extra line
    // before, between or after the two.
    ChildResult r = harness::runInChild([&] {
        MaxSATFormula f;
        ParserPB reader(&f);
        reader.parse(path.c_str());
    });
    EXPECT_EQ(r.status, 0);
    // The text written above is 13 bytes long, counting its newline.
    EXPECT_EQ(r.out, "c Instance file " + path + "\nc File size is 13 bytes.\n");
}

TEST(ParserPB, MalformedInputEndsWithStatus50) {
    // Nothing in these tests creates this name, so opening it has to fail.
    const std::string missing = harness::tempDir() + "/no-such-file.opb";
    const std::string empty = harness::writeFile("empty.opb", "");
    const std::string dir = harness::tempDir();
    // The number rows sit at the edge of 64 bits. In the bound from negative terms, moving both
    // terms to negated literals raises the bound from 0 to 2^63 - 1 + 9; in the <= row the
    // coefficients already sum to 2^63.
    const struct {
        const char* what;
        std::string pathOrText;
        // True hands pathOrText to the reader as it is; false writes it to a new file first.
        bool isPath;
        // Null where the message contains the path, which is known only at run time and filled in
        // below.
        const char* message;  // the line before "s UNKNOWN"
    } cases[] = {
        {"missing file", missing, true, nullptr},
        {"empty file", empty, true, nullptr},
        {"directory", dir, true, nullptr},
        {"> then blank", "+1 x1 > = 1\n", false, "c Error: invalid constraint sign."},
        {"< alone", "+1 x1 < 1\n", false, "c Error: invalid constraint sign."},
        {"no relation", "+1 x1 +1 x2\n", false, "c Error: end of constraint line without sign"},
        {"no relation, CRLF", "+1 x1 +1 x2\r\n", false, "c Error: end of constraint line without sign"},
        {"no relation at the end", "+1 x1", false, "c Error: end of constraint line without sign"},
        {"maximisation", "max: +1 x1 ;\n", false, "c Error: Invalid objective function "},
        {"bare name", "x1 >= 1 ;\n", false,
         "c Error: unexpected character 'x' where a term (a coefficient and a variable) should begin"},
        {"product of two variables", "+1 x1 x2 >= 1 ;\n", false,
         "c Error: unexpected character 'x' where a term (a coefficient and a variable) should begin"},
        {"sign without digits", "+ x1 >= 1 ;\n", false,
         "c Error: unexpected character 'x' where the coefficient of a term should be"},
        {"term without a name", "+1 >= 1 ;\n", false,
         "c Error: a term of the OPB input has no variable name"},
        {"objective term without a name", "min: +1 ;\n", false,
         "c Error: a term of the OPB input has no variable name"},
        {"right-hand side missing", "+1 x1 >= ;\n", false,
         "c Error: unexpected character ';' where the right-hand side of a constraint should be"},
        {"==", "+1 x1 == 1 ;\n", false,
         "c Error: unexpected character '=' where the right-hand side of a constraint should be"},
        {"right-hand side is a name", "+1 x1 >= x ;\n", false,
         "c Error: unexpected character 'x' where the right-hand side of a constraint should be"},
        {"UTF-8 byte", "+1 x1 \xc3\xa9 >= 1 ;\n", false,
         "c Error: unexpected byte 0xc3 where a term (a coefficient and a variable) should begin"},
        {"gzip data", std::string("\x1f\x8b\x08\x00", 4), false,
         "c Error: unexpected byte 0x1f where a term (a coefficient and a variable) should begin"},
        {"objective junk", "min: +1 x1 \x01\n", false,
         "c Error: unexpected byte 0x01 where a term (a coefficient and a variable) should begin"},
        {"text after the right-hand side", "+1 x1 >= 1 ; anything\n", false,
         "c Error: unexpected character 'a' after the end of a constraint"},
        {"a second constraint without ;", "+1 x1 >= 1 +1 x2 >= 1\n", false,
         "c Error: unexpected character '+' after the end of a constraint"},
        {"a comment after the constraint", "+1 x1 >= 1 ; * note\n", false,
         "c Error: unexpected character '*' after the end of a constraint"},
        {"coefficient beyond 2^63-1", "+9223372036854775808 x1 >= 1 ;\n", false,
         "c Error: a number or sum in the OPB input leaves the signed 64-bit range"},
        {"coefficient sum", "+9223372036854775807 x1 +1 x2 >= 1 ;\n", false,
         "c Error: the coefficients of a pseudo-Boolean constraint sum beyond 64 bits"},
        {"bound from negative terms", "-9223372036854775807 x1 -9 x2 >= 0 ;\n", false,
         "c Error: a number or sum in the OPB input leaves the signed 64-bit range"},
        {"<= reversal", "+9223372036854775807 x1 +1 x2 <= 0 ;\n", false,
         "c Error: a number or sum in the OPB input leaves the signed 64-bit range"},
        {"objective constant", "min: -9223372036854775807 x1 -9 x2 ;\n", false,
         "c Error: a number or sum in the OPB input leaves the signed 64-bit range"},
    };
    int n = 0;
    for (const auto& c : cases) {
        std::string path =
            c.isPath ? c.pathOrText : harness::writeFile("err" + std::to_string(n++) + ".opb", c.pathOrText);
        ChildResult r = harness::runInChild([&] {
            MaxSATFormula f;
            ParserPB reader(&f);
            reader.parse(path.c_str());
            // Printed only if parse returns; it would then stand at the end of the output in place
            // of the error.
            printf("c read\n");
        });
        std::string message;
        // A missing file fails when it is opened, whereas the empty file and the directory get
        // past that and fail when their content is to be loaded, hence two different messages.
        if (c.message != nullptr)
            message = c.message;
        else if (path == missing)
            message = "c Error: Unable to open input stream for file " + path;
        else
            message = "c Error: Unable to put in memory file " + path;
        EXPECT_TRUE(r.exited) << c.what;
        EXPECT_EQ(r.status, 50) << c.what << ": " << r.out;
        // 11 is the newline after the message plus the 10 characters of the verdict line. Without
        // this check a short output would make the subtraction below wrap and substr throw.
        ASSERT_GE(r.out.size(), message.size() + 11) << c.what << ": " << r.out;
        // Compares only the end of the output, because information lines about the file may come
        // before the error.
        EXPECT_EQ(r.out.substr(r.out.size() - message.size() - 11), message + "\ns UNKNOWN\n") << c.what;
    }
}

}  // namespace
