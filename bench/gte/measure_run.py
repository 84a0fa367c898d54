#!/usr/bin/env python3
"""Runs one command under an address-space limit and a SIGTERM after a time
limit, and prints, tab-separated: its peak resident size in MB, the seconds
to its first "o" line ("-" without one), the seconds to its end, its last "o"
line, its status line and its exit status.

    measure_run.py SECONDS LIMIT_KB COMMAND...
"""
import os
import resource
import signal
import subprocess
import sys
import time


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    seconds, limit_kb, command = float(sys.argv[1]), int(sys.argv[2]), sys.argv[3:]

    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (limit_kb * 1024, limit_kb * 1024))

    start = time.monotonic()
    proc = subprocess.Popen(command, stdout=subprocess.PIPE, preexec_fn=limit)
    first, last, status, termed = None, "-", "-", False
    os.set_blocking(proc.stdout.fileno(), False)
    buf = b""
    while True:
        now = time.monotonic()
        if not termed and now - start > seconds:
            proc.send_signal(signal.SIGTERM)
            termed = True
        try:
            chunk = proc.stdout.read()
        except BlockingIOError:
            chunk = None
        if chunk:
            buf += chunk
            *lines, buf = buf.split(b"\n")
            for line in lines:
                text = line.decode(errors="replace").rstrip()
                if text.startswith("o "):
                    if first is None:
                        first = now - start
                    last = text
                elif text.startswith("s "):
                    status = text
        elif chunk == b"" and proc.poll() is not None:
            break
        else:
            time.sleep(0.005)
    code = proc.wait()
    end = time.monotonic() - start
    # One child per run: the children's peak is this run's.
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    print("%.0f\t%s\t%.1f\t%s\t%s\t%d" % (usage.ru_maxrss / 1024, "-" if first is None else "%.2f" % first,
                                          end, last, status, code))


main()
