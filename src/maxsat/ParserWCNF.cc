#include "ParserWCNF.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "System.h"

using Corvalt::exitUnknown;
using Corvalt::Lit;

namespace sarnek {

namespace {

// The input is consumed in 2 MiB blocks of decompressed bytes. The eight
// bytes past the block are always 0, so digit loops stop at the block end
// without a bounds test and only then ask whether the number goes on in the
// next block.
//
// A read error is never taken for the end of the input: zlib reports a
// corrupt or truncated stream, a CRC mismatch or an unreadable file (a
// directory, say) through a negative count or its error state, and solving
// the part read so far could print a wrong optimum.
class WcnfInput {
  public:
    static constexpr int kBlock = 2 << 20;
    // zlib's own buffer. zlib reads or decompresses straight into a block
    // four times its size; a smaller block goes through that buffer and a
    // copy of every byte.
    static constexpr int kZlibBuffer = kBlock / 4;
    static constexpr int kPad = 8;  // zero bytes after the valid ones

    WcnfInput(gzFile in, const char* path) : in_(in), path_(path) {
        buf_ = static_cast<unsigned char*>(malloc(kBlock + kPad));
        if (buf_ == nullptr) throw Corvalt::OutOfMemoryException();
        p_ = end_ = buf_;
        memset(buf_, 0, kPad);
        refill();
        // zlib knows after the first read whether the file is compressed.
        struct stat st;
        if (path_ != nullptr && gzdirect(in_) && stat(path_, &st) == 0 && S_ISREG(st.st_mode))
            size_ = uint64_t(st.st_size);
    }
    ~WcnfInput() { free(buf_); }
    WcnfInput(const WcnfInput&) = delete;
    WcnfInput& operator=(const WcnfInput&) = delete;

    // Current byte, or -1 at the end of the input.
    int peek() {
        if (p_ == end_ && !refill()) return -1;
        return *p_;
    }
    void advance() { ++p_; }

    // The size of an uncompressed input file, 0 when unknown (compressed
    // input, a pipe), and the bytes consumed so far.
    uint64_t inputSize() const { return size_; }
    uint64_t consumed() const { return before_ + uint64_t(p_ - buf_); }

    void skipWhitespace() {
        for (;;) {
            while (isSpace(*p_)) ++p_;  // the sentinel 0 is not a space
            if (p_ != end_ || !refill()) return;
        }
    }
    // Blanks within a header line: every white space but its end.
    void skipBlanks() {
        for (;;) {
            while (*p_ == ' ' || *p_ == '\t' || *p_ == '\v' || *p_ == '\f') ++p_;
            if (p_ != end_ || !refill()) return;
        }
    }
    void skipLine() {
        for (;;) {
            const void* nl = memchr(p_, '\n', size_t(end_ - p_));
            if (nl != nullptr) {
                p_ = static_cast<const unsigned char*>(nl) + 1;
                return;
            }
            p_ = end_;
            if (!refill()) return;
        }
    }

    // One weight: digits, or "h" (hard). Sets isHard for "h".
    uint64_t parseWeight(bool& isHard) {
        skipWhitespace();
        int c = peek();
        if (c == 'h') {
            advance();
            isHard = true;
            return UINT64_MAX;
        }
        isHard = false;
        if (c < '0' || c > '9') numberError(c);
        uint64_t v = 0;
        for (;;) {
            while (isDigit(*p_)) {
                unsigned d = unsigned(*p_ - '0');
                if (v > (UINT64_MAX - d) / 10) numberError(*p_);
                v = v * 10 + d;
                ++p_;
            }
            if (p_ != end_ || !refill()) return v;
        }
    }

    // One literal as a signed integer whose magnitude is a valid variable
    // number; 0 ends a clause. The common case, a literal of at most seven
    // digits wholly inside the block, is converted eight bytes at a time
    // without a loop over its digits.
    int64_t parseLiteral() {
        const unsigned char* p = p_;
        while (isSpace(*p)) ++p;
        const unsigned char* q = p + (*p == '-' || *p == '+');
        uint64_t v;
        int n = leadingDigits(q, v);
        if (n > 0 && n < 8 && q + n != end_) {
            p_ = q + n;
            return *p == '-' ? -int64_t(v) : int64_t(v);
        }
        p_ = p;
        return parseLiteralSlow();
    }

