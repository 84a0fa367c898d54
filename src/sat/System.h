// Process clocks, and the few process-level steps every way out of a run
// shares.
#ifndef CORVALT_SYSTEM_H
#define CORVALT_SYSTEM_H

#include <signal.h>

// User CPU time of this process, in seconds.
double get_runtime();

namespace Corvalt {
// User plus system CPU time of this process, in seconds.
double cpuTime();

// The signals that make the run answer at once: SIGTERM and SIGXCPU.
sigset_t answerSignals();

// Blocks the answer signals for the rest of the process. Every path that
// ends the run calls it before it prints its status line, so that a late
// signal cannot add a second answer.
void blockAnswerSignals();

// Blocks the answer signals, writes out what standard output still holds
// and forgets earlier write errors: the answer that follows is checked on
// its own by exitAfterAnswer.
void beginAnswer();

// Ends the process with status once standard output has been written out.
// When the answer could not be written completely (a full device, a closed
// descriptor), "c Error: cannot write the answer: REASON" goes to standard
// error and the status is 1: a lost answer is never reported as success.
[[noreturn]] void exitAfterAnswer(int status);

// An answer without a model: message (may be empty), then "s UNKNOWN", then
// exitAfterAnswer(status).
[[noreturn]] void exitUnknown(const char* message, int status);
}  // namespace Corvalt

#endif
