#!/usr/bin/python3
"""How fast simulated time runs: simulated milliseconds per wall millisecond,
for the process and for a reference that does the same ticks' work alone.

The process: the real `vecu`, started with its clock directed, asked for
directed ticks as fast as the ECU takes them ("EventedDirectTick" answers
once the request has settled). Every tick runs the OS tick interrupt and the
schedule table, and the periodic tasks run their call lists with the real
modules.

The reference (`vecu-reference`, bench/os_reference.cpp): the same process
code and the same directed start, but the ticks are driven in a plain loop
on the application thread (the CAN controllers complete written frames on
that thread under the directed clock, as in the process): the ECU's own work
without the tool link and the idle passes.

The two run alternately in one run (a process request, then a reference run
of the same number of ticks, and so on), so that both see the same machine;
the ratio of their medians is what the machinery costs.

    VECU_BIN=build/default/bin bench/os_speed.py [--ticks N] [--rounds R]

Pin both to two cores with `taskset -c 0,1 bench/os_speed.py`. With
`--before-bin DIR` a second process, from another build's bin folder (e.g.
main's), takes its requests in the same rounds, beside this one.
"""

import argparse
import os
import re
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "system"))

import contextlib  # noqa: E402

from vecu import Vecu, bin_dir  # noqa: E402

DIRECT_TICK_YIELD = 8    # action of "SystemClock"
EVENTED_DIRECT_TICK = 7  # event of "SystemClock"
WARMUP_TICKS = 100


def directed_ticks(link, clock, n):
    err, data = link.read_state(clock, EVENTED_DIRECT_TICK, struct.pack("<I", n))
    if err != 0 or struct.unpack_from("<I", data)[0] != n:
        raise RuntimeError(f"EventedDirectTick {n} answered {err}")


def reference_run(ticks):
    """One run of the reference: its start-up, the warm-up ticks, then one
    measured round of `ticks`; simulated ms per wall ms of that round."""
    with tempfile.TemporaryDirectory(prefix="vecu-ref-") as workdir:
        cmd = [os.path.join(bin_dir(), "vecu-reference"), "--clock-directed", "--vm-no-server",
               "--cosim-port=0", f"--warmup={WARMUP_TICKS}", f"--ticks={ticks}", "--rounds=1"]
        out = subprocess.run(cmd, cwd=workdir, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, timeout=600, check=True).stdout.decode()
    m = re.search(r"round 0 ticks (\d+) wall_us (\d+)", out)
    if not m:
        raise RuntimeError(f"the reference printed no round: {out!r}")
    return int(m.group(1)) / (int(m.group(2)) / 1000.0)


def prepare(ecu):
    link = ecu.link
    clock = link.devices().index("SystemClock")
    # No low-power idle between requests: the idle loop takes each request at once.
    if link.send_action(clock, DIRECT_TICK_YIELD, struct.pack("<I", 0)) != 0:
        raise RuntimeError("DirectTickYield refused")
    directed_ticks(link, clock, WARMUP_TICKS)
    # The idle loop spins between requests: stopped while the others run.
    os.kill(ecu.proc.pid, signal.SIGSTOP)
    return link, clock


def timed_request(ecu, link, clock, ticks):
    os.kill(ecu.proc.pid, signal.SIGCONT)
    try:
        t0 = time.perf_counter()
        directed_ticks(link, clock, ticks)
        return ticks / ((time.perf_counter() - t0) * 1000.0)
    finally:
        os.kill(ecu.proc.pid, signal.SIGSTOP)


def figures(values):
    return f"median {statistics.median(values):7.1f}  min {min(values):7.1f}  max {max(values):7.1f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--ticks", type=int, default=20000, help="ticks per request")
    parser.add_argument("--rounds", type=int, default=5, help="requests measured")
    parser.add_argument("--before-bin", help="bin folder of another build whose process is measured beside")
    args = parser.parse_args()

    process, reference, before, empty = [], [], [], []
    with contextlib.ExitStack() as stack:
        ecu = stack.enter_context(Vecu(start_timeout=30.0, directed=True))
        link, clock = prepare(ecu)
        other = None
        if args.before_bin:
            saved = os.environ["VECU_BIN"]
            os.environ["VECU_BIN"] = args.before_bin
            try:
                other = stack.enter_context(Vecu(start_timeout=30.0, directed=True))
            finally:
                os.environ["VECU_BIN"] = saved
            other_link, other_clock = prepare(other)

        os.kill(ecu.proc.pid, signal.SIGCONT)
        for _ in range(20):
            t0 = time.perf_counter()
            directed_ticks(link, clock, 1)
            empty.append(time.perf_counter() - t0)
        os.kill(ecu.proc.pid, signal.SIGSTOP)

        for _ in range(args.rounds):
            process.append(timed_request(ecu, link, clock, args.ticks))
            reference.append(reference_run(args.ticks))
            if other is not None:
                before.append(timed_request(other, other_link, other_clock, args.ticks))
        for e in (ecu, other):
            if e is not None:
                os.kill(e.proc.pid, signal.SIGCONT)

    print(f"ticks per request          {args.ticks}")
    print(f"rounds                     {args.rounds}")
    print(f"load average               {' '.join(f'{x:.1f}' for x in os.getloadavg())}")
    print(f"process   sim ms / wall ms {figures(process)}")
    print(f"reference sim ms / wall ms {figures(reference)}")
    print(f"ratio process / reference  {statistics.median(process) / statistics.median(reference):.2f}")
    if before:
        print(f"before    sim ms / wall ms {figures(before)}  ({args.before_bin})")
        print(f"ratio before / reference   {statistics.median(before) / statistics.median(reference):.2f}")
    print(f"wall us per simulated ms   process {1000.0 / statistics.median(process):.2f}  "
          f"reference {1000.0 / statistics.median(reference):.2f}")
    print(f"one-tick request           median {statistics.median(empty) * 1e6:.0f} us (tool link included)")


if __name__ == "__main__":
    main()
