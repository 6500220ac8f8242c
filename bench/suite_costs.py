#!/usr/bin/python3
"""What a pytest suite on the package's plugin pays, in wall time: an ECU's
start (a Vecu on the directed clock and its CAN bridge, to the first
request's answer), its stop, one TesterPresent exchange, one multi-frame
answer (22 f1 90, the VIN: a first frame, a flow control, two consecutive
frames), and a wait of 5 s of ECU time (S3), each for a paced and an
unpaced bridge. Prints the median of `--rounds` rounds, in ms.

    VECU_BIN=$PWD/build/default/bin PYTHONPATH=client/python bench/suite_costs.py [--rounds N]
"""

import argparse
import statistics
import time

from vecuclient.canbridge import CanBridge
from vecuclient.ecu import Vecu
from vecuclient.testers import Uds


def ms(call):
    t0 = time.monotonic()
    result = call()
    return (time.monotonic() - t0) * 1000, result


def one_round(paced):
    figures = {}
    t0 = time.monotonic()
    ecu = Vecu(directed=True)
    ecu.start()
    bridge = CanBridge(ecu, paced=paced)
    bridge.run()
    uds = Uds(bridge)
    assert uds.ask("3e 00") == "7e 00"
    figures["start, to the first answer"] = (time.monotonic() - t0) * 1000
    figures["a request (3e 00)"], answer = ms(lambda: uds.ask("3e 00"))
    assert answer == "7e 00"
    figures["a multi-frame answer (22 f1 90)"], answer = ms(lambda: uds.ask("22 f1 90"))
    assert answer.startswith("62 f1 90")
    figures["5 s of ECU time"], _ = ms(lambda: bridge.advance(5000))
    uds.close()
    figures["stop"], _ = ms(lambda: (bridge.close(), ecu.stop()))
    ecu.cleanup()
    return figures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()
    for paced in (True, False):
        rounds = [one_round(paced) for _ in range(args.rounds)]
        print("paced" if paced else "unpaced")
        for name in rounds[0]:
            print(f"  {name:34} {statistics.median(r[name] for r in rounds):8.1f} ms")


if __name__ == "__main__":
    main()
