// Starts a command with its standard output in a file, sends it SIGTERM a
// given number of microseconds after the fork, and prints its exit status
// (128 + signal when a signal ended it). A shell's sleep would add the time
// of its own process start to the delay.
//   kill_after MICROSECONDS OUTPUT COMMAND [ARGUMENTS...]
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: kill_after MICROSECONDS OUTPUT COMMAND [ARGUMENTS...]\n");
        return 2;
    }
    const long micros = atol(argv[1]);
    pid_t child = fork();
    if (child < 0) return 2;
    if (child == 0) {
        int fd = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) _exit(2);
        dup2(fd, STDOUT_FILENO);
        close(fd);
        execv(argv[3], argv + 3);
        _exit(127);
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