    // The number of decimal digits (0 to 8) at the start of the eight bytes
    // at q, and their value. The block is followed by eight zero bytes, so
    // the load never leaves the buffer.
    static int leadingDigits(const unsigned char* q, uint64_t& value) {
#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
        (void)q;
        (void)value;
        return 0;  // the byte loop of parseLiteralSlow handles everything
#endif
        uint64_t t;
        memcpy(&t, q, 8);
        t ^= 0x3030303030303030ull;  // digits become 0..9, other bytes get a high nibble
        uint64_t bad = ((t + 0x0606060606060606ull) | t) & 0xF0F0F0F0F0F0F0F0ull;
        int n = bad ? __builtin_ctzll(bad) >> 3 : 8;
        if (n == 0) return 0;
        t <<= 8 * (8 - n);  // little-endian: drop the bytes after the digits
        t = ((t & 0x0F0F0F0F0F0F0F0Full) * 2561) >> 8;
        t = ((t & 0x00FF00FF00FF00FFull) * 6553601) >> 16;
        t = ((t & 0x0000FFFF0000FFFFull) * 42949672960001ull) >> 32;
        value = t;
        return n;
    }

    int64_t parseLiteralSlow() {
        skipWhitespace();
        int c = peek();
        bool neg = false;
        if (c == '-' || c == '+') {
            neg = c == '-';
            advance();
            c = peek();
        }
        if (c < '0' || c > '9') numberError(c);
        int64_t v = 0;
        for (;;) {
            while (isDigit(*p_)) {
                v = v * 10 + (*p_ - '0');
                if (v > kMaxVariable) numberError(*p_);
                ++p_;
            }
            if (p_ != end_ || !refill()) break;
        }
        return neg ? -v : v;
    }

    // A header count: a signed integer of any length on the header line
    // itself; its value is not used. A line that ends before the count is a
    // malformed header: reading on would take the next line's first number
    // for the count.
    void skipCount() {
        skipBlanks();
        int c = peek();
        if (c < 0 || c == '\n' || c == '\r') headerError("Missing count on the \"p\" line");
        if (c == '-' || c == '+') {
            advance();
            c = peek();
        }
        if (c < '0' || c > '9') numberError(c);
        for (;;) {
            while (isDigit(*p_)) ++p_;
            if (p_ != end_ || !refill()) return;
        }
    }

    // The first byte that fails to match word, or 0 when all match; the
    // end of the input counts as the byte 255.
    int match(const char* word) {
        for (; *word != 0; word++) {
            int c = peek();
            if (c != (unsigned char)*word) return c < 0 ? 255 : c;
            advance();
        }
        return 0;
    }

    // Variable numbers stay below 2^30 so that literal codes (2v + 1) and
    // per-literal tables keep inside their 32-bit ranges.
    static constexpr int64_t kMaxVariable = (int64_t(1) << 30) - 1;

    // A malformed header: its message, "s UNKNOWN", status 50.
    [[noreturn]] static void headerError(const char* what) {
        char line[96];
        snprintf(line, sizeof line, "c PARSE ERROR! %s\n", what);
        exitUnknown(line, 50);
    }
    [[noreturn]] static void headerError(int c) {
        char what[32];
        snprintf(what, sizeof what, "Unexpected char: %c", c);
        headerError(what);
    }

    [[noreturn]] static void numberError(int c) {
        Corvalt::blockAnswerSignals();  // the run ends here, without an answer
        fprintf(stderr, "PARSE ERROR! Unexpected char: %c\n", c < 0 ? 255 : c);
        exit(3);
    }

  private:
    static bool isSpace(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }
    static bool isDigit(unsigned char c) { return unsigned(c - '0') <= 9; }

    // Loads the next block; false at the end of the input.
    bool refill() {
        if (eof_) return false;
        int n = gzread(in_, buf_, kBlock);
        if (n < 0) readError();
        if (n < kBlock) {
            int err = Z_OK;
            gzerror(in_, &err);
            if (err != Z_OK) readError();
        }
        if (n == 0) eof_ = true;
        before_ += uint64_t(end_ - buf_);
        p_ = buf_;
        end_ = buf_ + n;
        memset(buf_ + n, 0, kPad);
        return n > 0;
    }

    [[noreturn]] void readError() {
        int err = Z_OK;
        const char* msg = gzerror(in_, &err);
        if (err == Z_ERRNO || msg == nullptr || *msg == 0) msg = strerror(errno);
        // zlib puts the path in front of its own messages.
        size_t n = path_ ? strlen(path_) : 0;
        if (n > 0 && strncmp(msg, path_, n) == 0 && strncmp(msg + n, ": ", 2) == 0) msg += n + 2;
        char text[1024];
        snprintf(text, sizeof text, "cannot read %s: %s", path_ ? path_ : "the input", msg);
        inputError(text);
    }

