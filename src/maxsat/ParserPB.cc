#include "ParserPB.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "System.h"

using Corvalt::beginAnswer;
using Corvalt::exitUnknown;
using Corvalt::Lit;
using Corvalt::mkLit;

namespace sarnek {

// The whole file is read into a private buffer with one NUL byte appended,
// so the scanner needs no bounds tests: every loop stops at the NUL, which
// ends the input. (A mapping of size + 1 bytes would fault on a file whose
// size is a multiple of the page size.)
//
// Every step either consumes a byte or ends with an error, so no input can
// make the reader loop. Arithmetic on coefficients and bounds is checked:
// a wrapped sum would state a different constraint.

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
bool isDigit(char c) { return unsigned((unsigned char)c - '0') <= 9; }
bool isGraphic(char c) { return (unsigned char)c >= 0x21 && (unsigned char)c <= 0x7e; }

bool endsName(const char* p) {
    if (*p == '<' || *p == '>' || *p == '=') return true;
    return (*p == '+' || *p == '-') && isDigit(p[1]);
}

[[noreturn]] void overflow() {
    inputError("a number or sum in the OPB input leaves the signed 64-bit range");
}

int64_t checkedAdd(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_add_overflow(a, b, &r)) overflow();
    return r;
}

[[noreturn]] void fileError(const char* what, const char* path) {
    beginAnswer();
    printf("c Error: %s%s\n", what, path);
    exitUnknown("", 50);
}

}  // namespace

ParserPB::~ParserPB() {}

void ParserPB::skipBlanks() {
    while (isBlank(*cur_)) cur_++;
}

void ParserPB::readUntilEndOfLine() {
    while (*cur_ != 0 && *cur_ != '\n') cur_++;
    if (*cur_ == '\n') cur_++;
}

// What may follow a right-hand side: the ";" that ends the constraint, then
// the end of the line or, after the ";", the first term of another
// constraint on the same line, which the caller's loop reads next. Anything
// else is refused: a constraint skipped unread would let a model through
// that violates it.
void ParserPB::endConstraint() {
    skipBlanks();
    const bool terminated = *cur_ == ';';
    if (terminated) {
        cur_++;
        skipBlanks();
    }
    if (*cur_ == 0) return;
    if (*cur_ == '\n') {
        cur_++;
        return;
    }
    const bool termFollows = *cur_ == '+' || *cur_ == '-' || isDigit(*cur_);
    if (!terminated || !termFollows) unexpected("after the end of a constraint");
}

void ParserPB::unexpected(const char* where) {
    char text[160];
    unsigned char c = (unsigned char)*cur_;
    if (isGraphic(*cur_))
        snprintf(text, sizeof text, "unexpected character '%c' %s", c, where);
    else
        snprintf(text, sizeof text, "unexpected byte 0x%02x %s", c, where);
    inputError(text);
}

int ParserPB::parse(const char* path) {
    fd_ = open(path, O_RDONLY);
    if (fd_ < 0) {
        beginAnswer();
        printf("c Error: Unable to open input stream for file %s\n", path);
        exitUnknown("", 50);
    }
    printf("c Instance file %s\n", path);
    fflush(stdout);

    struct stat st;
    if (fstat(fd_, &st) != 0) fileError("Unable to get size of file ", path);
    printf("c File size is %lld bytes.\n", (long long)st.st_size);
    fflush(stdout);

    if (st.st_size <= 0 || (unsigned long long)st.st_size >= (unsigned long long)SIZE_MAX)
        fileError("Unable to put in memory file ", path);
    size_t size = (size_t)st.st_size;
    char* text = static_cast<char*>(malloc(size + 1));
    if (text == nullptr) fileError("Unable to put in memory file ", path);
    size_t got = 0;
    while (got < size) {
        ssize_t r = read(fd_, text + got, size - got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) fileError("Unable to put in memory file ", path);
        if (r == 0) break;  // the file shrank while being read
        got += (size_t)r;
    }
    if (got == 0) fileError("Unable to put in memory file ", path);
    text[got] = 0;

    cur_ = text;
    while (*cur_ != 0) parseLine();

    free(text);
    cur_ = nullptr;
    close(fd_);
    fd_ = -1;
    return 0;
}

int ParserPB::parseLine() {
    skipBlanks();
    switch (*cur_) {
        case 0:
            break;
        case '\n':
        case '*':
            readUntilEndOfLine();
            break;
        case 'm':
            parseCostFunction();
            break;
        default:
            parseConstraint();
    }
    return 0;
}

bool ParserPB::parseNumber(int64_t* value) {
    bool negative = false;
    while (*cur_ == '+' || *cur_ == '-') {
        if (*cur_ == '-') negative = !negative;
        cur_++;
        skipBlanks();
    }
    if (!isDigit(*cur_)) return false;
    int64_t v = 0;
    while (isDigit(*cur_)) {
        int d = *cur_ - '0';
        if (v > (INT64_MAX - d) / 10) overflow();
        v = v * 10 + d;
        cur_++;
    }
    *value = negative ? -v : v;
    return true;
}

