// The option values an algorithm object is built with. The driver fills them
// from the command line (the defaults below are the options' defaults); each
// search reads the ones it needs.
#ifndef SARNEK_ALGORITHMSETTINGS_H
#define SARNEK_ALGORITHMSETTINGS_H

#include <cstdint>

namespace sarnek {

struct AlgorithmSettings {
    int verbosity = 0;            // -verbosity
    int cardinality = 1;          // -cardinality: 0 networks, 1 totalizer, 2 modulo totalizer
    int pb = 1;                   // -pb: 0 SWC, 1 GTE, 2 GTECluster
    int weightStrategy = 2;       // -weight-strategy (WBO)
    int graphType = 2;            // -graph-type (partitioned MSU3)
    int partitionStrategy = 2;    // -partition-strategy (partitioned MSU3)
    int roundingStrategy = 0;     // -rs: the statistic of a cluster's common weight
    bool bmo = true;              // -bmo
    bool symmetry = true;         // -symmetry (WBO)
    bool local = true;            // -local != 0: conflict limits per call (BLS, OBV)
    int symmetryLimit = 500000;   // -symmetry-limit (WBO)
    int conflicts = 1000;         // -conflicts
    int iterations = 2147483647;  // -iterations
    uint64_t clusters = 100000;   // -c
};

}  // namespace sarnek

#endif
