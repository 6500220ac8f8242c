#!/usr/bin/python3
"""A script's first ECU: from the script's start to the ECU's first answer.

Runs `python3 -c` with a script that imports the package, starts an ECU
(start_vecu(directed=True)) and makes one link request (echo), and takes
the time from spawning the interpreter to the line the script prints once
the answer has come: the interpreter's start, the package's import, the
clean-up process's start as far as the script waits for it, and the ECU's
start. Each run has a TMPDIR of its own and is over (the script, its ECU
and its clean-up process ended) before the next begins. With more than one
`--source` (a `client/python` folder each, e.g. of two checkouts) the
runs alternate between them, so that a change in the host's load hits
them alike.

Usage: VECU_BIN=build/default/bin bench/script_first_ecu.py [--rounds N] [--source DIR ...]
"""

import argparse
import os
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))

SCRIPT = """
from vecuclient import lifetime
from vecuclient.ecu import start_vecu
ecu = start_vecu(directed=True)
assert ecu.link.echo(b"x") == (0, b"x")
print("answered", lifetime._cleaner.pid, flush=True)
"""


def wait_gone(pid, timeout=60.0):
    try:
        fd = os.pidfd_open(pid)
    except ProcessLookupError:
        return
    try:
        select.select([fd], [], [], timeout)
    finally:
        os.close(fd)


def one_run(source):
    """Seconds from the spawn to the script's line."""
    tmp = tempfile.mkdtemp(prefix="vecu-bench-first-")
    env = dict(os.environ, PYTHONPATH=source, TMPDIR=tmp, PYTHONDONTWRITEBYTECODE="1")
    try:
        t0 = time.perf_counter()
        proc = subprocess.Popen([sys.executable, "-c", SCRIPT], env=env, cwd=tmp, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE)
        line = proc.stdout.readline().split()
        took = time.perf_counter() - t0
        proc.stdout.close()
        if proc.wait(120) != 0 or not line or line[0] != b"answered":
            raise SystemExit(f"the script failed ({source}): exit code {proc.returncode}")
        wait_gone(int(line[1]))  # its clean-up process: over before the next run
        return took
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--source", action="append",
                        help="a client/python folder (default: this checkout's); repeat to compare")
    args = parser.parse_args()
    sources = [os.path.abspath(s) for s in args.source or [os.path.join(HERE, "..", "client", "python")]]
    samples = {s: [] for s in sources}
    for _ in range(args.rounds):
        for s in sources:
            samples[s].append(one_run(s))
    with open("/proc/loadavg", encoding="ascii") as f:
        load = f.read().split()[0]
    print(f"{args.rounds} runs each, load {load}: median (min-max) from the script's start to the first answer")
    for s in sources:
        ms = sorted(x * 1000 for x in samples[s])
        print(f"  {statistics.median(ms):7.0f} ms  ({ms[0]:.0f}-{ms[-1]:.0f})  {s}")


if __name__ == "__main__":
    main()