void ParserPB::parseProduct(int64_t* coefficient, const char** name, int* nameLength) {
    skipBlanks();
    if (*cur_ != '+' && *cur_ != '-' && !isDigit(*cur_))
        unexpected("where a term (a coefficient and a variable) should begin");
    if (!parseNumber(coefficient)) unexpected("where the coefficient of a term should be");
    skipBlanks();
    if (*cur_ == '*') cur_++;
    skipBlanks();
    // A name is a run of graphic characters. It also ends where a relation
    // or the signed coefficient of the next term begins, since real files
    // write "x14-1 x8" and "x3>= 1".
    const char* start = cur_;
    while (isGraphic(*cur_) && !endsName(cur_)) cur_++;
    int len = int(cur_ - start);
    if (len > 0 && start[len - 1] == ';') len--;
    if (len == 0) inputError("a term of the OPB input has no variable name");
    *name = start;
    *nameLength = len;
}

int ParserPB::getVariableID(const char* name, int nameLength) {
    key_.assign(name, (size_t)nameLength);
    return formula->newVarName(key_);
}

int ParserPB::parseCostFunction() {
    if (strncmp(cur_, "min:", 4) != 0) {
        exitUnknown("c Error: Invalid objective function \n", 50);
    }
    // Terms may follow "min:" directly ("min:+2 x1"), after blanks, or on
    // the next line when the line ends right after it.
    cur_ += 4;
    skipBlanks();
    if (*cur_ == '\n')
        while (*cur_ == '\n' || isBlank(*cur_)) cur_++;

    ObjectiveFunction* obj = new ObjectiveFunction();
    for (;;) {
        skipBlanks();
        if (*cur_ == ';') {
            cur_++;
            skipBlanks();
        }
        if (*cur_ == '\n' || *cur_ == 0) break;
        int64_t c;
        const char* name;
        int len;
        parseProduct(&c, &name, &len);
        int v = getVariableID(name, len);
        if (c < 0) {
            obj->coeffs.push((uint64_t)-c);
            obj->lits.push(~mkLit(v));
            obj->constant = checkedAdd(obj->constant, c);
        } else {
            obj->coeffs.push((uint64_t)c);
            obj->lits.push(mkLit(v));
        }
    }
    while (*cur_ == '\n' || isBlank(*cur_)) cur_++;

    delete formula->objective;  // a later objective line replaces the first
    formula->objective = obj;
    return 0;
}

int ParserPB::parseConstraint() {
    enum { GE, LE, EQ } op;
    PB& pb = record_;
    pb.coeffs.clear();
    pb.lits.clear();
    pb.rhs = 0;
    pb.sign = false;

    for (;;) {
        skipBlanks();
        char c = *cur_;
        if (c == '\n' || c == 0) {
            exitUnknown("c Error: end of constraint line without sign\n", 50);
        }
        if (c == '<' || c == '>') {
            if (cur_[1] != '=') {
                exitUnknown("c Error: invalid constraint sign.\n", 50);
            }
            cur_ += 2;
            op = c == '<' ? LE : GE;
            break;
        }
        if (c == '=') {
            cur_++;
            op = EQ;
            break;
        }
        int64_t coeff;
        const char* name;
        int len;
        parseProduct(&coeff, &name, &len);
        int v = getVariableID(name, len);
        // c * x with c < 0 is |c| * ~x - |c|.
        if (coeff < 0) {
            pb.coeffs.push((uint64_t)-coeff);
            pb.lits.push(~mkLit(v));
            pb.rhs = checkedAdd(pb.rhs, -coeff);
        } else {
            pb.coeffs.push((uint64_t)coeff);
            pb.lits.push(mkLit(v));
        }
    }

    skipBlanks();
    int64_t r;
    if (!parseNumber(&r)) unexpected("where the right-hand side of a constraint should be");
    pb.rhs = checkedAdd(pb.rhs, r);

    if (op == LE) {
        // sum c*l <= k  is  sum c*~l >= S - k.
        int64_t total = 0;
        for (int i = 0; i < pb.coeffs.size(); i++) total = checkedAdd(total, (int64_t)pb.coeffs[i]);
        int64_t k;
        if (__builtin_sub_overflow(total, pb.rhs, &k)) overflow();
        for (int i = 0; i < pb.lits.size(); i++) pb.lits[i] = ~pb.lits[i];
        pb.rhs = k;
        pb.sign = false;
    }
    endConstraint();

    if (op == EQ) {
        // The "<=" half is copied before the ">=" half is filed, which may
        // leave the record reversed.
        PB atMost(pb.lits, pb.coeffs, pb.rhs, true);
        formula->addPBConstraint(&pb);
        formula->addPBConstraint(&atMost);
    } else {
        formula->addPBConstraint(&pb);
    }
    return 0;
}

}  // namespace sarnek
