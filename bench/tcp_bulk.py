#!/usr/bin/python3
"""Bulk TCP into the ECU over a veth pair (run as root), clock in real time.

First, Linux to Linux: a Python client in the peer namespace sends N bytes
to a Python server on the ECU's end of the same veth pair (both ends carry a
kernel address only for this; TSO and GSO off on the peer end). Then the ECU
takes its end: network 0 (VLAN 82, 160.48.199.30/25) is brought up through
the communication manager (gdb, detached before the measurement) and the
same client, bound to 160.48.199.16:6858 on the peer's VLAN 82 TAP (the
network helper's relay tags and untags), sends N bytes to group 6
(160.48.199.30:6858), half-closes and waits for the ECU's FIN, which comes
once the ECU has taken every byte. Prints both rates, the bound of one
1450-byte window per 10 ms task (145 KB/s) and the ratios.

Usage: VECU_BIN=build/default/bin bench/tcp_bulk.py [--bytes N] [--runs R]
"""

import argparse
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "client", "python"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "system"))

from vecuclient import netns as vecu_netns  # noqa: E402
from gdbcall import Gdb  # noqa: E402
from vecu import Vecu  # noqa: E402

BOUND = 1450 / 0.010  # bytes per second: one window per 10 ms task
PEER, ECU = "160.48.199.16", "160.48.199.30"
PORT = 6858
LL_PEER, LL_ECU = "10.99.0.1", "10.99.0.2"

# In the peer namespace: connects (bound to SRC:SPORT unless SPORT is 0;
# again while refused, as group 6 listens only some main functions after
# its address came or its last connection closed), sends N bytes,
# half-closes, waits for end of file; prints the seconds from the
# successful connect to end of file.
CLIENT = r"""
import socket, sys, time
src, sport, dst, dport, n = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
data = bytes(range(256)) * (n // 256) + bytes(n % 256)
for attempt in range(100):  # refused until the server listens (again)
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.settimeout(600)
    if sport:
        s.bind((src, sport))
    t0 = time.perf_counter()
    try:
        s.connect((dst, dport))
        break
    except ConnectionRefusedError:
        s.close()
        time.sleep(0.1)
s.sendall(data)
s.shutdown(socket.SHUT_WR)
while s.recv(65536):
    pass
print(time.perf_counter() - t0, flush=True)
"""


def run_client(net, *args):
    out = net.peer_run([sys.executable, "-c", CLIENT] + [str(a) for a in args], timeout=900, text=True)
    if out.returncode != 0:
        raise RuntimeError(out.stderr)
    return float(out.stdout.split()[-1])


def linux_to_linux(net, n):
    """Seconds for n bytes from the peer end to a server on the ECU's end."""
    subprocess.run(["ip", "addr", "add", f"{LL_ECU}/24", "dev", net.ecu_if], check=True)
    net.peer_run(["ip", "addr", "add", f"{LL_PEER}/24", "dev", net.peer_if], check=True)
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind((LL_ECU, PORT))
    srv.listen(1)

    def serve():
        c, _ = srv.accept()
        while c.recv(65536):
            pass
        c.close()

    try:
        t = threading.Thread(target=serve, daemon=True)
        t.start()
        seconds = run_client(net, LL_PEER, 0, LL_ECU, PORT, n)
        t.join(60)
        return seconds
    finally:
        srv.close()
        subprocess.run(["ip", "addr", "flush", "dev", net.ecu_if], check=True)
        net.peer_run(["ip", "addr", "del", f"{LL_PEER}/24", "dev", net.peer_if], check=True)


def ecu_online(ecu):
    """Network 0 up (communication allowed on channel 10, full communication
    for user 16) and group 6 listening; gdb detached again."""
    gdb = Gdb(ecu.proc.pid)
    try:
        gdb.call("ComM_CommunicationAllowed", 10, 1)
        assert gdb.call("ComM_RequestComMode", 16, 2) & 0xFF == 0
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            r, out = gdb.call_out("TcpIp_GetIpAddr", 0, lambda s: s, lambda s: s + 12, lambda s: s + 16,
                                  data=bytes(32))
            if ".".join(str(x) for x in out[4:8][::-1]) == ECU:
                break
            time.sleep(0.1)
        else:
            raise RuntimeError("local address 0 not assigned")
    finally:
        gdb.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bytes", type=int, default=512 * 1024)
    ap.add_argument("--runs", type=int, default=3)
    args = ap.parse_args()
    n = args.bytes
    with vecu_netns.TestNetwork() as net:  # the peer end's tx, tso and gso offloads off
        # Linux keeps no TIME_WAIT: every client binds the same address and port.
        vecu_netns._sysctl(net.peer_ns, "net.ipv4.tcp_max_tw_buckets", "0")
        linux = [linux_to_linux(net, n) for _ in range(args.runs)]
        tap = net.add_vlan(82, ip=f"{PEER}/25")
        net.peer_run(["ethtool", "-K", tap, "tx", "off", "tso", "off", "gso", "off"], check=True)
        folder = tempfile.mkdtemp(prefix="vecu-tcp-bench-")
        saved = os.environ["VECU_BIN"]
        try:
            for name in ("vecu", "libwoboVM.so"):
                shutil.copy2(os.path.join(saved, name), folder)
            with open(os.path.join(folder, "EthCtrl_PhyAddrMap.txt"), "w") as f:
                f.write("EthCtrl0 = 02-00-00-00-2a-10\n")
            os.environ["VECU_BIN"] = folder
            with Vecu() as ecu:
                ecu_online(ecu)
                ecu_times = []
                for _ in range(args.runs):
                    ecu_times.append(run_client(net, PEER, PORT, ECU, PORT, n))
        finally:
            os.environ["VECU_BIN"] = saved
            shutil.rmtree(folder, ignore_errors=True)
    e = n / statistics.median(ecu_times)
    ll = n / statistics.median(linux)
    print(f"{n} bytes, {args.runs} runs each, medians")
    print(f"Linux -> group 6 (VLAN 82, relay):        {e / 1000:10.1f} KB/s")
    print(f"Linux -> Linux (same veth pair, untagged): {ll / 1000:10.1f} KB/s")
    print(f"bound, 1450 bytes per 10 ms:               {BOUND / 1000:10.1f} KB/s")
    print(f"ratio ECU / bound: {e / BOUND:.2f}; Linux-to-Linux / ECU: {ll / e:.0f}")


if __name__ == "__main__":
    main()
