#!/usr/bin/python3
"""DoIP entity status, request to response, in real time over a veth pair
(run as root). The ECU runs on its real-time clock, bound to its end of the
pair through the mapping file; gdb switches the activation line on (the RTE
mode switch of port 62) and waits for the link-local address, then lets go
of the process. A tester in the peer namespace (169.254.99.1) sends entity
status requests one at a time and times each answer. Prints median and
maximum beside the 10 ms task period that paces the answer (a request is
taken up by the next DoIP main function and answered in it).

Usage: VECU_BIN=build/default/bin bench/doip_entity_status.py [--requests N]
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "scripts"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "system"))

import vecu_netns  # noqa: E402
from gdbcall import Gdb  # noqa: E402
from vecu import Vecu  # noqa: E402

PERIOD = 0.010
SWITCH = "Rte_Switch_kvo_SBTLwiRte_DoIP_Client_PP_DoIPModeSwitchSetActivationLineStatus_currentDoIPActivationLineStatus"

TESTER = r"""
import json, socket, sys, time
dst, n = sys.argv[1], int(sys.argv[2])
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("169.254.99.1", 0))
s.settimeout(2.0)
req = bytes.fromhex("02fd400100000000")
times, lost = [], 0
for _ in range(n):
    t0 = time.perf_counter()
    s.sendto(req, (dst, 13400))
    try:
        data, _ = s.recvfrom(4096)
    except socket.timeout:
        lost += 1
        continue
    t1 = time.perf_counter()
    if data[2:4] == b"\x40\x02":
        times.append(t1 - t0)
    time.sleep(0.003)
print(json.dumps({"times": times, "lost": lost}))
"""


def address3(gdb):
    r, out = gdb.call_out("TcpIp_GetIpAddr", 3, lambda s: s, lambda s: s + 12, lambda s: s + 16, data=bytes(32))
    return ".".join(str(x) for x in out[4:8][::-1]) if (r & 0xFF) == 0 else ""


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--requests", type=int, default=500)
    args = ap.parse_args()
    with vecu_netns.TestNetwork(peer_ip="169.254.99.1/16") as net:
        folder = tempfile.mkdtemp(prefix="vecu-doip-bench-")
        try:
            for name in ("vecu", "libwoboVM.so"):
                shutil.copy2(os.path.join(os.environ["VECU_BIN"], name), folder)
            with open(os.path.join(folder, "EthCtrl_PhyAddrMap.txt"), "w") as f:
                f.write("EthCtrl0 = 02:00:00:00:2a:10\n")
            os.environ["VECU_BIN"] = folder
            with Vecu() as ecu:
                time.sleep(1.0)
                gdb = Gdb(ecu.proc.pid)
                try:
                    gdb.call(SWITCH, 1)
                    addr = ""
                    deadline = time.monotonic() + 60
                    while not addr.startswith("169.254.") and time.monotonic() < deadline:
                        time.sleep(0.5)
                        addr = address3(gdb)
                finally:
                    gdb.close()
                if not addr.startswith("169.254."):
                    raise SystemExit("no link-local address")
                time.sleep(1.0)  # the connections open in the cycles after the assignment
                p = net.peer([sys.executable, "-c", TESTER, addr, str(args.requests)], stdout=subprocess.PIPE,
                             text=True)
                out, _ = p.communicate(timeout=args.requests * 3 + 60)
        finally:
            shutil.rmtree(folder, ignore_errors=True)
    result = json.loads(out)
    times = result["times"]
    med, top = statistics.median(times), max(times)
    print(f"{len(times)} entity status requests answered, {result['lost']} lost")
    print(f"request to response: median {med * 1e3:.2f} ms, maximum {top * 1e3:.2f} ms")
    print(f"ratio to the 10 ms task period: median {med / PERIOD:.2f}, maximum {top / PERIOD:.2f}")


if __name__ == "__main__":
    main()
