// The WCNF reader, every case read both as plain text and gzip-compressed.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

#include "MaxSATFormula.h"
#include "ParserWCNF.h"
#include "test_harness.h"

using namespace sarnek;
using harness::ChildResult;

namespace {

// Writes each input to a temporary file and passes it through a zlib handle to parseMaxSATFormula;
// zlib reads uncompressed files through the same calls, so both forms share one path. Valid inputs
// are read in the test process and the resulting formula is compared with a table row or with
// totals kept while generating the text. Inputs that must be refused are read in a child, because
// the reader then ends the process: status 3 comes with a message on standard error, status 50
// with one on standard output that ends in "s UNKNOWN".
const uint64_t kMax = UINT64_MAX;

// Reads path in-process; only for inputs that are valid.
void readInto(const std::string& path, MaxSATFormula& f) {
    gzFile in = gzopen(path.c_str(), "rb");
    // A failed ASSERT returns from this helper alone; the calling test goes on with an unfilled
    // formula.
    ASSERT_NE(in, nullptr);
    parseMaxSATFormula(in, &f, path.c_str());
    gzclose(in);
}

ChildResult readInChild(const std::string& path) {
    return harness::runInChild([&] {
        gzFile in = gzopen(path.c_str(), "rb");
        // Status 99 differs from the reader's 3 and 50 and from a normal return, so a file that
        // doesn't open can't pass for a refused one.
        if (in == nullptr) _exit(99);
        MaxSATFormula* f = new MaxSATFormula();
        parseMaxSATFormula(in, f, path.c_str());
        gzclose(in);
        // Reached just when the reader returns. Tests that compare the output exactly therefore
        // also notice input that was wrongly accepted.
        printf("c read\n");
        delete f;
    });
}

// Hard clauses come first, whatever their place in the input, and each clause ends in "0; ". An
// empty soft clause of weight 1 reads "1 0; ".
std::string clauses(const MaxSATFormula& f) {
    std::string s;
    auto put = [&s](ClauseView c) {
        for (int i = 0; i < c.size(); i++)
            s += (Corvalt::sign(c[i]) ? "-" : "") + std::to_string(Corvalt::var(c[i]) + 1) + " ";
        s += "0";
    };
    for (int i = 0; i < f.hardClauses.size(); i++) {
        s += "h ";
        put(f.hardClauses[i].clause);
        s += "; ";
    }
    for (int i = 0; i < f.softClauses.size(); i++) {
        s += std::to_string(f.softClauses[i].weight) + " ";
        put(f.softClauses[i].clause);
        s += "; ";
    }
    return s;
}

// The variable count is the highest variable that occurs, not the header's number: "p wcnf 3 2 10"
// with variables 1 and 2 gives 2. The type is 0 where the largest soft weight is 1, and 1
// otherwise, also without soft clauses.
struct ValidCase {
    const char* what;
    const char* text;
    const char* clauses;  // hard clauses first, then soft ones
    int vars;
    uint64_t sum, max;
    int type;
    uint64_t hardWeight;
    bool warning;
};

// A clause is hard if it starts with "h" or if its weight equals the top weight; a weight above it
// stays soft, as with 11 against 10. Without a top weight the largest 64-bit value plays that
// part. A top weight of 0 makes 0-weighted clauses hard; otherwise they are dropped with a
// warning, though their variables still count. After "p cnf" each clause is soft with weight 1.
const ValidCase kValid[] = {
    {"no header", "h 1 -2 0\n5 1 0\n", "h 1 -2 0; 5 1 0; ", 2, 5, 5, 1, kMax, false},
    {"no header, unit weights", "h 1 2 0\n1 -1 0\nc x\n1 2 0\n", "h 1 2 0; 1 -1 0; 1 2 0; ", 2, 2, 1, 0, kMax,
     false},
    {"top weight", "p wcnf 3 2 10\n10 1 2 0\n3 -1 0\n", "h 1 2 0; 3 -1 0; ", 2, 3, 3, 1, 10, false},
    {"no top weight", "p wcnf 3 2\n7 1 0\nh 2 0\n", "h 2 0; 7 1 0; ", 2, 7, 7, 1, kMax, false},
    {"no top weight, CRLF", "p wcnf 3 2\r\n7 1 0\r\nh 2 0\r\n", "h 2 0; 7 1 0; ", 2, 7, 7, 1, kMax, false},
    // Blanks after the clause count do not make the next line's weight the
    // top weight.
    {"blanks after the counts", "p wcnf 2 2 \t\n5 1 0\n1 2 0\n", "5 1 0; 1 2 0; ", 2, 6, 5, 1, kMax, false},
    {"blanks before the top weight", "p wcnf 2 2  \t 5\n5 1 0\n1 2 0\n", "h 1 0; 1 2 0; ", 2, 1, 1, 0, 5,
     false},
    {"header at the end", "p wcnf 2 0", "", 0, 0, 0, 1, kMax, false},
    {"top weight 0", "p wcnf 2 1 0\n0 1 2 0\n", "h 1 2 0; ", 2, 0, 0, 1, 0, false},
    {"h with a top weight", "p wcnf 2 2 10\nh 1 0\n3 2 0\n", "h 1 0; 3 2 0; ", 2, 3, 3, 1, 10, false},
    {"numeric hard weight", "18446744073709551615 1 0\n2 1 0\n", "h 1 0; 2 1 0; ", 1, 2, 2, 1, kMax, false},
    {"weight above top", "p wcnf 1 2 10\n11 1 0\n", "11 1 0; ", 1, 11, 11, 1, 10, false},
    {"p cnf", "p cnf 3 2\n1 -2 0\n2 3 0\n", "1 1 -2 0; 1 2 3 0; ", 3, 2, 1, 0, kMax, false},
    {"p cnf, CRLF and blanks", "p cnf 3 2 \r\n1 -2 0\r\n", "1 1 -2 0; ", 2, 1, 1, 0, kMax, false},
    {"tabs between the counts", "p wcnf\t2\t2\t10\n10 1 0\n3 2 0\n", "h 1 0; 3 2 0; ", 2, 3, 3, 1, 10, false},
    {"0-weighted clause", "0 1 2 0\n", "", 2, 0, 0, 1, kMax, true},
    {"one clause", "1 7 0\n", "1 7 0; ", 7, 1, 1, 0, kMax, false},
    {"comment only", "c p wcnf 1 1 1\n", "", 0, 0, 0, 1, kMax, false},
    {"comments without blank or newline", "c{x}\n3 1 0\nc end", "3 1 0; ", 1, 3, 3, 1, kMax, false},
    {"empty", "", "", 0, 0, 0, 1, kMax, false},
    {"every kind of white space", "\t2\v1\f-3\r\n0 3 1 0 0 4 0", "2 1 -3 0; 3 1 0; ", 4, 5, 3, 1, kMax, true},
    {"plus sign and empty clause", "4 +2 0\n1 0\n", "4 2 0; 1 0; ", 2, 5, 4, 1, kMax, false},
    {"largest variable", "1 -1073741823 0\n", "1 -1073741823 0; ", 1073741823, 1, 1, 0, kMax, false},
    {"largest weight sum", "9223372036854775806 1 0\n1 1 0\n", "9223372036854775806 1 0; 1 1 0; ", 1,
     9223372036854775807u, 9223372036854775806u, 1, kMax, false},
    {"leading zeros", "0007 000000000000000000000000000001 0\n", "7 1 0; ", 1, 7, 7, 1, kMax, false},
};

TEST(ParserWCNF, ReadsValidInput) {
    int n = 0;
    for (const ValidCase& c : kValid) {
        for (bool gz : {false, true}) {
            std::string path =
                harness::writeFile("valid" + std::to_string(n++) + (gz ? ".gz" : ""), c.text, gz);
            MaxSATFormula f;
            testing::internal::CaptureStdout();
            readInto(path, f);
            // Pushes buffered text into the capture before it is collected.
            fflush(stdout);
            std::string out = testing::internal::GetCapturedStdout();
            std::string what = std::string(c.what) + (gz ? " (gzip)" : "");
            EXPECT_EQ(clauses(f), c.clauses) << what;
            EXPECT_EQ(f.nHard(), f.hardClauses.size()) << what;
            EXPECT_EQ(f.nSoft(), f.softClauses.size()) << what;
            EXPECT_EQ(f.nVars(), c.vars) << what;
            EXPECT_EQ(f.getSumWeights(), c.sum) << what;
            EXPECT_EQ(f.getMaximumWeight(), c.max) << what;
            EXPECT_EQ(f.getProblemType(), c.type) << what;
            EXPECT_EQ(f.getHardWeight(), c.hardWeight) << what;
            // Checked in both directions: a warning that appears without a reason fails as well.
            EXPECT_EQ(out.find("c WARNING: a 0-weighted clause is ignored\n") != std::string::npos, c.warning)
                << what << ": " << out;
        }
    }
}

struct ErrorCase {
    const char* what;
    std::string text;
    int status;
    const char* out;  // standard output, exactly
    const char* err;  // standard error, exactly
};

const char* const kMissingCount = "c PARSE ERROR! Missing count on the \"p\" line\ns UNKNOWN\n";

// For a number out of range the message names the digit that takes it over the limit: 1073741824
// is one above the largest variable, so its last digit 4 is reported. Input that ends too early is
// reported as the character \xff. Unknown headers and missing counts end with status 50, bad
// characters and numbers in clauses or in the top weight with 3.
const ErrorCase kErrors[] = {
    {"unknown header", "p dimacs 3 2\n1 1 0\n", 50, "c PARSE ERROR! Unexpected char: d\ns UNKNOWN\n", ""},
    {"header cut short", "p wcn", 50, "c PARSE ERROR! Unexpected char: \xff\ns UNKNOWN\n", ""},
    {"letter in a clause", "5 1 x 0\n", 3, "", "PARSE ERROR! Unexpected char: x\n"},
    {"clause without its 0", "5 1 2", 3, "", "PARSE ERROR! Unexpected char: \xff\n"},
    {"sign at the end", "5 1 -", 3, "", "PARSE ERROR! Unexpected char: \xff\n"},
    {"sign without digits", "5 1 - 2 0\n", 3, "", "PARSE ERROR! Unexpected char:  \n"},
    {"weight above 2^64-1", "18446744073709551616 1 0\n", 3, "", "PARSE ERROR! Unexpected char: 6\n"},
    {"very long weight", "1" + std::string(400, '9') + " 1 0\n", 3, "", "PARSE ERROR! Unexpected char: 9\n"},
    {"variable beyond range", "1 1073741824 0\n", 3, "", "PARSE ERROR! Unexpected char: 4\n"},
    {"very long literal", "1 -" + std::string(400, '7') + " 0\n", 3, "", "PARSE ERROR! Unexpected char: 7\n"},
    {"negative weight", "-5 1 0\n", 3, "", "PARSE ERROR! Unexpected char: -\n"},
    {"bad top weight", "p wcnf 2 2 x\n", 3, "", "PARSE ERROR! Unexpected char: x\n"},
    // Both counts belong to the header line; the next line is not read for them.
    {"p wcnf without the clause count", "p wcnf 2\n5 1 0\n3 -1 0\n", 50, kMissingCount, ""},
    {"p cnf without the clause count", "p cnf 2\n1 -2 0\n", 50, kMissingCount, ""},
    {"p cnf without counts", "p cnf\n1 -2 0\n", 50, kMissingCount, ""},
    {"p wcnf without counts, CRLF", "p wcnf\r\n5 1 0\r\n", 50, kMissingCount, ""},
    {"p wcnf without the clause count, blanks", "p wcnf 2 \t\r\n5 1 0\n", 50, kMissingCount, ""},
    {"p cnf cut short after a count", "p cnf 2", 50, kMissingCount, ""},
    {"h after p cnf", "p cnf 1 1\nh 1 0\n", 3, "", "PARSE ERROR! Unexpected char: h\n"},
    {"percent line", "p cnf 1 1\n1 0\n%\n0\n", 3, "", "PARSE ERROR! Unexpected char: %\n"},
    {"binary junk", std::string("\x01\x02\x03", 3), 3, "", "PARSE ERROR! Unexpected char: \x01\n"},
};

TEST(ParserWCNF, MalformedInputEndsWithItsStatus) {
    int n = 0;
    for (const ErrorCase& c : kErrors) {
        for (bool gz : {false, true}) {
            std::string path =
                harness::writeFile("bad" + std::to_string(n++) + (gz ? ".gz" : ""), c.text, gz);
            ChildResult r = readInChild(path);
            std::string what = std::string(c.what) + (gz ? " (gzip)" : "");
            EXPECT_TRUE(r.exited) << what;
            EXPECT_EQ(r.status, c.status) << what;
            EXPECT_EQ(r.out, c.out) << what;
            EXPECT_EQ(r.err, c.err) << what;
        }
    }
}

TEST(ParserWCNF, SoftWeightsSummingTo2To63AreRefused) {
    // The first weight is 2^63 - 1, the largest sum allowed, and the second adds 1. Neither equals
    // the top weight 5, so both are soft.
    std::string path = harness::writeFile("sum63", "p wcnf 1 2 5\n9223372036854775807 1 0\n1 -1 0\n");
    ChildResult r = readInChild(path);
    EXPECT_EQ(r.status, 50);
    EXPECT_EQ(r.out.compare(0, 9, "c Error: "), 0) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - 10), "s UNKNOWN\n");
}

