#!/usr/bin/python3
"""A 4095-byte diagnostic request and its 4095-byte answer through the CAN
bridge, scapy's ISO-TP socket as the tester.

Runs the process with the diagnostic-manager double (bin/dcm-double/vecu),
the bridge paced, and reports per round: the ECU time from the request's
first frame to the answer's last frame, the goodput (both messages' bytes
per second of ECU time) beside the bound that one frame per 10 ms driver
period sets (every frame of both messages, flow controls included, 10 ms
apart), and the wall time the exchange took beside its ECU time.

    VECU_BIN=build/default/bin PYTHONPATH=tests/system:client/python bench/cantp_exchange.py [--rounds R]
"""

import argparse
import os
import statistics
import sys
import time

os.environ["VECU_BIN"] = os.path.join(os.environ["VECU_BIN"], "dcm-double")

from scapy.contrib.cansocket_python_can import PythonCANSocket  # noqa: E402
from scapy.contrib.isotp import ISOTP, ISOTPSoftSocket  # noqa: E402

from vecuclient.canbridge import CanBridge, STEP_MS  # noqa: E402
from gdbcall import CANIF_CS_STARTED, CANIF_GET_ONLINE, canif_state  # noqa: E402
from vecu import ProcessMemory, Vecu  # noqa: E402

LENGTH = 4095


def frames_of(n):
    """Frames of an n-byte message on classic frames, its one flow control included."""
    return 1 + -(-(n - 6) // 7) + 1


def one_round(bridge, sock):
    req = bytes([0x36]) + bytes(i & 0xFF for i in range(1, LENGTH))
    mark = len(bridge.frames)
    wall0 = time.monotonic()
    sock.send(ISOTP(req))
    got = sock.sniff(count=1, timeout=120)
    wall = time.monotonic() - wall0
    if len(got) != 1 or bytes(got[0].data) != bytes([0x76]) + req[1:]:
        raise SystemExit(f"the exchange failed: {len(got)} answers, {[len(bytes(p.data)) for p in got]} bytes, after {wall:.1f} s")
    frames = [f for f in bridge.frames[mark:] if f.can_id in (0x740, 0x760)]
    ecu_ms = frames[-1].ecu_ms - frames[0].ecu_ms
    return ecu_ms, wall


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    bound_ms = 2 * frames_of(LENGTH) * STEP_MS
    rows = []
    with Vecu() as ecu, CanBridge(ecu, paced=True) as bridge:
        with ProcessMemory(ecu.proc.pid) as memory:
            online = bridge.wait_for(lambda: canif_state(memory, 0) == (CANIF_CS_STARTED, CANIF_GET_ONLINE), 5000)
        if not online:
            raise SystemExit("CAN controller 0 did not come online")
        bridge.run()
        sock = ISOTPSoftSocket(PythonCANSocket(bustype="virtual", channel=bridge.channel(0)),
                               tx_id=0x740, rx_id=0x760)
        try:
            for _ in range(args.rounds):
                rows.append(one_round(bridge, sock))
        finally:
            sock.close()
    for ecu_ms, wall in rows:
        print(f"ECU {ecu_ms} ms, wall {wall * 1000:.0f} ms, goodput {2 * LENGTH / (ecu_ms / 1000):.0f} B/s "
              f"(bound {2 * LENGTH / (bound_ms / 1000):.0f} B/s, ECU time / bound {ecu_ms / bound_ms:.3f}), "
              f"wall / ECU {wall * 1000 / ecu_ms:.3f}")
    med = statistics.median(r[0] for r in rows)
    print(f"median ECU time {med} ms for {2 * frames_of(LENGTH)} frames; bound {bound_ms} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
