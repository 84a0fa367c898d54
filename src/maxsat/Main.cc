// The driver: banner, options, run-wide parameters, input, hand-over to the
// chosen algorithm, and the interruption and out-of-memory paths.
#include <signal.h>
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "Alg_BLS.h"
#include "Alg_LinearSU.h"
#include "Alg_LinearSU_Clustering.h"
#include "Alg_LinearSU_Mod.h"
#include "Alg_MSU3.h"
#include "Alg_OBV.h"
#include "Alg_OLL.h"
#include "Alg_OLL_Mod.h"
#include "Alg_PartMSU3.h"
#include "Alg_WBO.h"
#include "EncodingSelfTests.h"
#include "FrontEndOptions.h"
#include "Encodings.h"
#include "MaxSAT.h"
#include "MaxSATFormula.h"
#include "Options.h"
#include "ParserPB.h"
#include "ParserWCNF.h"
#include "System.h"
#include "Vec.h"
#include "Zuzi.h"

using namespace Corvalt;
using namespace sarnek;

namespace {

// The x87 control word's precision field (bits 8 and 9) is set to double
// precision so that floating-point results do not depend on whether a value
// was kept in an 80-bit register. Other machines have nothing to set.
void setDoublePrecisionFPU() {
#if defined(__i386__) || defined(__x86_64__)
    unsigned short cw;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    cw = (unsigned short)((cw & ~0x300u) | 0x200u);
    __asm__ volatile("fldcw %0" : : "m"(cw));
#endif
}

// The registered algorithm, read only by the interruption and out-of-memory
// paths; until it is set an interruption has no answer but "s UNKNOWN".
MaxSAT* volatile mxsolver = nullptr;

// Runs with SIGTERM and SIGXCPU blocked (see the sigaction mask), so a second
// signal cannot start a second answer. Standard output is line buffered, so
// every completed line has already been written and the answer can follow
// with write(2), which is safe in signal context.
extern "C" void SIGINT_exit(int) {
    MaxSAT* s = mxsolver;
    if (s == nullptr)
        sigsafe::writeText("s UNKNOWN\n");
    else
        s->printAnswerFromSignal();
    if (sigsafe::writeFailed()) {
        sigsafe::reportWriteFailure();
        _exit(1);
    }
    _exit(40);
}

// The first step of the run: from here on an interruption answers, with
// "s UNKNOWN" until a model exists.
void installSignalHandlers() {
    struct sigaction sa;
    sa.sa_handler = SIGINT_exit;
    sa.sa_mask = answerSignals();
    sa.sa_flags = 0;
    sigaction(SIGXCPU, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

// An encoding that passes its limits after a model was found answers with
// that model instead of losing it.
void answerAfterOverflow() {
    MaxSAT* s = mxsolver;
    if (s != nullptr && s->hasModel()) s->endRun(ANSWER_SATISFIABLE);
}

[[noreturn]] void failWith(const char* message) { exitUnknown(message, 50); }

const char* const kOutOfMemory = "c Error: Out of memory.";

// A run that cannot go on for want of memory or of variables answers with
// what it has: the saved model, if any, and status 40.
[[noreturn]] void outOfResources(const char* message, bool pause) {
    beginAnswer();  // this is the answer; no second one
    if (pause) sleep(1);
    printf("%s\n", message);
    if (mxsolver != nullptr)
        mxsolver->printAnswer(ANSWER_UNKNOWN);
    else
        printf("s UNKNOWN\n");
    exitAfterAnswer(40);
}

// Builds the algorithm object for an algorithm number ("best", 5, is
// resolved after reading).
MaxSAT* buildAlgorithm(int algo, int ca, const AlgorithmSettings& s) {
    switch (algo) {
        case 0:
            return new WBO(s);
        case 1:
            if (ca != 1) return new LinearSU(s);
            return new LinearSUMod(s);
        case 2:
            return new MSU3(s);
        case 3:
            return new PartMSU3(s);
        case 4:
            if (ca != 1) return new OLL(s);
            return new OLLMod(s);
        case 6:
            return new LinearSUClustering(s);
        case 7:
            return new OBV(s);
        case 8:
            return new BLS(s);
        default:
            return nullptr;
    }
}

// The clustered variants sort the soft clauses by weight and cluster them
// once the formula is theirs.
void initializeClustering(MaxSAT* solver, int algo, int ca) {
    if (algo == 6) static_cast<LinearSUClustering*>(solver)->initializeCluster();
    if (algo == 1 && ca == 1) static_cast<LinearSUMod*>(solver)->initializeCluster();
    if (algo == 4 && ca == 1) static_cast<OLLMod*>(solver)->initializeCluster();
}

void printProblemStats(MaxSATFormula* f, double parseTime) {
    const char* frame =
        "c |                                                                                                       |\n";
    printf("%s", frame);
    printf("c ========================================[ Problem Statistics ]===========================================\n");
    printf("%s", frame);
    printf("c |  Problem Format:  %17s                                                                   |\n",
           f->getInputFormat() == 0 ? "MaxSAT" : "PB");
    printf("c |  Problem Type:  %19s                                                                   |\n",
           f->getProblemType() == 0 ? "Unweighted" : "Weighted");
    printf("c |  Number of variables:  %12d                                                                   |\n",
           f->nVars());
    printf("c |  Number of hard clauses:    %7d                                                                   |\n",
           f->nHard());
    printf("c |  Number of soft clauses:    %7d                                                                   |\n",
           f->nSoft());
    printf("c |  Number of cardinality:     %7d                                                                   |\n",
           f->nCard());
    printf("c |  Number of PB :             %7d                                                                   |\n",
           f->nPB());
    printf("c |  Parse time:           %12.2f s                                                                 |\n",
           parseTime);
    printf("%s", frame);
}

// A formula made mostly of soft clauses is searched better without the
// polarity heuristics; the thresholds say how much is too much.
void applySoftFractionThresholds(MaxSATFormula* f, bool optimistic, double optimisticMax, bool conservative,
                                 double conservativeMax) {
    int n = f->nHard() + f->nSoft();
    if (n == 0) return;
    double fraction = (double)f->nSoft() / (double)n;
    Zuzi* zuzi = Zuzi::Instance();
    if (optimistic && optimisticMax < 1.0 && fraction > optimisticMax) {
        zuzi->optimistic = false;
        printf("c | optimistic polarity turned off, since the softs comprise %f of the clauses > %f |\n", fraction,
               optimisticMax);
    }
    if (conservative && conservativeMax < 1.0 && fraction > conservativeMax) {
        zuzi->conservative = false;
        printf("c | conservative polarity turned off, since the softs comprise %f of the clauses > %f |\n", fraction,
               conservativeMax);
    }
}

void printBanner() {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    printf("c\nc Tavik with FPS based on Kesrith:\t an Anytime MaxSAT Solver --- based on %s (%s version)\n",
           "Corvalt4.1", "core");
}

// The encoding self-tests of -num_tests, which need no input.
int runEncodingSelfTests(const FrontEndOptions& o) {
    for (int i = 0; i < o.num_tests; i++) {
        if (o.test_join == 1)
            test_encoding_join();
        else
            test_encoding();
    }
    return 0;
}

// The custom encoding test of -test_rhs on the formula read.
int runEncodingTestOnFormula(const FrontEndOptions& o, MaxSATFormula* f) {
    if (o.test_rhs2 != 0)
        test_encoding(f, (uint64_t)(int32_t)o.test_rhs, (uint64_t)(int32_t)o.test_rhs2,
                      (uint64_t)(int32_t)o.test_nsoft);
    else
        test_encoding(f, (uint64_t)(int32_t)o.test_rhs);
    return 0;
}

// Reads the file named by the first remaining argument (WCNF, plain or
// gzip, or OPB with -formula=1); every read error ends the run.
MaxSATFormula* readInput(int argc, char** argv, int format) {
    if (argc < 2) failWith("c Error: no filename.\n");
    const char* path = argv[1];
    gzFile in = gzopen(path, "rb");
    if (in == nullptr) {
        beginAnswer();
        printf("c ERROR! Could not open file: %s\n", path);
        failWith("");
    }
    MaxSATFormula* formula = new MaxSATFormula();
    if (format == 0) {
        parseMaxSATFormula(in, formula, path);
        formula->setInputFormat(0);
    } else {
        ParserPB* parser_pb = new ParserPB();  // lives for the whole run
        parser_pb->setFormula(formula);
        parser_pb->parse(path);
        formula->setInputFormat(1);
    }
    gzclose(in);
    return formula;
}

// "best" (-algorithm=5): the lexicographic clustered search for weighted
// input, the bit-vector search with the modulo totalizer and its own
// parameter defaults (unless set by the user) for unweighted input.
int resolveBest(const MaxSATFormula* f, const FrontEndOptions& o, AlgorithmSettings& settings) {
    if (f->getProblemType() != 0) return 6;
    Zuzi* zuzi = Zuzi::Instance();
    if (!o.target_vars_bump_val.is_set_by_user()) {
        zuzi->target_vars_bump_val = 0;
        printf("c | best-alg-selector overriden target_vars_bump_val to 0, since it hadn't been set by "
               "the user |\n");
    }
    if (!o.ms_model_per_sec_thr.is_set_by_user()) {
        zuzi->ms_model_per_sec_thr = 2.0;
        printf("c | best-alg-selector overriden ms_model_per_sec_thr to 2, since it hadn't been set by "
               "the user |\n");
    }
    if (!o.ms_mutation_classes.is_set_by_user()) {
        zuzi->ms_mutation_classes = 0;
        printf("c | best-alg-selector overriden ms_mutation_classes to 0, since it hadn't been set by "
               "the user |\n");
    }
    if (!o.ms_chrono.is_set_by_user()) {
        zuzi->ms_chrono = 100;
        printf("c | best-alg-selector overriden ms_chrono to 100, since it hadn't been set by the user "
               "|\n");
    }
    settings.cardinality = 2;
    return 7;
}

// The algorithm owns the formula from here on; an OPB objective becomes soft
// clauses, and the interruption and overflow paths answer for the algorithm.
void handOver(MaxSAT* solver, MaxSATFormula* f, int algo, int ca, bool printModel, double initialTime) {
    solver->problem = f;
    f->setInitialVars(f->nVars());
    if (f->getObjectiveFunction() != nullptr) {
        solver->costOffset = f->getObjectiveConstant();
        f->convertPBtoMaxSAT();
    }
    solver->upperBound = f->getSumWeights();
    initializeClustering(solver, algo, ca);
    solver->printModelAtEnd = printModel;
    solver->setInitialTime(initialTime);
    mxsolver = solver;
    setOverflowAnswer(answerAfterOverflow);
}

// The whole run: every step either hands on or ends the process with its
// answer.
int run(int argc, char** argv) {
    setUsageHelp("c USAGE: %s [options] <input-file>\n\n");
    setDoublePrecisionFPU();
    printf("c WARNING: for repeatability, setting FPU to use double precision\n");

    FrontEndOptions options;
    parseOptions(argc, argv, true);
    AlgorithmSettings settings = options.algorithmSettings();
    if (options.num_tests != 0) return runEncodingSelfTests(options);
    options.applyTo(*Zuzi::Instance());
    const double initialTime = get_runtime();

    // The chosen algorithm object is built before reading; "best" is decided
    // once the input is known.
    int algo = options.algorithm;
    MaxSAT* solver = algo != 5 ? buildAlgorithm(algo, options.cluster_algorithm, settings) : nullptr;

    MaxSATFormula* formula = readInput(argc, argv, options.formula);
    if (options.test_rhs != 0) return runEncodingTestOnFormula(options, formula);
    printProblemStats(formula, get_runtime() - initialTime);
    applySoftFractionThresholds(formula, options.optimistic != 0, options.optimistic_max_soft_percent,
                                options.conservative != 0, options.conservative_max_soft_percent);
    if (algo == 5) {
        algo = resolveBest(formula, options, settings);
        solver = buildAlgorithm(algo, options.cluster_algorithm, settings);
    }

    handOver(solver, formula, algo, options.cluster_algorithm, options.printmodel, initialTime);
    solver->search();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    installSignalHandlers();
    printBanner();
    try {
        return run(argc, argv);
    } catch (OutOfMemoryException&) {
        outOfResources(kOutOfMemory, true);
    } catch (std::bad_alloc&) {
        outOfResources(kOutOfMemory, true);
    } catch (VariableLimitException&) {
        char line[96];
        snprintf(line, sizeof line, "c Error: Out of variables: a literal holds at most %d variables.",
                 var_Max + 1);
        outOfResources(line, false);
    }
}
