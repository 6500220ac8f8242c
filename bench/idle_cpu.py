#!/usr/bin/python3
"""What a waiting ECU costs its host: the processor time of the ECU's process
(all its threads) while it waits, per kind of wait, and what a CAN bridge
costs its script.

Each case starts a fresh ECU, lets it settle for a second, then counts for
`--seconds` of wall time:

- own clock: started on its own 1 ms clock, nothing asked of it;
- directed, yield on: the clock directed ("DirectTickYield" on, the
  default), no request after the first;
- directed, yield off: "DirectTickYield" off, no request after the first;
- bridge paced: a CAN bridge stepping the ECU in the background, paced to
  wall time (`CanBridge(ecu).run()`, as `canbridge.start()` does); also the
  script's own processor time (the bridge's threads) and the pacing, ECU ms
  per wall ms;
- bridge halted: the same bridge after `halt()`.

With `--before-bin DIR` every case runs for that build too (another build's
bin folder, e.g. main's), alternately with this one, so that both see the
same machine.

    VECU_BIN=$PWD/build/default/bin bench/idle_cpu.py [--seconds S] [--rounds R] [--before-bin DIR]

Figures: per cent of one processor (the ECU's utime + stime over the wall
time), medians over the rounds.
"""

import argparse
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "system"))

from vecu import DirectedClock, Vecu, process_cpu_s  # noqa: E402
from vecuclient.canbridge import CanBridge  # noqa: E402

SETTLE_S = 1.0


def own_cpu_s():
    t = os.times()
    return t.user + t.system


def count(ecu, seconds, bridge=None):
    """ECU's % of a processor, the script's %, ECU ms per wall ms."""
    time.sleep(SETTLE_S)
    ecu0, own0, wall0 = process_cpu_s(ecu.proc.pid), own_cpu_s(), time.monotonic()
    ms0 = bridge.now() if bridge is not None else None
    time.sleep(seconds)
    wall = time.monotonic() - wall0
    ecu_pct = 100.0 * (process_cpu_s(ecu.proc.pid) - ecu0) / wall
    own_pct = 100.0 * (own_cpu_s() - own0) / wall
    pacing = (bridge.now() - ms0) / (wall * 1000.0) if bridge is not None else None
    return ecu_pct, own_pct, pacing


def own_clock(seconds):
    with Vecu() as ecu:
        return count(ecu, seconds)


def directed(seconds, yield_on):
    with Vecu(directed=True) as ecu:
        link = ecu.connect()
        clock = DirectedClock(link)
        clock.set_yield(yield_on)
        clock.ticks(10)
        try:
            return count(ecu, seconds)
        finally:
            link.close()


def bridge_case(seconds, halted):
    with Vecu(directed=True) as ecu, CanBridge(ecu, paced=True) as bridge:
        bridge.run()
        if halted:
            time.sleep(SETTLE_S)
            bridge.halt()
            return count(ecu, seconds)
        return count(ecu, seconds, bridge)


CASES = [
    ("own clock", lambda s: own_clock(s)),
    ("directed, yield on", lambda s: directed(s, True)),
    ("directed, yield off", lambda s: directed(s, False)),
    ("bridge paced", lambda s: bridge_case(s, False)),
    ("bridge halted", lambda s: bridge_case(s, True)),
]


def with_bin(folder, call):
    saved = os.environ.get("VECU_BIN")
    os.environ["VECU_BIN"] = folder
    try:
        return call()
    finally:
        if saved is None:
            del os.environ["VECU_BIN"]
        else:
            os.environ["VECU_BIN"] = saved


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--seconds", type=float, default=6.0, help="wall seconds counted per case")
    parser.add_argument("--rounds", type=int, default=3, help="runs of every case per build")
    parser.add_argument("--before-bin", help="bin folder of another build, measured alternately")
    args = parser.parse_args()

    this_bin = os.environ.get("VECU_BIN")
    if not this_bin:
        sys.exit("set VECU_BIN to the bin folder of the build to measure")
    builds = [("this", this_bin)] + ([("before", args.before_bin)] if args.before_bin else [])
    results = {}
    for _ in range(args.rounds):
        for name, case in CASES:
            for label, folder in builds:
                results.setdefault((name, label), []).append(with_bin(folder, lambda: case(args.seconds)))

    print(f"load average {' '.join(f'{x:.1f}' for x in os.getloadavg())}, {args.rounds} rounds of "
          f"{args.seconds:g} s, medians (min-max)")
    print(f"{'case':22} {'build':7} {'ECU % of a core':>20} {'script %':>16} {'ECU ms / wall ms':>18}")

    def fmt(values, digits=1):
        values = [v for v in values if v is not None]
        if not values:
            return ""
        return f"{statistics.median(values):.{digits}f} ({min(values):.{digits}f}-{max(values):.{digits}f})"

    for name, _ in CASES:
        for label, _ in builds:
            rows = results[(name, label)]
            paced = name == "bridge paced"
            print(f"{name:22} {label:7} {fmt([r[0] for r in rows]):>20} "
                  f"{fmt([r[1] for r in rows]) if name.startswith('bridge') else '':>16} "
                  f"{fmt([r[2] for r in rows], 3) if paced else '':>18}")


if __name__ == "__main__":
    main()
