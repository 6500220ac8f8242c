#!/usr/bin/python3
"""One on-board test request from the tool side, beside a bare device action
and event read on the same connection, in the same run.

The process starts with its clock directed. An on-board test request is what
a tool does for one exchange through the "kvo_CObt_Device_0" device: write
the 23-byte buffer (action), set the status 0xFF (action), run one 10 ms
pass (ten directed ticks, answered once their work is done), poll the
status (event) and read the buffer (event). The request is a result request
of a registered test id, so every exchange is answered in its pass. The bare
round trip is one status action with a value that is not a request plus one
status read. A third figure is the ten directed ticks alone, the part of a
request that is the ECU's own 10 ms of work. The three are interleaved, one
of each per round, so that a change in the host's load hits them alike.

Usage: VECU_BIN=build/default/bin bench/obt_request.py [--rounds N]
"""

import argparse
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "system"))
sys.path.insert(0, os.path.join(HERE, "..", "client", "python"))

from vecuclient.obt import ObtClient, GET_STATUS, SET_STATUS  # noqa: E402
from vecu import DirectedClock, Vecu  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=2000)
    args = parser.parse_args()

    with Vecu(directed=True) as ecu:
        link = ecu.link
        clock = DirectedClock(link)
        clock.ticks(1)
        obt = ObtClient(link, clock)
        request = bytes([5, 0x32, 1, 0, 3])
        for _ in range(20):  # warm-up
            obt.request(request)

        def exchange():
            answer = obt.request(request)
            assert answer[1] == 0x72, answer.hex()

        def bare():
            assert link.send_action(obt.dev, SET_STATUS, bytes([0x55])) == 0
            err, data = link.read_state(obt.dev, GET_STATUS)
            assert err == 0 and data[0] == 0x55

        def ticks():
            clock.ticks(10)

        samples = {"obt": [], "bare": [], "ticks": []}
        for _ in range(args.rounds):
            for name, fn in (("obt", exchange), ("bare", bare), ("ticks", ticks)):
                t0 = time.perf_counter_ns()
                fn()
                samples[name].append(time.perf_counter_ns() - t0)

    med = {k: statistics.median(v) / 1000.0 for k, v in samples.items()}
    p90 = {k: statistics.quantiles(v, n=10)[8] / 1000.0 for k, v in samples.items()}
    print(f"rounds: {args.rounds}")
    for k in ("obt", "bare", "ticks"):
        print(f"{k:6s} median {med[k]:9.1f} us  p90 {p90[k]:9.1f} us")
    print(f"obt / bare: {med['obt'] / med['bare']:.2f}")
    print(f"obt / (bare + ticks): {med['obt'] / (med['bare'] + med['ticks']):.2f}")


if __name__ == "__main__":
    main()
