// Process clocks.
#ifndef CORVALT_SYSTEM_H
#define CORVALT_SYSTEM_H

// User CPU time of this process, in seconds.
double get_runtime();

namespace Corvalt {
// User plus system CPU time of this process, in seconds.
double cpuTime();
}  // namespace Corvalt

#endif
