// Helpers of the reader tests: input files in a private temporary folder,
// and runs of code that may end the process, in a child with its standard
// output and error captured.
#ifndef TESTS_UNIT_MAXSAT_INPUTTESTUTIL_H
#define TESTS_UNIT_MAXSAT_INPUTTESTUTIL_H

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace testutil {

inline std::string tempDir() {
    static std::string dir;
    if (dir.empty()) {
        const char* base = getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tavik-input-XXXXXX";
        char* made = mkdtemp(&tmpl[0]);
        if (made == nullptr) abort();
        dir = made;
    }
    return dir;
}

inline std::string writeFile(const std::string& name, const std::string& bytes, bool gzip = false) {
    std::string path = tempDir() + "/" + name;
    if (gzip) {
        gzFile g = gzopen(path.c_str(), "wb");
        if (g == nullptr) abort();
        if (!bytes.empty()) gzwrite(g, bytes.data(), unsigned(bytes.size()));
        gzclose(g);
    } else {
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    return path;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct ChildResult {
    bool exited = false;  // ended by exit, not by a signal
    int status = -1;      // exit status, or the signal number
    std::string out, err;
};

// Runs fn in a child process; fn returning counts as exit status 0.
inline ChildResult runInChild(const std::function<void()>& fn) {
    static int serial = 0;
    std::string outPath = tempDir() + "/child-out-" + std::to_string(serial);
    std::string errPath = tempDir() + "/child-err-" + std::to_string(serial++);
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        if (!freopen(outPath.c_str(), "w", stdout) || !freopen(errPath.c_str(), "w", stderr)) _exit(127);
        fn();
        fflush(stdout);
        fflush(stderr);
        _exit(0);
    }
    ChildResult r;
    int ws = 0;
    waitpid(pid, &ws, 0);
    r.exited = WIFEXITED(ws);
    r.status = r.exited ? WEXITSTATUS(ws) : WTERMSIG(ws);
    r.out = readFile(outPath);
    r.err = readFile(errPath);
    return r;
}

}  // namespace testutil

#endif
