#!/usr/bin/env python3
"""Runs one command (the recorder, perhaps behind taskset and env, which exec
it) and prints its wall time and its CPU time split in two: the process's own
(all its threads: the encoder) and that of the children it waited for (the
rendering processes), as "wall own children" in seconds.

The split is read from /proc while the process is a zombie, before it is
reaped (waitid with WNOWAIT): then its own time and its children's are final
and still apart, where wait4 would give their sum.

    recorder_cpu.py COMMAND [ARGUMENT...]
"""
import os
import subprocess
import sys
import time


def main():
    if len(sys.argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    ticks = os.sysconf("SC_CLK_TCK")
    started = time.monotonic()
    process = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL)
    os.waitid(os.P_PID, process.pid, os.WEXITED | os.WNOWAIT)
    ended = time.monotonic()
    with open(f"/proc/{process.pid}/stat") as stat:
        # The command's name, in parentheses, may hold spaces: fields follow its ')'.
        fields = stat.read().rsplit(")", 1)[1].split()
    # Fields 14 to 17 of stat(5), counted here from field 3.
    utime, stime, cutime, cstime = (int(value) for value in fields[11:15])
    status = process.wait()
    if status != 0:
        sys.stderr.write(f"recorder_cpu: {sys.argv[1]} ended with {status}\n")
        return 1
    print(f"{ended - started:.3f} {(utime + stime) / ticks:.2f} {(cutime + cstime) / ticks:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
