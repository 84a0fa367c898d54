#include "System.h"

#include <sys/resource.h>
#include <sys/times.h>
#include <unistd.h>

double get_runtime() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return (double)usage.ru_utime.tv_sec + (double)usage.ru_utime.tv_usec / 1000000.0;
}

double Corvalt::cpuTime() {
    struct tms t;
    times(&t);
    static const double ticks = (double)sysconf(_SC_CLK_TCK);
    return (double)(t.tms_utime + t.tms_stime) / ticks;
}
