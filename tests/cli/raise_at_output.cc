// Preloaded into tavik by the interruption tests: raises SIGTERM at a chosen
// output call, so that an interruption lands at an exact moment instead of a
// random one.
//
//   TAVIK_RAISE_AT_O=N        raise at the start of the N-th print of an "o"
//                             line (before the text reaches the stream)
//   TAVIK_RAISE_AFTER_S=N     raise right after the N-th print of an "s" line
//
// The product's own output calls go through printf (or the fortified
// __printf_chk), puts, fputs and fwrite; the compiler turns constant
// printf calls into puts and fputs, so all of them are wrapped.
#include <dlfcn.h>
#include <signal.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

long settingOf(const char* name) {
    const char* v = getenv(name);
    return v != nullptr ? atol(v) : 0;
}

long oCount = 0;
long sCount = 0;

void before(const char* text) {
    static const long raiseAtO = settingOf("TAVIK_RAISE_AT_O");
    if (raiseAtO > 0 && text[0] == 'o' && text[1] == ' ' && ++oCount == raiseAtO) raise(SIGTERM);
}

void after(const char* text) {
    static const long raiseAfterS = settingOf("TAVIK_RAISE_AFTER_S");
    if (raiseAfterS > 0 && text[0] == 's' && text[1] == ' ' && ++sCount == raiseAfterS) raise(SIGTERM);
}

int printChecked(const char* format, va_list ap) {
    before(format);
    int n = vfprintf(stdout, format, ap);
    after(format);
    return n;
}

template <class F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int printf(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    int n = printChecked(format, ap);
    va_end(ap);
    return n;
}

int __printf_chk(int, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    int n = printChecked(format, ap);
    va_end(ap);
    return n;
}

int puts(const char* text) {
    static auto real = next<int (*)(const char*)>("puts");
    before(text);
    int n = real(text);
    after(text);
    return n;
}

int fputs(const char* text, FILE* stream) {
    static auto real = next<int (*)(const char*, FILE*)>("fputs");
    if (stream == stdout) before(text);
    int n = real(text, stream);
    if (stream == stdout) after(text);
    return n;
}

size_t fwrite(const void* data, size_t size, size_t count, FILE* stream) {
    static auto real = next<size_t (*)(const void*, size_t, size_t, FILE*)>("fwrite");
    const char* text = static_cast<const char*>(data);
    const bool line = stream == stdout && size * count >= 2;
    if (line) before(text);
    size_t n = real(data, size, count, stream);
    if (line) after(text);
    return n;
}

}  // extern "C"
