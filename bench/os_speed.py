#!/usr/bin/python3
"""How fast simulated time runs: simulated milliseconds per wall millisecond.

Starts the real process, switches the master clock to directed ticks and
asks for them as fast as the ECU takes them ("EventedDirectTick" returns when
all ticks of a request were delivered). Every tick runs the OS tick interrupt
and the schedule table, and every periodic task runs its (stub) call list.

    VECU_BIN=build/default/bin bench/os_speed.py [--ticks N] [--rounds R]

The tool-link round trip of an empty request is measured in the same run, so
that its share in the figure can be read off.
"""

import argparse
import os
import statistics
import struct
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "system"))

from vecu import Vecu  # noqa: E402

DIRECT_TICK_YIELD = 8    # action of "SystemClock"
EVENTED_DIRECT_TICK = 7  # event of "SystemClock"


def directed_ticks(link, clock, n):
    err, data = link.read_state(clock, EVENTED_DIRECT_TICK, struct.pack("<I", n))
    if err != 0 or struct.unpack_from("<I", data)[0] != n:
        raise RuntimeError(f"EventedDirectTick {n} answered {err}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--ticks", type=int, default=20000, help="ticks per request")
    parser.add_argument("--rounds", type=int, default=5, help="requests measured")
    args = parser.parse_args()

    with Vecu(start_timeout=30.0) as ecu:
        link = ecu.link
        clock = link.devices().index("SystemClock")
        # No low-power idle between requests: the idle loop takes each
        # request at once.
        if link.send_action(clock, DIRECT_TICK_YIELD, struct.pack("<I", 0)) != 0:
            raise RuntimeError("DirectTickYield refused")
        directed_ticks(link, clock, 100)  # leave automatic mode, warm up

        empty = []
        for _ in range(20):
            t0 = time.perf_counter()
            directed_ticks(link, clock, 1)
            empty.append(time.perf_counter() - t0)

        ratios = []
        for _ in range(args.rounds):
            t0 = time.perf_counter()
            directed_ticks(link, clock, args.ticks)
            wall_ms = (time.perf_counter() - t0) * 1000.0
            ratios.append(args.ticks / wall_ms)

    print(f"ticks per request       {args.ticks}")
    print(f"rounds                  {args.rounds}")
    print(f"simulated ms / wall ms  median {statistics.median(ratios):.1f}  "
          f"min {min(ratios):.1f}  max {max(ratios):.1f}")
    print(f"wall us per simulated ms {1000.0 / statistics.median(ratios):.2f}")
    print(f"one-tick request        median {statistics.median(empty) * 1e6:.0f} us (tool link included)")


if __name__ == "__main__":
    main()