// A damaged or unreadable input must never be solved as if it had ended
// early: that could report an optimum of the wrong formula.
TEST(ParserWCNF, ReadErrorsAreNotTheEndOfInput) {
    std::string text;
    std::mt19937 rng(7);
    while (text.size() < 200000)
        text += std::to_string(rng() % 100 + 1) + " " + std::to_string(int(rng() % 500) + 1) + " -" +
                std::to_string(int(rng() % 500) + 1) + " 0\n";
    std::string good = harness::readFile(harness::writeFile("whole.gz", text, true));
    // Keeps the byte range damaged below and the cut in the middle well inside the compressed
    // data.
    ASSERT_GT(good.size(), 1000u);

    std::string truncated = good.substr(0, good.size() / 2);
    std::string badCrc = good;
    // A gzip file ends in eight bytes, four of CRC-32 and then four of length. The sixth byte from
    // the end is in the CRC, the second from the end in the length. The data before them still
    // unpacks, so the damage shows only when the trailer is checked.
    badCrc[badCrc.size() - 6] ^= 0x55;  // inside the CRC-32 of the trailer
    std::string badLength = good;
    badLength[badLength.size() - 2] ^= 0x01;  // inside the length of the trailer
    std::string badData = good;
    // The gzip header written by zlib takes ten bytes, so this range hits the deflate data.
    for (size_t i = 40; i < 80; i++) badData[i] = char(0xff);
    std::string noTrailer = good.substr(0, good.size() - 8);

    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"truncated", harness::writeFile("truncated.gz", truncated)},
        {"bad CRC", harness::writeFile("badcrc.gz", badCrc)},
        {"bad length", harness::writeFile("badlen.gz", badLength)},
        {"corrupt deflate data", harness::writeFile("baddata.gz", badData)},
        {"trailer missing", harness::writeFile("notrailer.gz", noTrailer)},
        {"directory", harness::tempDir()},
    };
    // The directory can be opened but not read, so it covers a failing read that has nothing to do
    // with compression. Status 50 rather than 99 shows that the open succeeded.
    for (const auto& c : cases) {
        ChildResult r = readInChild(c.path);
        EXPECT_TRUE(r.exited) << c.what;
        EXPECT_EQ(r.status, 50) << c.what << "\n" << r.out << r.err;
        // "c Error: cannot read " has 21 characters; the 22nd is the first character of the path,
        // so the message must go on with the file name.
        EXPECT_EQ(r.out.compare(0, 22, "c Error: cannot read " + c.path.substr(0, 1)), 0)
            << c.what << ": " << r.out;
        EXPECT_EQ(r.out.substr(r.out.size() - 10), "s UNKNOWN\n") << c.what;
    }
}

