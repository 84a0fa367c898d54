/*
 * Keeps the best model a search has found and gets it onto standard output in one piece, whether
 * the run ends normally or through a signal. A model comes in through reportModel, which stores
 * it, renders its text into a spare buffer and prints its cost while the answer signals are
 * blocked; endRun or the signal path later writes that prepared text. The rest serves the
 * searches: SAT calls seeded from the stored model, cost and feasibility checks on plain
 * assignments, and construction of a solver from the formula. Relaxation literals have to be
 * attached to the soft clauses before a relaxed solver is built, because the builder copies
 * whatever literals it finds there.
 */
#include "MaxSAT.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "Encoder.h"
#include "EncodingTable.h"
#include "System.h"
#include "Zuzi.h"

using namespace Corvalt;

namespace sarnek {

// ---------------------------------------------------------------------------
// Signal masks.

SignalBlock::SignalBlock() {
    sigset_t set = answerSignals();
    // The same call blocks the signals and records the old mask, so blocks can nest: an inner
    // object finds the signals already blocked and its destructor leaves them blocked for the
    // outer one.
    sigprocmask(SIG_BLOCK, &set, &previous);
}

SignalBlock::~SignalBlock() { sigprocmask(SIG_SETMASK, &previous, nullptr); }

// ---------------------------------------------------------------------------
// Async-signal-safe output: write(2) and hand-made number formatting only.

namespace sigsafe {

// The error of the first write that failed, 0 while all went through.
static volatile int firstWriteError = 0;

// Loops because write may accept only part of the data; each round advances past the bytes already
// taken. An interrupted call is simply repeated.
void writeBytes(const char* data, size_t len) {
    while (len > 0) {
        ssize_t n = write(STDOUT_FILENO, data, len);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Only the first failure is kept, since later ones are often just its consequences. A
            // write that returns 0 sets no errno, so it is recorded as EIO; that also stops the
            // loop from spinning without progress.
            if (firstWriteError == 0) firstWriteError = n < 0 && errno != 0 ? errno : EIO;
            return;
        }
        data += n;
        len -= (size_t)n;
    }
}

bool writeFailed() { return firstWriteError != 0; }

// strerror may allocate or consult the locale, so the usual reasons of a
// failed write are spelled out here.
static const char* writeErrorText(int error) {
    switch (error) {
        case ENOSPC: return "No space left on device";
        case EPIPE: return "Broken pipe";
        case EBADF: return "Bad file descriptor";
        case EFBIG: return "File too large";
        case EDQUOT: return "Disk quota exceeded";
        case EAGAIN: return "Resource temporarily unavailable";
        default: return "Input/output error";
    }
}

// Goes straight to standard error instead of through writeBytes, which writes to standard output,
// the stream that has just failed. Errors of these writes are dropped because there is nowhere
// left to report them.
void reportWriteFailure() {
    static const char prefix[] = "c Error: cannot write the answer: ";
    const char* reason = writeErrorText(firstWriteError);
    size_t len = 0;
    while (reason[len] != '\0') len++;
    ssize_t ignored = write(STDERR_FILENO, prefix, sizeof prefix - 1);
    ignored = write(STDERR_FILENO, reason, len);
    ignored = write(STDERR_FILENO, "\n", 1);
    (void)ignored;
}

void writeText(const char* text) {
    size_t len = 0;
    while (text[len] != '\0') len++;
    writeBytes(text, len);
}

// Right-aligns digits in a field of the given width, like "%12lu".
static void writeUnsigned(uint64_t v, int width) {
    char digits[24];
    int n = 0;
    // The digits come out lowest first and are reversed below. The do-while makes 0 yield one
    // digit instead of an empty field.
    do {
        digits[n++] = (char)('0' + v % 10);
        v /= 10;
    } while (v > 0);
    char out[48];
    int len = 0;
    // Padding depends on the digit count: 123 in width 12 gets 9 blanks. A number wider than the
    // field is written in full, never cut. The buffer holds 48 characters, so width must not
    // exceed that.
    for (int i = n; i < width; i++) out[len++] = ' ';
    while (n > 0) out[len++] = digits[--n];
    writeBytes(out, (size_t)len);
}

static void writeSigned(int64_t v, int width) {
    if (v >= 0) return writeUnsigned((uint64_t)v, width);
    // Negating in unsigned arithmetic is defined for every value, including the smallest int64_t,
    // whose magnitude does not fit in int64_t.
    uint64_t mag = (uint64_t)0 - (uint64_t)v;
    char digits[24];
    int n = 0;
    do {
        digits[n++] = (char)('0' + mag % 10);
        mag /= 10;
    } while (mag > 0);
    // The sign is stored as the last "digit", so the reversal puts it in front and the padding
    // counts it: -42 in width 12 gets 9 blanks.
    digits[n++] = '-';
    char out[48];
    int len = 0;
    for (int i = n; i < width; i++) out[len++] = ' ';
    while (n > 0) out[len++] = digits[--n];
    writeBytes(out, (size_t)len);
}

// Like "%12.2f" for the moderate, non-negative values of the statistics.
static void writeFixed2(double v, int width) {
    // The negated comparison also catches NaN, for which every ordered comparison is false. The
    // upper limit keeps the conversion to uint64_t in range.
    if (!(v >= 0) || v > 1e15) v = 0;
    // Works in whole hundredths so that rounding carries into the integer part: 2.999 becomes
    // 299.9 + 0.5, truncated to 300, and prints as 3.00.
    uint64_t hundredths = (uint64_t)(v * 100.0 + 0.5);
    char text[40];
    int len = 0;
    uint64_t whole = hundredths / 100;
    char digits[24];
    int n = 0;
    do {
        digits[n++] = (char)('0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    while (n > 0) text[len++] = digits[--n];
    text[len++] = '.';
    text[len++] = (char)('0' + (hundredths / 10) % 10);
    text[len++] = (char)('0' + hundredths % 10);
    char out[64];
    int olen = 0;
    for (int i = len; i < width; i++) out[olen++] = ' ';
    for (int i = 0; i < len; i++) out[olen++] = text[i];
    writeBytes(out, (size_t)olen);
}

void writeStats(uint64_t best, bool haveModel, double seconds, int satCalls, int unsatCalls, float avgCore,
                int symmetryClauses) {
    writeText("c\n");
    writeText("c  Best solution:          ");
    if (haveModel)
        writeUnsigned(best, 12);
    else
        writeText("           -");
    writeText("\nc  Total time:             ");
    writeFixed2(seconds, 12);
    writeText(" s\nc  Nb SAT calls:           ");
    writeSigned(satCalls, 12);
    writeText("\nc  Nb UNSAT calls:         ");
    writeSigned(unsatCalls, 12);
    writeText("\nc  Average core size:      ");
    writeFixed2(avgCore, 12);
    writeText("\nc  Nb symmetry clauses:    ");
    writeSigned(symmetryClauses, 12);
    writeText("\nc\n");
}

}  // namespace sigsafe

// ---------------------------------------------------------------------------

MaxSAT::~MaxSAT() { delete problem; }

// Fallback for an object whose class does not override search: it ends the process with an error
// instead of returning.
void MaxSAT::search() { endWithError("Error: Invalid MaxSAT algoritm.\n"); }

// The caller owns the returned solver and has to delete it.
Solver* MaxSAT::newSATSolver() { return new Solver(); }

int MaxSAT::newSATVariable(Solver* S) { return S->newVar(true, true); }

// One SAT call. The polarity is seeded from the best model at most once per
// saved model, so that the search starts next to the best known solution.
lbool MaxSAT::searchSATSolver(Solver* S, vec<Lit>& assumptions, bool) {
    if (modelCounter != polaritySeedStamp) {
        Zuzi* zuzi = Zuzi::Instance();
        // An empty model is not copied, so the solver's present polarity survives until there is
        // something to seed from.
        if (zuzi->conservative && model.size() > 0 && !zuzi->skipPolaritySeeding) model.copyTo(S->preferredPolarity);
        // The stamp moves even when the options suppressed the copy, so the test is made once per
        // saved model. Between saves the solver keeps whatever polarity its own search has
        // developed.
        polaritySeedStamp = modelCounter;
    }
    // Replaces the solver's assumptions entirely; the overload without assumptions passes an empty
    // vector and thereby clears those of the previous call.
    assumptions.copyTo(S->assumptions);
    return S->solve_(true, false);
}

lbool MaxSAT::searchSATSolver(Solver* S, bool pre) {
    vec<Lit> none;
    return searchSATSolver(S, none, pre);
}

// A literal is true in m only when its variable has the matching defined
// value; variables beyond the end of m (a model over the input variables
// only) make no literal true.
static inline bool litTrue(const vec<lbool>& m, Lit p) {
    int v = var(p);
    if (v >= m.size()) return false;
    return sign(p) ? m[v] == l_False : m[v] == l_True;
}

// An empty clause is never satisfied, and a clause whose literals are all undefined counts as
// falsified.
static bool clauseSatisfied(const vec<lbool>& m, ClauseView clause) {
    for (int j = 0; j < clause.size(); j++)
        if (litTrue(m, clause[j])) return true;
    return false;
}

// UINT64_MAX as weight means all soft clauses; another value restricts the sum to clauses of
// exactly that weight. With weights 3, 5, 3 and the first two falsified, the full cost is 8 and
// the cost for weight 3 is 3.
uint64_t MaxSAT::computeCostModel(const vec<lbool>& m, uint64_t weight) {
    uint64_t cost = 0;
    for (int i = 0; i < problem->nSoft(); i++) {
        const Soft& s = problem->getSoftClause(i);
        if (weight != UINT64_MAX && s.weight != weight) continue;
        if (!clauseSatisfied(m, s.clause)) cost += s.weight;
    }
    return cost;
}

// Checks the hard clauses only; isFeasibleModel adds the cardinality and pseudo-Boolean
// constraints.
bool MaxSAT::isRealModel(const vec<lbool>& m) {
    for (int i = 0; i < problem->nHard(); i++)
        if (!clauseSatisfied(m, problem->getHardClause(i).clause)) return false;
    return true;
}

bool MaxSAT::isFeasibleModel(const vec<lbool>& m) {
    if (!isRealModel(m)) return false;
    for (int i = 0; i < problem->nCard(); i++) {
        const Card* c = problem->cardConstraints[i];
        int64_t trueCount = 0;
        for (int j = 0; j < c->lits.size(); j++)
            if (litTrue(m, c->lits[j])) trueCount++;
        // Cardinality constraints are upper bounds: with rhs 2, a third true literal rejects the
        // model.
        if (trueCount > c->rhs) return false;
    }
    for (int i = 0; i < problem->nPB(); i++) {
        const PB* p = problem->pbConstraints[i];
        // Sums are compared in 128 bits: coefficients may be near 2^63.
        __int128 sum = 0;
        for (int j = 0; j < p->lits.size(); j++)
            if (litTrue(m, p->lits[j])) sum += (__int128)p->coeffs[j];
        // The sign flag selects the direction: set, the sum may not exceed rhs; clear, it may not
        // fall below rhs. Equality passes both ways.
        if (p->sign ? sum > (__int128)p->rhs : sum < (__int128)p->rhs) return false;
    }
    return true;
}

void MaxSAT::reportModel(const vec<lbool>& m, uint64_t cost, CostLine line, bool keepCost, Solver* S) {
    // Held across both steps, so a signal cannot arrive after the model has been replaced but
    // before its cost line is out. The blocks inside saveModel and printModel nest within this
    // one.
    SignalBlock block;
    // Without keepCost the model is saved with the "no cost" marker, so its prepared text has no
    // "o" line, although the cost is still printed below.
    saveModel(m, keepCost ? cost : UINT64_MAX, S);
    printCostLines(cost, line, keepCost);
}

void MaxSAT::reportSavedCost(CostLine line) {
    SignalBlock block;
    printCostLines(savedModelCost, line, true);
}

void MaxSAT::printCostLines(uint64_t cost, CostLine line, bool keepCost) {
    if (line == CostLine::None) return;
    Zuzi* zuzi = Zuzi::Instance();
    // With print_every_model the save has just printed the model with its
    // saved cost.
    const bool savePrintedCost = zuzi->print_every_model != 0 && keepCost && !signedModelLine;
    // All forms print the cost after costOffset is added: cost 5 with offset -2 shows as 3.
    const long shown = (long)reportedCost(cost);
    switch (line) {
        case CostLine::Plain:
            printf("o %ld\n", shown);
            break;
        case CostLine::Timed:
            if (!savePrintedCost) printf("o %ld\n", shown);
            // Elapsed seconds are rounded up, so 2.1 seconds is shown as 3.
            printf("c timeo %u %ld \n", (unsigned)std::ceil(zuzi->WallTimePassed()), shown);
            break;
        case CostLine::Anytime:
            if (zuzi->ms_verbosity > 0) {
                if (zuzi->print_every_model == 0) printf("o %ld \n", shown);
                printf("c timeo %u %ld \n", (unsigned)std::ceil(zuzi->WallTimePassed()), shown);
            }
            printf("o %ld\n", shown);
            break;
        case CostLine::None:
            break;
    }
    // Pushes the lines out before the signals are unblocked, since the signal path does not flush
    // stdio.
    fflush(stdout);
}

// Builds the "o" and "v" lines of the model being saved into the spare
// buffer; the caller switches to it while the answer signals are blocked.
void MaxSAT::prepareModelLines() {
    // Picks the buffer that is not current: -1 (nothing prepared) and 1 give 0, and 0 gives 1. The
    // text a signal would print stays untouched during the rebuild.
    int spare = currentModelLines == 0 ? 1 : 0;
    std::string& text = modelLines[spare];
    text.clear();
    if (savedModelCost != UINT64_MAX) {
        char buf[40];
        snprintf(buf, sizeof buf, "o %ld \n", (long)reportedCost(savedModelCost));
        text += buf;
    }
    int n = nInitialVars();
    if (signedModelLine) {
        char buf[16];
        text.reserve((size_t)model.size() * 8 + 4);
        text += "v ";
        for (int i = 0; i < model.size(); i++) {
            // Only a defined true value prints positive; false and undefined both print as the
            // negated number. Numbers are one-based.
            int len = snprintf(buf, sizeof buf, "%d ", model[i] == l_True ? i + 1 : -(i + 1));
            text.append(buf, (size_t)len);
        }
        text += '\n';
    } else if (problem->getInputFormat() == 1) {
        text += "v ";
        for (const auto& entry : problem->varToName) {
            int v = entry.first;
            // Names past the end of the saved model are left out. Stopping at the first one is
            // enough only if the entries come in ascending variable order.
            if (v >= model.size()) break;
            if (model[v] == l_False) text += '-';
            text += entry.second;
            text += ' ';
        }
        text += '\n';
    } else {
        text.reserve((size_t)n + 4);
        text += "v ";
        // One character per input variable. Undefined values and variables beyond the model print
        // as 0, so the line always has n digits.
        for (int i = 0; i < n; i++) text += (i < model.size() && model[i] == l_True) ? '1' : '0';
        text += '\n';
    }
    // The switch comes last, when the text is complete. Moving it earlier would expose a
    // half-built line to the signal path.
    currentModelLines = spare;
}

// m must not be the model member itself, because that is cleared before m is read.
void MaxSAT::saveModel(const vec<lbool>& m, uint64_t cost, Solver* S) {
    // Advancing the counter makes hasModel true and causes the next SAT call to seed its polarity
    // again.
    modelCounter++;
    int n = signedModelLine ? problem->nVars() : nInitialVars();
    Zuzi* zuzi = Zuzi::Instance();
    {
        SignalBlock block;
        savedModelCost = cost;
        model.clear();
        // Copies only the leading variables the answer shows, or fewer if m is shorter. The
        // prepared lines are made from this prefix, before any further variables are appended
        // below.
        for (int i = 0; i < n && i < m.size(); i++) model.push(m[i]);
        prepareModelLines();
        if (zuzi->print_every_model != 0 && !signedModelLine) {
            // The stream of every model carries the run's one status line,
            // printed with its first model; the final answer prints none.
            if (!statusPrinted) printf("s SATISFIABLE\n");
            statusPrinted = true;
            printModel();
        }
    }
    // The extra variables serve later uses of the model such as polarity seeding. They are
    // appended after the lines were prepared, so they do not show up in the printed answer.
    if (zuzi->conservative_use_all_vars && !signedModelLine)
        for (int i = n; i < m.size(); i++) model.push(m[i]);

    if (S != nullptr) {
        S->scratchClause.clear();
        for (int i = 0; i < problem->nSoft(); i++) {
            const Soft& s = problem->getSoftClause(i);
            if (s.relaxationLits.size() == 0) continue;
            // Only the first relaxation literal represents the clause. Its value is read from m,
            // not from model, which may stop at the input variables.
            Lit r = s.relaxationLits[0];
            if (var(r) < m.size() && m[var(r)] == l_False) S->scratchClause.push(r);
        }
        S->addClause_(S->scratchClause);
    }
}

// Starts from a copy of the saved model and derives the missing relaxation values from the soft
// clauses, so no solver is needed to complete it.
void MaxSAT::fullBestModel(vec<lbool>& out) {
    model.copyTo(out);
    const int saved = out.size();
    const int n = problem->nVars();
    if (saved >= n) return;
    out.growTo(n, l_Undef);
    for (int v = saved; v < n; v++) out[v] = l_Undef;
    for (int i = 0; i < problem->nSoft(); i++) {
        const Soft& s = problem->getSoftClause(i);
        if (s.relaxationLits.size() == 0) continue;
        Lit r = s.relaxationLits[0];
        // A value that was saved with the model is kept; only variables past its end are derived.
        if (var(r) < saved) continue;
        bool satisfied = false;
        for (int j = 0; j < s.clause.size() && !satisfied; j++) {
            // Clause literals are judged against the saved prefix alone, so the result does not
            // depend on the order in which soft clauses are visited.
            Lit p = s.clause[j];
            // Literals over unsaved variables are ignored here, because their values in out are
            // undefined or still being filled in.
            if (var(p) < saved) satisfied = sign(p) ? model[var(p)] == l_False : model[var(p)] == l_True;
        }
        // r is true exactly when the clause is falsified.
        out[var(r)] = (satisfied == sign(r)) ? l_True : l_False;
    }
}

// Prints the prepared "o" and "v" lines of the saved model, never a status
// line: the caller has printed it (the final answer, or the first model of
// the every-model stream). The correction-set search's signed line is its
// own answer and is printed only by the final answer.
void MaxSAT::printModel() {
    SignalBlock block;
    if (currentModelLines >= 0) {
        const std::string& text = modelLines[currentModelLines];
        fwrite(text.data(), 1, text.size(), stdout);
    }
    fflush(stdout);
}

void MaxSAT::printStats() {
    double totalTime = get_runtime() - initialTime;
    // The average is 0 when there was no UNSAT call, which avoids dividing by zero. Core sizes
    // adding up to 30 over 4 calls give 7.50.
    float avgCore = nbUnsatCalls == 0 ? 0.0f : (float)sumCoreSizes / (float)nbUnsatCalls;
    printf("c\n");
    if (!hasModel())
        printf("c  Best solution:          %12s\n", "-");
    else
        printf("c  Best solution:          %12lu\n", (unsigned long)upperBound);
    printf("c  Total time:             %12.2f s\n", totalTime);
    printf("c  Nb SAT calls:           %12d\n", nbSatCalls);
    printf("c  Nb UNSAT calls:         %12d\n", nbUnsatCalls);
    printf("c  Average core size:      %12.2f\n", avgCore);
    printf("c  Nb symmetry clauses:    %12d\n", nbSymmetryClauses);
    printf("c\n");
}

// The final answer. The answer signals stay blocked from here on: the caller
// exits next, and a signal arriving now must not start a second answer.
void MaxSAT::printAnswer(int type) {
    // Must come before the first line printed here, so that the status and model lines cannot be
    // interleaved with an answer from the signal path.
    beginAnswer();

    if (verbosityLevel > 0 && !signedModelLine) printStats();
    Zuzi* zuzi = Zuzi::Instance();
    const bool everyModel = zuzi->print_every_model != 0 && !signedModelLine;
    // With every model printed as it is saved, repeating the last one here would duplicate it. The
    // signed line is exempt from that stream and is shown even when printModelAtEnd is off.
    const bool showModel = (printModelAtEnd || signedModelLine) && !everyModel;

    // An unknown result with a saved model falls through to the next branch and is reported as
    // satisfiable, since the model proves that much.
    if (type == ANSWER_UNKNOWN && !hasModel()) {
        printf("s UNKNOWN\n");
    } else if (type == ANSWER_UNKNOWN || type == ANSWER_SATISFIABLE || type == ANSWER_OPTIMUM) {
        if (!everyModel) printf(type == ANSWER_OPTIMUM ? "s OPTIMUM FOUND\n" : "s SATISFIABLE\n");
        if (showModel) printModel();
    } else if (type == ANSWER_UNSATISFIABLE) {
        printf("s UNSATISFIABLE\n");
    } else {
        printf("c Error: Invalid answer type.\n");
    }
    fflush(stdout);
}

void MaxSAT::endRun(int code) {
    printAnswer(code);
    exitAfterAnswer(code);
}

void MaxSAT::endWithError(const char* message) { exitUnknown(message, 50); }

// Runs in the signal handler with the answer signals blocked. Standard
// output is line buffered, so every complete line printed so far has been
// written; whatever partial line the interrupted code left in the stdio
// buffer is dropped by the _exit that follows.
void MaxSAT::printAnswerFromSignal() {
    Zuzi* zuzi = Zuzi::Instance();
    // Both tests matter: saveModel advances the counter before it blocks the signals, so during
    // the first save hasModel can be true while no text is prepared yet.
    const bool haveModel = currentModelLines >= 0 && hasModel();
    if (verbosityLevel > 0) {
        float avgCore = nbUnsatCalls == 0 ? 0.0f : (float)sumCoreSizes / (float)nbUnsatCalls;
        sigsafe::writeStats(upperBound, hasModel(), get_runtime() - initialTime, nbSatCalls, nbUnsatCalls, avgCore,
                            nbSymmetryClauses);
    }
    if (!haveModel) {
        sigsafe::writeText("s UNKNOWN\n");
        return;
    }
    const bool everyModel = zuzi->print_every_model != 0 && !signedModelLine;
    // The models and their status line have already been streamed by saveModel, so nothing remains
    // to be written.
    if (everyModel) return;
    sigsafe::writeText("s SATISFIABLE\n");
    if (printModelAtEnd || signedModelLine) {
        // Reads the finished text through its pointer and length without copying the string, which
        // could allocate.
        const std::string& text = modelLines[currentModelLines];
        sigsafe::writeBytes(text.data(), text.size());
    }
}

// The settings-box line of an encoding: the label, the name in the field its
// table row gives, blanks up to the box's right edge. A code with no box name
// is one the options never offer, reported as invalid.
namespace {
constexpr int kBoxRightEdge = 106;  // the column of the closing '|'

void printEncodingLine(const char* label, const EncodingRow* row, const char* invalid) {
    if (row == nullptr || row->boxName == nullptr) {
        printf("%s", invalid);
        printf("s UNKNOWN\n");
        return;
    }
    // What remains of the line after label, indent and name field: a 27-character label, indent 0
    // and width 60 leave 19 blanks.
    int tail = kBoxRightEdge - (int)strlen(label) - row->boxIndent - row->boxWidth;
    // printf takes a negative "*" width as left-justification with the absolute width, which would
    // add blanks; 0 adds none, and an overlong line just ends with the bar.
    if (tail < 0) tail = 0;
    printf("%s%*s%*s%*s|\n", label, row->boxIndent, "", row->boxWidth, row->boxName, tail, "");
}
}  // namespace

void MaxSAT::print_Card_configuration(int encoding) {
    printEncodingLine("c |  Cardinality Encoding: ", findCardinalityEncoding(encoding),
                      "c Error: Invalid cardinality encoding.\n");
}

void MaxSAT::print_PB_configuration(int encoding) {
    printEncodingLine("c |  PB Encoding:         ", findPBEncoding(encoding),
                      "c Error: Invalid PB encoding.\n");
}

void MaxSAT::loadFormulaConstraints(Solver* S) {
    // Resets the remembered choices when their number does not match the formula, as on the first
    // load; later loads find the sizes equal and keep them.
    if (formulaPBEncoding.size() != (size_t)problem->nPB()) formulaPBEncoding.assign(problem->nPB(), -1);
    for (int i = 0; i < problem->nPB(); i++) {
        const PB* p = problem->pbConstraints[i];
        if (p->neverHolds()) {
            S->scratchClause.clear();
            // The empty clause makes the solver unsatisfiable, which is how a constraint that
            // cannot hold is expressed.
            S->addClause_(S->scratchClause);
            continue;
        }
        if (p->alwaysHolds()) continue;
        Encoder enc(INCREMENTAL_NONE, CARD_MTOTALIZER, AMO_LADDER, PB_GTE);
        if (formulaPBEncoding[i] < 0) {
            // May switch enc.pbSetting from GTE to the adder. The outcome is read back and stored,
            // so the prediction and its warning happen only on the first load of this constraint.
            enc.selectGTEOrAdder(S, p->lits, p->coeffs, (uint64_t)p->rhs);
            formulaPBEncoding[i] = enc.pbSetting;
            if (enc.pbSetting == PB_ADDER)
                printf("c Warn: changing to Adder encoding for a pseudo-Boolean constraint of the formula.\n");
        }
        // The encoder is new for each constraint and starts out with GTE, so on later loads the
        // remembered choice has to be put back before encoding.
        enc.pbSetting = formulaPBEncoding[i];
        enc.encodePB(S, p->lits, p->coeffs, (uint64_t)p->rhs);
    }
    for (int i = 0; i < problem->nCard(); i++) {
        const Card* c = problem->cardConstraints[i];
        if (c->neverHolds()) {
            S->scratchClause.clear();
            S->addClause_(S->scratchClause);
            continue;
        }
        if (c->alwaysHolds()) continue;
        Encoder enc(INCREMENTAL_NONE, CARD_MTOTALIZER, AMO_LADDER, PB_GTE);
        if (c->rhs == 1)
            enc.encodeAMO(S, c->lits);
        else
            enc.encodeCardinality(S, c->lits, c->rhs);
    }
}

bool MaxSAT::lookNearMutations() { return Zuzi::Instance()->ms_conflicts_look_near_mutation != 0; }

void MaxSAT::markAndBumpTargets(const vec<Lit>& targets, const vec<uint64_t>& weights, Solver* S) {
    Zuzi* zuzi = Zuzi::Instance();
    // The marks live in the shared Zuzi instance, and an empty vector means they have not been
    // set. The table is sized by S, so all target variables must already exist there.
    if (zuzi->optimistic && zuzi->targetVarMarks.size() == 0) {
        zuzi->targetVarMarks.growTo(S->nVars(), false);
        for (int i = 0; i < targets.size(); i++) zuzi->targetVarMarks[var(targets[i])] = true;
    }
    if (zuzi->target_vars_bump_val != 0) BumpTargets(targets, weights, S);
}

// Appends in soft-clause order, so with vectors that arrive empty, lits[i] and weights[i] both
// belong to soft clause i.
void MaxSAT::relaxSoftClauses(vec<Lit>& lits, vec<uint64_t>& weights) {
    for (int i = 0; i < problem->nSoft(); i++) {
        Lit r = problem->newLiteral();
        problem->getSoftClause(i).relaxationLits.push(r);
        lits.push(r);
        weights.push(problem->getSoftClause(i).weight);
    }
}

void MaxSAT::relaxSoftClausesWithAssumptions(vec<Lit>* lits) {
    for (int i = 0; i < problem->nSoft(); i++) {
        Lit r = problem->newLiteral(false);
        Soft s = problem->getSoftClause(i);
        s.relaxationLits.push(r);
        s.assumptionLit = r;
        if (lits != nullptr) lits->push(r);
    }
}

void MaxSAT::indexAssumptionLits(vec<int>& softOfLit) {
    for (int i = 0; i < problem->nSoft(); i++) {
        Lit a = problem->getSoftClause(i).assumptionLit;
        // Grows the table just far enough and fills new entries with -1: a literal with code 10
        // needs 11 entries. Codes above the largest assumption literal have no entry, so a lookup
        // has to check the size first.
        softOfLit.growTo(toInt(a) + 1, -1);
        softOfLit[toInt(a)] = i;
    }
}

Solver* MaxSAT::buildRelaxedSolver(uint64_t minWeight, bool chronoFromZuzi) {
    Solver* S = newSATSolver();
    if (chronoFromZuzi) {
        Zuzi* zuzi = Zuzi::Instance();
        S->chronoConflictThreshold = zuzi->ms_confl_to_chrono;
        S->chronoLevelThreshold = zuzi->ms_chrono;
    }
    // Variables come first, since the clauses and constraints added afterwards refer to them by
    // index.
    for (int i = 0; i < problem->nVars(); i++) newSATVariable(S);
    for (int i = 0; i < problem->nHard(); i++) {
        // Clauses are handed over through the solver's scratch vector, so the formula's own copy
        // stays intact for the next rebuild.
        problem->getHardClause(i).clause.copyTo(S->scratchClause);
        S->addClause_(S->scratchClause);
    }
    loadFormulaConstraints(S);
    for (int i = 0; i < problem->nSoft(); i++) {
        const Soft& s = problem->getSoftClause(i);
        // A soft clause below minWeight is left out completely, not merely relaxed, so this
        // solver's models say nothing about whether it is satisfied.
        if (s.weight < minWeight) continue;
        s.clause.copyTo(S->scratchClause);
        for (int j = 0; j < s.relaxationLits.size(); j++) S->scratchClause.push(s.relaxationLits[j]);
        S->addClause_(S->scratchClause);
    }
    return S;
}

// Collects the distinct weights in descending order. With cache they stay in weightLevels whatever
// the result; without it the vector is left empty.
bool MaxSAT::isBMO(bool cache) {
    std::map<uint64_t, uint64_t> counts;
    for (int i = 0; i < problem->nSoft(); i++) counts[problem->getSoftClause(i).weight]++;
    weightLevels.clear();
    uint64_t total = 0;
    for (auto it = counts.rbegin(); it != counts.rend(); ++it) {
        weightLevels.push(it->first);
        total += it->first * it->second;
    }
    bool bmo = true;
    for (auto it = counts.rbegin(); it != counts.rend(); ++it) {
        // After the subtraction total is the weight of all strictly lighter clauses. Weights 10,
        // 3, 3, 2 leave 8, 2 and 0, each at most the current weight, so the result is true;
        // weights 5, 3, 3 leave 6 after the first step, more than 5, so it is false.
        total -= it->first * it->second;
        if (it->first < total) {
            bmo = false;
            break;
        }
    }
    if (!cache) weightLevels.clear();
    return bmo;
}

// weights runs parallel to targets and is read only when relative bumping is on.
void MaxSAT::BumpTargets(const vec<Lit>& targets, const vec<uint64_t>& weights, Solver* S) {
    Zuzi* zuzi = Zuzi::Instance();
    const double base = zuzi->target_vars_bump_val;
    double minW = DBL_MAX, maxW = 0.0;
    if (zuzi->target_vars_bump_rel_weights) {
        for (int i = 0; i < weights.size(); i++) {
            double w = (double)weights[i];
            if (w < minW) minW = w;
            if (w > maxW) maxW = w;
        }
    }
    const double range = maxW - minW;
    for (int i = 0; i < targets.size(); i++) {
        double b = base;
        // Scales the bump linearly from 0 for the lightest target to base for the heaviest:
        // weights 2, 6, 10 with base 4 give 0, 2 and 4. When all weights are equal the range is 0,
        // and each target gets the full base instead of a division by zero.
        if (zuzi->target_vars_bump_rel_weights && range != 0.0) b = ((double)weights[i] - minW) / range * base;
        // Drawn anew for each target, so targets of equal weight can still end up with different
        // activities.
        double r = (double)zuzi->GetRandBump();
        S->raiseActivity(var(targets[i]), r + b);
    }
}

}  // namespace sarnek
