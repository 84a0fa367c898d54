// Test-side front end of the two readers: opens the input as the solver
// does, reads it and prints the problem-statistics box. Used by the
// mutated-input robustness test and the parse benchmark.
//
//   read_formula [-formula=1] FILE
#include <zlib.h>

#include <cstdio>
#include <cstring>

#include "MaxSATFormula.h"
#include "ParserPB.h"
#include "ParserWCNF.h"
#include "System.h"

// Both failures before reading (no file name, file that cannot be opened) return 50, running out
// of memory while reading returns 40, and a finished report returns 0. Each failure also prints an
// UNKNOWN answer line.
int main(int argc, char** argv) {
    int format = 0;
    const char* path = nullptr;
    // The last -formula option wins. The first argument that is neither of the two options becomes
    // the path, and later ones are ignored.
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "-formula=1") == 0)
            format = 1;
        else if (strcmp(argv[i], "-formula=0") == 0)
            format = 0;
        else if (path == nullptr)
            path = argv[i];
    }
    if (path == nullptr) {
        printf("c Error: no filename.\ns UNKNOWN\n");
        return 50;
    }
    // The clock starts before the file is opened, so the parse time printed below also covers
    // opening it and allocating the formula.
    double start = get_runtime();
    gzFile in = gzopen(path, "rb");
    if (in == nullptr) {
        printf("c ERROR! Could not open file: %s\ns UNKNOWN\n", path);
        return 50;
    }
    sarnek::MaxSATFormula* f = new sarnek::MaxSATFormula();
    try {
        // The MaxSAT reader consumes the stream opened above, while the PB reader is given the
        // path. For PB input the stream therefore only shows early that the file can be opened.
        if (format == 0) {
            sarnek::parseMaxSATFormula(in, f, path);
            f->setInputFormat(0);
        } else {
            sarnek::ParserPB* reader = new sarnek::ParserPB();
            reader->setFormula(f);
            reader->parse(path);
            f->setInputFormat(1);
            delete reader;
        }
    } catch (Corvalt::OutOfMemoryException&) {
        printf("c Error: Out of memory.\ns UNKNOWN\n");
        return 40;
    }
    gzclose(in);

    const char* frame =
        "c |                                                                                                 "
        "      |\n";
    printf("%s", frame);
    printf(
        "c ========================================[ Problem Statistics "
        "]===========================================\n");
    printf("%s", frame);
    // Widths in these formats are minimums: a value longer than its field is printed in full and
    // pushes the right border out.
    printf("c |  Problem Format:  %17s                                                                   |\n",
           f->getInputFormat() == 0 ? "MaxSAT" : "PB");
    printf("c |  Problem Type:  %19s                                                                   |\n",
           f->getProblemType() == 0 ? "Unweighted" : "Weighted");
    printf(
        "c |  Number of variables:  %12d                                                                   "
        "|\n",
        f->nVars());
    printf(
        "c |  Number of hard clauses:    %7d                                                                 "
        "  |\n",
        f->nHard());
    printf(
        "c |  Number of soft clauses:    %7d                                                                 "
        "  |\n",
        f->nSoft());
    printf(
        "c |  Number of cardinality:     %7d                                                                 "
        "  |\n",
        f->nCard());
    printf(
        "c |  Number of PB :             %7d                                                                 "
        "  |\n",
        f->nPB());
    printf(
        "c |  Parse time:           %12.2f s                                                                 "
        "|\n",
        get_runtime() - start);
    printf("%s", frame);
    // Figures the box does not show, for checks against other readers.
    printf("c sum of soft weights %llu, largest %llu, literals %llu", (unsigned long long)f->getSumWeights(),
           (unsigned long long)f->getMaximumWeight(), (unsigned long long)f->nTotalLitCount());
    // The formula may have no objective, so the pointer is tested first. The line started above is
    // ended after this test, so it stays one line either way.
    if (f->objective != nullptr)
        printf(", objective terms %d, constant %lld", f->objective->lits.size(),
               (long long)f->objective->constant);
    printf("\n");
    // Flushing here gets the whole report out before the formula's destructor runs.
    fflush(stdout);
    delete f;
    return 0;
}
