#!/usr/bin/python3
"""Testers opened and closed one after another on one CAN bridge: how long
each takes for its first answer.

Starts an ECU on the directed clock and a paced bridge stepping it in the
background; once the ECU answers TesterPresent, opens a tester
(bridge.tester(0x740, 0x760)), takes the wall time of one TesterPresent
exchange (scapy's sr1(): from the request handed to scapy to the answer
taken in) and closes the tester, `--testers` times. Prints each tester's
time and whether the last came within twice the first's plus 0.5 s. A
request without an answer in `--wait` seconds counts as that long.

    VECU_BIN=$PWD/build/default/bin PYTHONPATH=client/python bench/bridge_testers.py [--testers N] [--wait S]
"""

import argparse
import sys
import time

from scapy.contrib.isotp import ISOTP

from vecuclient.canbridge import CanBridge
from vecuclient.ecu import Vecu

REQUEST, ANSWER = b"\x3e\x00", b"\x7e\x00"


def exchange(sock, wait):
    """(wall time in s, answered) of one TesterPresent."""
    t0 = time.monotonic()
    got = sock.sr1(ISOTP(REQUEST), timeout=wait, verbose=False)
    return time.monotonic() - t0, got is not None and bytes(got.data) == ANSWER


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--testers", type=int, default=30)
    parser.add_argument("--wait", type=float, default=10.0)
    args = parser.parse_args()
    times = []
    with Vecu(directed=True) as ecu, CanBridge(ecu) as bridge:
        bridge.run()
        sock = bridge.tester(0x740, 0x760)
        for _ in range(100):  # until the ECU's CAN communication is up
            if exchange(sock, 2.0)[1]:
                break
        else:
            raise SystemExit("the ECU never answered TesterPresent")
        bridge.advance(200)  # the answers to earlier tries, if any
        sock.close()
        for n in range(args.testers):
            sock = bridge.tester(0x740, 0x760)
            seconds, answered = exchange(sock, args.wait)
            sock.close()
            times.append(seconds)
            print(f"tester {n + 1}: {seconds * 1000:.0f} ms{'' if answered else ' (no answer)'}", flush=True)
    first, last = times[0], times[-1]
    bound = 2 * first + 0.5
    print(f"first {first * 1000:.0f} ms, last {last * 1000:.0f} ms, max {max(times) * 1000:.0f} ms; "
          f"last within 2 x first + 0.5 s ({bound * 1000:.0f} ms): {'yes' if last <= bound else 'no'}")
    return 0 if last <= bound else 1


if __name__ == "__main__":
    sys.exit(main())
