#!/usr/bin/python3
"""Round trip over a veth pair (run as root): the ECU's Ethernet controller,
bound to the ECU's end through the mapping file, sends a frame (the tool's
"Tx" action); a raw-socket echo in the peer namespace returns it; the ECU's
controller stores it and reports it at once as an "Rx" event to the tool. Beside it, in the same run, the same echo
between two raw sockets (one on the ECU's end, one in the echo). Prints the
medians and their ratio.

Usage: VECU_BIN=build/default/bin bench/eth_veth_rtt.py [--rounds N]
"""

import argparse
import os
import socket
import statistics
import struct
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "client", "python"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "system"))

from vecuclient import netns as vecu_netns  # noqa: E402
from oracle_eth_veth import veth_bin  # noqa: E402
from vecu import EventReceiver, LinkError, RTVECU_EVENT, Vecu  # noqa: E402

CTRL = "EthCtrlConfig_0"
EV_RX = 4
A_INJECT_FRAME, A_TX, A_INJECT_MODE = 3, 4, 7
RX_OK, RX_DROPPED = 1, 3
ECU_MAC = bytes.fromhex("020000002a10")
PROBE_MAC = bytes.fromhex("020000002a11")  # the raw socket's frames: not for the ECU
TYPE = 0x88B5

ECHO = r"""
import socket, sys
s = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(0x88b5))
s.bind((sys.argv[1], 0))
own = s.getsockname()[4]
print("ready", flush=True)
while True:
    f, addr = s.recvfrom(2048)
    if addr[2] != socket.PACKET_OUTGOING:
        s.send(f[6:12] + own + f[12:])
"""


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--rounds", type=int, default=300)
    ap.add_argument("--length", type=int, default=46)
    args = ap.parse_args()
    with vecu_netns.TestNetwork() as net:
        echo = net.peer([sys.executable, "-c", ECHO, net.peer_if], stdout=subprocess.PIPE)
        assert echo.stdout.readline().strip() == b"ready"
        with veth_bin("vecu-eth-bench-"), Vecu() as ecu, EventReceiver() as events:
            ecu_times = ecu_round_trips(ecu, events, args.rounds, args.length)
        raw_times = raw_round_trips(net.ecu_if, args.rounds, args.length)
    e, r = statistics.median(ecu_times), statistics.median(raw_times)
    print(f"frame of {args.length + 14} bytes, {args.rounds} rounds each")
    print(f"ECU -> echo -> ECU (Tx action to Rx event): median {e * 1e6:.0f} us")
    print(f"raw socket -> echo -> raw socket:            median {r * 1e6:.0f} us")
    print(f"ratio ECU / raw sockets: {e / r:.1f}")


def ecu_round_trips(ecu, events, rounds, length):
    link = ecu.link
    dev = link.device_id(CTRL)
    assert link.subscribe(events.port, dev) == 0
    assert link.send_action(dev, A_INJECT_MODE, struct.pack("<I", 1)) == 0
    payload = bytes(length)
    sent = [0]

    def send():
        # Each frame in a buffer of its own: the one before may not have left yet.
        buf = sent[0] % 6
        sent[0] += 1
        assert link.send_action(dev, A_INJECT_FRAME, struct.pack("<II", buf, length) + payload) == 0
        t0 = time.perf_counter()
        assert link.send_action(dev, A_TX, struct.pack("<III6s2x", buf, TYPE, length, b"\xff" * 6)) == 0
        return t0

    def echoed(timeout=10.0):
        """The time of the "Rx" event of the echo: stored in the ring, or
        dropped if the ring is full."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                m = events.read(timeout=max(deadline - time.monotonic(), 0.01))
            except LinkError:
                break
            if (m.type == RTVECU_EVENT and m.id == EV_RX and struct.unpack_from("<III", m.data)[2] in (RX_OK, RX_DROPPED)
                    and m.data[12:18] == ECU_MAC and m.data[24:26] == struct.pack("!H", TYPE)):
                return time.perf_counter()
        raise RuntimeError("no Rx event of the echo")

    send()
    echoed()
    times = []
    for _ in range(rounds):
        t0 = send()
        times.append(echoed() - t0)
    return times


def raw_round_trips(ifname, rounds, length):
    s = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(TYPE))
    s.bind((ifname, 0))
    s.settimeout(5)
    frame = b"\xff" * 6 + PROBE_MAC + struct.pack("!H", TYPE) + bytes(length)
    times = []
    for _ in range(rounds):
        t0 = time.perf_counter()
        s.send(frame)
        while True:
            f, addr = s.recvfrom(2048)
            if addr[2] != socket.PACKET_OUTGOING and f[:6] == PROBE_MAC:
                break
        times.append(time.perf_counter() - t0)
    s.close()
    return times


if __name__ == "__main__":
    main()
