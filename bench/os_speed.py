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

A process waits between its requests without a processor, so the processes
leave each other alone. A build whose idle loop spins between requests
instead (one before the ECU learnt to wait) would take a processor from the
one being measured: a process that takes more than a fifth of a processor while
nothing is asked of it is stopped (SIGSTOP) between its own requests, and
the output says so.

The one-tick request: `--short` requests of one tick each, back to back, on
each process in turn (the time of the tool link's round trip and of the
ECU's taking the request), and half as many 10 ms apart (each then finds
the ECU waiting), in `--blocks` blocks per process, the processes taking
turns; median, 90th and 99th percentile and mean of each.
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

from vecu import Vecu, bin_dir, process_cpu_s  # noqa: E402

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


class Measured:
    """A process under measurement: its link, its clock, and whether it is
    stopped between its requests (it spins while it waits)."""

    def __init__(self, ecu):
        self.ecu = ecu
        self.link = ecu.link
        self.clock = self.link.devices().index("SystemClock")
        # No low-power idle between requests: the idle loop takes each request at once.
        if self.link.send_action(self.clock, DIRECT_TICK_YIELD, struct.pack("<I", 0)) != 0:
            raise RuntimeError("DirectTickYield refused")
        directed_ticks(self.link, self.clock, WARMUP_TICKS)
        used, t0 = process_cpu_s(ecu.proc.pid), time.monotonic()
        time.sleep(1.0)
        self.waiting_share = (process_cpu_s(ecu.proc.pid) - used) / (time.monotonic() - t0)
        self.stopped = self.waiting_share > 0.2
        self._pause()

    def _pause(self):
        if self.stopped:
            os.kill(self.ecu.proc.pid, signal.SIGSTOP)

    def _resume(self):
        if self.stopped:
            os.kill(self.ecu.proc.pid, signal.SIGCONT)

    def request(self, ticks):
        """Simulated ms per wall ms of one request of `ticks`."""
        self._resume()
        try:
            t0 = time.perf_counter()
            directed_ticks(self.link, self.clock, ticks)
            return ticks / ((time.perf_counter() - t0) * 1000.0)
        finally:
            self._pause()

    def one_tick_requests(self, n, apart_s=0.0):
        """Wall seconds of n one-tick requests, back to back or `apart_s`
        after the previous one's answer."""
        self._resume()
        try:
            times = []
            for _ in range(n):
                if apart_s:
                    time.sleep(apart_s)
                t0 = time.perf_counter()
                directed_ticks(self.link, self.clock, 1)
                times.append(time.perf_counter() - t0)
            return times
        finally:
            self._pause()

    def end(self):
        if self.stopped:
            os.kill(self.ecu.proc.pid, signal.SIGCONT)


def figures(values):
    return f"median {statistics.median(values):7.1f}  min {min(values):7.1f}  max {max(values):7.1f}"


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(p / 100.0 * len(ordered)))]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--ticks", type=int, default=20000, help="ticks per request")
    parser.add_argument("--rounds", type=int, default=5, help="requests measured")
    parser.add_argument("--short", type=int, default=400, help="one-tick requests measured per process")
    parser.add_argument("--blocks", type=int, default=4,
                        help="blocks of one-tick requests per process, taken in turns with the other process")
    parser.add_argument("--before-bin", help="bin folder of another build whose process is measured beside")
    args = parser.parse_args()

    process, reference, before = [], [], []
    with contextlib.ExitStack() as stack:
        this = Measured(stack.enter_context(Vecu(start_timeout=30.0, directed=True)))
        stack.callback(this.end)
        other = None
        if args.before_bin:
            saved = os.environ["VECU_BIN"]
            os.environ["VECU_BIN"] = args.before_bin
            try:
                other = Measured(stack.enter_context(Vecu(start_timeout=30.0, directed=True)))
                stack.callback(other.end)
            finally:
                os.environ["VECU_BIN"] = saved

        # Back to back (the first of each series, after the other process's
        # series, counts with the requests apart), and 10 ms apart.
        short = {(k, b): [] for k in ("back to back", "10 ms apart") for b in ("this", "before")}
        blocks = max(1, args.blocks)
        for _ in range(blocks):
            for name, m in (("this", this), ("before", other)):
                if m is not None:
                    times = m.one_tick_requests(args.short // blocks + 1)
                    short[("back to back", name)] += times[1:]
                    apart = m.one_tick_requests(args.short // (2 * blocks), 0.01)
                    short[("10 ms apart", name)] += times[:1] + apart
        for _ in range(args.rounds):
            process.append(this.request(args.ticks))
            reference.append(reference_run(args.ticks))
            if other is not None:
                before.append(other.request(args.ticks))

    print(f"ticks per request          {args.ticks}")
    print(f"rounds                     {args.rounds}")
    print(f"load average               {' '.join(f'{x:.1f}' for x in os.getloadavg())}")
    for name, m in (("process", this), ("before", other)):
        if m is not None:
            print(f"{name:9} while waiting      {100 * m.waiting_share:.1f} % of a processor"
                  f"{'  (spins: stopped between its requests)' if m.stopped else ''}")
    print(f"process   sim ms / wall ms {figures(process)}")
    print(f"reference sim ms / wall ms {figures(reference)}")
    print(f"ratio process / reference  {statistics.median(process) / statistics.median(reference):.2f}")
    if before:
        print(f"before    sim ms / wall ms {figures(before)}  ({args.before_bin})")
        print(f"ratio before / reference   {statistics.median(before) / statistics.median(reference):.2f}")
    print(f"wall us per simulated ms   process {1000.0 / statistics.median(process):.2f}  "
          f"reference {1000.0 / statistics.median(reference):.2f}")
    for (kind, name), times in short.items():
        if times:
            print(f"one-tick request {name:7} {kind:12}  median {statistics.median(times) * 1e6:.0f} us  "
                  f"p90 {percentile(times, 90) * 1e6:.0f} us  p99 {percentile(times, 99) * 1e6:.0f} us  "
                  f"mean {statistics.mean(times) * 1e6:.0f} us  ({len(times)}, tool link included)")


if __name__ == "__main__":
    main()