// Several MiB of random clauses put numbers, signs, "h" and comments across
// every kind of block boundary, and make both clause arenas grow many times
// in the middle of a clause; the clauses and totals must be what was
// written. A 0-weighted clause now and then is dropped from the arena it was
// read into.
TEST(ParserWCNF, NumbersAcrossBlockBoundaries) {
    std::mt19937_64 rng(12345);
    // The header's counts disagree with what follows, where variables go up to 100000, so the
    // reader has to take its numbers from the clauses.
    std::string text = "c generated\np wcnf 1000 99 1000000007\n";
    std::string hardRead, softRead;  // in the form of clauses()
    uint64_t sum = 0, max = 0, lits = 0;
    int hard = 0, soft = 0, vars = 0;
    while (text.size() < (size_t(5) << 20)) {
        int kind = int(rng() % 10);
        if (kind == 0) {
            text += "c " + std::string(rng() % 300, 'z') + "\n";
            continue;
        }
        bool isHard = kind == 1;
        // About a third of the weights go up to 10^12, which mixes long and short numbers. Even a
        // million such clauses add up to 10^18, below the limit of 2^63 - 1.
        uint64_t w = rng() % 3 == 0 ? rng() % 1000000000000ull + 1 : rng() % 9 + 1;
        if (!isHard && rng() % 2000 == 0) w = 0;
        // A hard clause is written either as "h" or with the top weight; both must read back as
        // "h".
        text += isHard ? (rng() % 2 ? "h" : "1000000007") : std::to_string(w);
        std::string read = isHard ? "h " : std::to_string(w) + " ";
        int n = int(rng() % 6);
        for (int i = 0; i < n; i++) {
            int v = int(rng() % 100000) + 1;
            vars = std::max(vars, v);
            std::string lit = (rng() % 2 ? "-" : "") + std::to_string(v);
            text += std::string(rng() % 2 ? " " : "\t ") + lit;
            read += lit + " ";
        }
        // One time in four no newline follows the closing 0, so the next clause or comment starts
        // on the same line.
        text += rng() % 4 ? " 0\n" : " 0 ";
        read += "0; ";
        if (isHard) {
            hard++;
            hardRead += read;
        } else if (w != 0) {
            soft++;
            sum += w;
            max = std::max(max, w);
            softRead += read;
        } else {
            // A dropped clause adds nothing to the literal total, but its variables were already
            // counted above, as the reader is expected to do.
            continue;
        }
        lits += uint64_t(n);
    }
    for (bool gz : {false, true}) {
        MaxSATFormula f;
        testing::internal::CaptureStdout();
        readInto(harness::writeFile(gz ? "big.gz" : "big", text, gz), f);
        // The text is discarded; capturing keeps the warnings about 0-weighted clauses out of the
        // test output.
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(f.nHard(), hard);
        EXPECT_EQ(f.nSoft(), soft);
        EXPECT_EQ(f.nVars(), vars);
        EXPECT_EQ(f.getSumWeights(), sum);
        EXPECT_EQ(f.getMaximumWeight(), max);
        EXPECT_EQ(f.nTotalLitCount(), lits);
        // Comparing inside EXPECT_TRUE keeps a failure from printing two strings of several MiB.
        // The hard clauses go first because clauses() lists them first.
        EXPECT_TRUE(clauses(f) == hardRead + softRead) << (gz ? "gzip" : "plain");
    }
}

}  // namespace
