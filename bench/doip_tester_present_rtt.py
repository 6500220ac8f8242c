#!/usr/bin/python3
"""TesterPresent over DoIP in real time (run as root): a tester in the peer
namespace of a veth pair connects to the ECU's DoIP port on its link-local
address, activates routing for 0x0001 and sends 3E 00 to 0xFFF1 again and
again; the round trip runs from the request's send to the arrival of the
diagnostic manager's 7E 00 (the acknowledge comes between). Beside it, in the
same run and on the same veth pair once the ECU has stopped, a TCP echo
between Linux on both ends with messages of the same 14 bytes. Prints
medians and maxima, the ratio of the medians and the ratio of the DoIP
median to the 10 ms task period.

Usage: VECU_BIN=build/default/bin bench/doip_tester_present_rtt.py [--rounds N]
"""

import argparse
import json
import os
import socket
import statistics
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "client", "python"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "system"))

from vecuclient import netns as vecu_netns  # noqa: E402
from gdbcall import Gdb  # noqa: E402
from oracle_eth_veth import veth_bin  # noqa: E402
from vecu import Vecu  # noqa: E402

TESTER_IP = "169.254.4.16"
ECHO_IP = "169.254.200.1"
PORT = 13400
PERIOD = 0.010
SWITCH = "Rte_Switch_kvo_SBTLwiRte_DoIP_Client_PP_DoIPModeSwitchSetActivationLineStatus_currentDoIPActivationLineStatus"
REQUEST = bytes.fromhex("02fd8001000000060001fff13e00")

# Runs in the peer namespace: "doip" activates routing first and reads the
# acknowledge and the response of each request; "echo" reads the request
# back. Prints the round trips (s) as JSON.
TESTER = r"""
import json, socket, sys, time
mode, src, dst, rounds = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
request = bytes.fromhex(sys.argv[5])

def exact(s, n):
    b = b""
    while len(b) < n:
        c = s.recv(n - len(b))
        if not c:
            raise EOFError
        b += c
    return b

def message(s):
    h = exact(s, 8)
    return h + exact(s, int.from_bytes(h[4:8], "big"))

deadline = time.monotonic() + 60
while True:
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    s.bind((src, 0))
    s.settimeout(10)
    try:
        s.connect((dst, 13400))
        break
    except OSError:
        s.close()
        if time.monotonic() > deadline:
            raise
        time.sleep(0.2)
if mode == "doip":
    s.sendall(bytes.fromhex("02fd00050000000700010100000000"))
    r = message(s)
    assert r[12] == 0x10, r.hex()
times = []
for _ in range(rounds):
    t0 = time.perf_counter()
    s.sendall(request)
    if mode == "doip":
        ack = message(s)
        response = message(s)
        assert ack[2:4] == b"\x80\x02" and response[12:] == b"\x7e\x00", (ack.hex(), response.hex())
    else:
        assert exact(s, len(request)) == request
    times.append(time.perf_counter() - t0)
    time.sleep(0.003)
s.close()
print(json.dumps(times))
"""


def tester(net, mode, dst, rounds):
    p = net.peer([sys.executable, "-c", TESTER, mode, TESTER_IP, dst, str(rounds), REQUEST.hex()],
                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    out, err = p.communicate(timeout=600)
    if p.returncode != 0:
        raise SystemExit(f"tester ({mode}): {err}")
    return json.loads(out)


def link_local(gdb):
    data = bytes(32)
    r, out = gdb.call_out("TcpIp_GetIpAddr", 3, lambda s: s, lambda s: s + 12, lambda s: s + 16, data=data)
    address = ".".join(str(x) for x in out[4:8][::-1]) if (r & 0xFF) == 0 else ""
    return address if address.startswith("169.254.") else None


def activation_line_on(gdb):
    """Sets DoIP's activation line through `gdb` and waits for the
    link-local address the ECU then takes: that address."""
    gdb.call(SWITCH, 1)
    address = None
    for _ in range(300):
        time.sleep(0.1)
        address = link_local(gdb)
        if address:
            break
    if not address:
        raise SystemExit("no link-local address")
    time.sleep(1.0)  # the connections reopen on the new address
    return address


def doip_round_trips(net, rounds):
    with veth_bin("vecu-doip-bench-"), Vecu() as ecu:
        gdb = Gdb(ecu.proc.pid)
        try:
            address = activation_line_on(gdb)
        finally:
            gdb.close()
        return tester(net, "doip", address, rounds)


def echo_round_trips(net, rounds):
    subprocess.run(["ip", "addr", "add", f"{ECHO_IP}/16", "dev", net.ecu_if], check=True)
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind((ECHO_IP, PORT))
    server.listen(1)

    def serve():
        c, _ = server.accept()
        c.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        while True:
            data = c.recv(4096)
            if not data:
                break
            c.sendall(data)
        c.close()

    t = threading.Thread(target=serve, daemon=True)
    t.start()
    try:
        return tester(net, "echo", ECHO_IP, rounds)
    finally:
        server.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--rounds", type=int, default=300)
    args = ap.parse_args()
    # The ECU checks every checksum: the peer computes them itself ("tx" off).
    with vecu_netns.TestNetwork(peer_ip=f"{TESTER_IP}/16", offloads_off=("tx",)) as net:
        doip = doip_round_trips(net, args.rounds)
        echo = echo_round_trips(net, args.rounds)
    d, e = statistics.median(doip), statistics.median(echo)
    print(f"TesterPresent 3E 00 over DoIP (request to 7E 00), {args.rounds} rounds: "
          f"median {d * 1e3:.2f} ms, maximum {max(doip) * 1e3:.2f} ms")
    print(f"Linux TCP echo of 14 bytes over the same veth, {args.rounds} rounds: "
          f"median {e * 1e6:.0f} us, maximum {max(echo) * 1e6:.0f} us")
    print(f"ratio DoIP / Linux echo (medians): {d / e:.0f}")
    print(f"ratio DoIP median / 10 ms task period: {d / PERIOD:.2f}")


if __name__ == "__main__":
    main()
