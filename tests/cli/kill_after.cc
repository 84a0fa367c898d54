// Starts a command with its standard output in a file, sends it SIGTERM a
// given number of microseconds after the fork (or, with --after-output,
// after the command's first output byte), and prints its exit status (128 +
// signal when a signal ended it). A shell's sleep would add the time of its
// own process start to the delay.
//   kill_after [--after-output] MICROSECONDS OUTPUT COMMAND [ARGUMENTS...]
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

int main(int argc, char** argv) {
    bool afterOutput = argc > 1 && strcmp(argv[1], "--after-output") == 0;
    if (afterOutput) {
        argv++;
        argc--;
    }
    if (argc < 4) {
        fprintf(stderr, "usage: kill_after [--after-output] MICROSECONDS OUTPUT COMMAND [ARGUMENTS...]\n");
        return 2;
    }
    const long micros = atol(argv[1]);
    // Opened (and emptied) before the fork: a child killed before it runs a
    // single instruction of its own must not leave an earlier run's output.
    int fd = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return 2;
    pid_t child = fork();
    if (child < 0) return 2;
    if (child == 0) {
        dup2(fd, STDOUT_FILENO);
        close(fd);
        execv(argv[3], argv + 3);
        _exit(127);
    }
    close(fd);
    if (afterOutput) {
        // Polls the output file; a command that ends without output ends the wait too.
        struct stat st;
        int status = 0;
        while (stat(argv[2], &st) != 0 || st.st_size == 0) {
            if (waitpid(child, &status, WNOHANG) == child) {
                printf("%d\n", WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
                return 0;
            }
            struct timespec poll = {0, 20000};
            nanosleep(&poll, nullptr);
        }
    }
    struct timespec delay = {micros / 1000000, (micros % 1000000) * 1000};
    while (nanosleep(&delay, &delay) != 0) {
    }
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    printf("%d\n", WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    return 0;
}