    gzFile in_;
    const char* path_;
    unsigned char* buf_;
    const unsigned char* p_;
    const unsigned char* end_;
    bool eof_ = false;
    uint64_t size_ = 0;
    uint64_t before_ = 0;  // bytes of the blocks before the current one
};

// Room for more literals in an arena. An uncompressed file of known size
// gets room at once for the literals of that kind the whole file holds if it
// goes on as it began (with a sixteenth to spare, and never more than one
// literal per two bytes, the least a literal takes); a later growth projects
// again from the larger sample. Other input grows by half each time. The
// reader gives the spare room back at the end.
void growArena(LiteralArena& arena, const WcnfInput& in) {
    uint64_t want = 0;
    const uint64_t total = in.inputSize(), done = in.consumed();
    if (total > 0 && done > 0 && arena.size() > 0) {
        double projected = double(arena.size()) * (double(total) / double(done)) * 1.0625;
        double most = double(total / 2 + 1024);
        want = uint64_t(projected < most ? projected : most);
    }
    arena.grow(want);
}

// The literals of one clause up to its 0, written in place at the end of
// the arena; vars becomes at least the largest variable number read.
void readLiterals(WcnfInput& in, LiteralArena& arena, int& vars) {
    if (arena.size() == arena.capacity()) growArena(arena, in);
    Lit* w = arena.data() + arena.size();
    Lit* limit = arena.data() + arena.capacity();
    const uint64_t begin = arena.size();
    for (;;) {
        int64_t v = in.parseLiteral();
        if (v == 0) break;
        int var = int(v < 0 ? -v : v) - 1;
        if (var >= vars) vars = var + 1;
        if (w == limit) {
            arena.resize(uint64_t(w - arena.data()));
            growArena(arena, in);
            w = arena.data() + arena.size();
            limit = arena.data() + arena.capacity();
        }
        *w++ = Corvalt::mkLit(var, v < 0);
    }
    arena.resize(uint64_t(w - arena.data()));
    // Clause sizes are ints everywhere past the reader.
    if (arena.size() - begin > uint64_t(INT_MAX)) throw Corvalt::OutOfMemoryException();
}

}  // namespace

void parseMaxSATFormula(gzFile input, MaxSATFormula* formula, const char* path) {
    // Large reads of compressed input go faster with a large input buffer; a
    // handle that has been read from already keeps its buffer.
    gzbuffer(input, WcnfInput::kZlibBuffer);
    WcnfInput in(input, path);

    uint64_t top = UINT64_MAX;
    bool weightless = false;  // after "p cnf": every clause is soft of weight 1
    int vars = formula->nVars();

    for (;;) {
        in.skipWhitespace();
        int c = in.peek();
        if (c < 0) break;

        if (c == 'c') {
            in.skipLine();
            continue;
        }

        if (c == 'p') {
            int bad = in.match("p cnf");
            if (bad == 0) {
                in.skipCount();
                in.skipCount();
                weightless = true;
                formula->setProblemType(0);
                continue;
            }
            bad = in.match("wcnf");
            if (bad != 0) in.headerError(bad);
            in.skipCount();
            in.skipCount();
            // The top weight, if any, is on the header line itself.
            in.skipBlanks();
            int next = in.peek();
            if (next >= 0 && next != '\n' && next != '\r') {
                bool isHard;
                top = in.parseWeight(isHard);
                formula->setHardWeight(top);
            }
            continue;
        }

        bool isHard = false;
        uint64_t weight = 1;
        if (!weightless) weight = in.parseWeight(isHard);
        const bool hard = !weightless && (isHard || weight == top);
        LiteralArena& arena = hard ? formula->hardLiterals() : formula->softLiterals();
        const uint64_t begin = arena.size();
        readLiterals(in, arena, vars);

        if (hard) {
            formula->fileHardClause(begin);
        } else if (weight != 0) {
            formula->fileInputSoftClause(weight, begin);
        } else {
            arena.resize(begin);
            printf("c WARNING: a 0-weighted clause is ignored\n");
        }
    }

    formula->raiseVarCount(vars);
    formula->finishReading();
    formula->setProblemType(formula->getMaximumWeight() == 1 ? 0 : 1);
}

}  // namespace sarnek
