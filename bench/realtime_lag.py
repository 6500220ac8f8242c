#!/usr/bin/python3
"""Real time from outside: the ECU's 1 ms OS counter beside a plain timer loop.

Starts the real `vecu` with its clock automatic, sets the "SystemClock"
strategy, and runs `realtime_lag` (bench/realtime_lag.cpp) against it: a
high-priority poller reads the OS counter (the count the OS tick ISR
increments) from the process's memory while, in the same run, a plain
Linux timer loop on absolute 1 ms deadlines notes its own wakes. Reported
for both: counts per second and the lateness of each count against the 1 ms
grid (p50, p99, max), and for the ECU how far its time is behind the wall
clock at the end of the run.

Each strategy is measured on the idle machine and with every core busy (one
spinning process per core at normal priority, started and stopped here).

    VECU_BIN=build/default/bin bench/realtime_lag.py [--seconds S] [--strategies RealTime,FixedInterval]

With `--before-bin DIR` the process of another build's bin folder (e.g.
main's) is measured too, right after this build's in each row pair.
"""

import argparse
import contextlib
import os
import re
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "system"))

from vecu import Vecu, bin_dir  # noqa: E402

STRATEGY_ACTION = 4  # "SystemClock" action "Strategy": 0 RealTime, 1 FixedInterval
STRATEGIES = {"RealTime": 0, "FixedInterval": 1}
MEASURER_DIR = None
COUNTER = "(anonymous namespace)::counterDyn"  # [1]: the 1 ms counter of the OS tick


def counter_address(exe):
    out = subprocess.run(["nm", "-C", "--defined-only", exe], check=True, capture_output=True,
                         text=True).stdout
    for line in out.splitlines():
        parts = line.split(maxsplit=2)
        if len(parts) == 3 and parts[2] == COUNTER:
            return int(parts[0], 16) + 4  # element 1 of the 4-byte records
    raise SystemExit(f"{COUNTER} not found in {exe}")


@contextlib.contextmanager
def busy_cores(on):
    hogs = []
    if on:
        for _ in range(len(os.sched_getaffinity(0))):
            hogs.append(subprocess.Popen([sys.executable, "-c", "while True: pass"]))
    try:
        yield
    finally:
        for h in hogs:
            h.kill()
            h.wait()


def one_run(strategy, loaded, seconds, address, vecu_dir):
    """The process of `vecu_dir` (Vecu starts the one of VECU_BIN)."""
    saved = os.environ.get("VECU_BIN")
    os.environ["VECU_BIN"] = vecu_dir
    try:
        return _measure(strategy, loaded, seconds, address)
    finally:
        if saved is None:
            del os.environ["VECU_BIN"]
        else:
            os.environ["VECU_BIN"] = saved


def _measure(strategy, loaded, seconds, address):
    measurer = os.path.join(MEASURER_DIR, "realtime_lag")
    with Vecu() as ecu:
        clock = ecu.link.devices().index("SystemClock")
        if ecu.link.send_action(clock, STRATEGY_ACTION, struct.pack("<I", STRATEGIES[strategy])) != 0:
            raise RuntimeError("Strategy refused")
        with busy_cores(loaded):
            time.sleep(0.5)
            out = subprocess.run([measurer, str(ecu.proc.pid), hex(address),
                                  str(seconds)], check=True, capture_output=True, text=True,
                                 timeout=seconds + 60).stdout
    rows = {}
    for line in out.splitlines():
        words = line.split()
        rows[words[0]] = {words[i]: float(words[i + 1]) for i in range(1, len(words) - 1, 2)}
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--strategies", default="RealTime,FixedInterval")
    parser.add_argument("--before-bin", default=None)
    args = parser.parse_args()
    global MEASURER_DIR
    MEASURER_DIR = bin_dir()
    builds = [("this", bin_dir(), counter_address(os.path.join(bin_dir(), "vecu")))]
    if args.before_bin:
        before = os.path.abspath(args.before_bin)
        builds.append(("before", before, counter_address(os.path.join(before, "vecu"))))
    print(f"{'build':7s} {'strategy':14s} {'load':6s} {'who':6s} {'per s':>7s} {'p50 us':>8s} {'p99 us':>8s} "
          f"{'max us':>9s} {'end lag ms':>10s} {'p99 ratio':>9s}")
    for strategy in args.strategies.split(","):
        for loaded in (False, True):
            for build, vecu_dir, address in builds:
                report(build, strategy, loaded, one_run(strategy, loaded, args.seconds, address, vecu_dir))


def report(build, strategy, loaded, rows):
    ecu, plain = rows["ecu"], rows["plain"]
    for who, r in (("ecu", ecu), ("plain", plain)):
        ratio = f"{ecu['late_p99_us'] / max(plain['late_p99_us'], 1.0):9.2f}" if who == "ecu" else ""
        lag = f"{r['end_lag_ms']:10.2f}" if who == "ecu" else ""
        print(f"{build:7s} {strategy:14s} {'busy' if loaded else 'idle':6s} {who:6s} {r['counts_per_s']:7.1f} "
              f"{r['late_p50_us']:8.1f} {r['late_p99_us']:8.1f} {r['late_max_us']:9.1f} {lag:>10s} {ratio}",
              flush=True)


if __name__ == "__main__":
    main()
