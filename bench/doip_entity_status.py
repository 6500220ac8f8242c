#!/usr/bin/python3
"""DoIP entity status, request to response, in real time over a veth pair
(run as root), beside an ICMP echo to the same ECU in the same run.

The ECU runs on its own 1 ms clock in real time (not directed), bound to its
end of the pair of a test network of its own (vecuclient.netns, names
with this process's id). gdb switches the activation line on (the RTE mode
switch of port 62) and reads local address 3 until it holds its link-local
address, then detaches. A tester in the peer namespace (169.254.99.1) sends
entity status requests to port 13400 one at a time, each followed by an ICMP
echo request, with a random pause before each, so that the requests fall at
every point of the 10 ms task's period; it times each answer. The echo is
answered in the task run that receives it, the entity status by DoIP's main
function in the run after it: the echo shows what the reception path alone
costs.

The ECU's clock drops late ticks on a loaded host, so the real length of a
task period is measured too (the 10 ms task's run counter read from the
process's memory at both ends of the measurement) and the figures are given
as ratios to it.

Guards: the peer end's transmit checksum offload is switched off (otherwise
Linux's datagrams cross the veth with unfinished checksums and the ECU
rightly drops them); the measurement starts only once a request was
answered; an unanswered request is given up after 1 s, ten in a row end the
run; the whole run is bounded (--limit).

Usage: VECU_BIN=build/default/bin bench/doip_entity_status.py [--requests N]
"""

import argparse
import json
import os
import signal
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "client", "python"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "system"))

from vecuclient import netns as vecu_netns  # noqa: E402
from gdbcall import Gdb  # noqa: E402
from oracle_eth_veth import veth_bin  # noqa: E402
from vecu import ProcessMemory, Vecu  # noqa: E402

PERIOD_MS = 10.0
TESTER_IP = "169.254.99.1"
SWITCH = "Rte_Switch_kvo_SBTLwiRte_DoIP_Client_PP_DoIPModeSwitchSetActivationLineStatus_currentDoIPActivationLineStatus"
TASK_RUNS = "kvo_OsCounters_Cnt_10ms_u32"

# Runs in the peer namespace. Prints one line "ready" once the first entity
# status request was answered, then waits for a line on stdin, measures and
# prints the result as JSON.
TESTER = r"""
import json, random, socket, struct, sys, time
src, dst, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
STATUS = bytes.fromhex("02fd400100000000")
udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
udp.bind((src, 0))
icmp = socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_ICMP)

def checksum(b):
    s = sum(struct.unpack("!%dH" % (len(b) // 2), b))
    s = (s >> 16) + (s & 0xFFFF)
    return ~(s + (s >> 16)) & 0xFFFF

def round_trip(sock, msg, to, answers, timeout):
    # From the send of msg to the first datagram that answers(data, addr), or None after timeout.
    sock.settimeout(timeout)
    t0 = time.perf_counter()
    sock.sendto(msg, to)
    end = t0 + timeout
    while True:
        try:
            data, addr = sock.recvfrom(4096)
        except socket.timeout:
            return None
        t1 = time.perf_counter()
        if answers(data, addr):
            return t1 - t0
        if t1 >= end:
            return None
        sock.settimeout(end - t1)

def status(timeout):
    return round_trip(udp, STATUS, (dst, 13400),
                      lambda data, addr: addr == (dst, 13400) and data[2:4] == b"\x40\x02", timeout)

def echo(seq, timeout):
    body = struct.pack("!HH", 0x4431, seq) + bytes(32)
    msg = struct.pack("!BBH", 8, 0, checksum(b"\x08\x00\x00\x00" + body)) + body

    def answers(data, addr):
        ihl = (data[0] & 0x0F) * 4
        return addr[0] == dst and data[ihl] == 0 and data[ihl + 4:ihl + 8] == body[:4]
    return round_trip(icmp, msg, (dst, 0), answers, timeout)

for _ in range(120):  # the connections open a few cycles after the address
    if status(0.5) is not None:
        break
else:
    print("no answer", flush=True)
    sys.exit(1)
print("ready", flush=True)
sys.stdin.readline()
rng = random.Random(46)
out = {"status": [], "echo": [], "lost_status": 0, "lost_echo": 0}
in_a_row = 0
for i in range(n):
    time.sleep(rng.uniform(0.002, 0.012))
    t = status(1.0)
    if t is None:
        out["lost_status"] += 1
    else:
        out["status"].append(t)
    time.sleep(rng.uniform(0.002, 0.012))
    e = echo(i & 0xFFFF, 1.0)
    if e is None:
        out["lost_echo"] += 1
    else:
        out["echo"].append(e)
    in_a_row = in_a_row + 1 if t is None and e is None else 0
    if in_a_row >= 10:
        out["aborted"] = i + 1
        break
print(json.dumps(out), flush=True)
"""


class Timeout(Exception):
    pass


def on_alarm(_signum, _frame):
    raise Timeout("the run took longer than its limit")


def address3(gdb):
    r, out = gdb.call_out("TcpIp_GetIpAddr", 3, lambda s: s, lambda s: s + 12, lambda s: s + 16, data=bytes(32))
    return ".".join(str(x) for x in out[4:8][::-1]) if (r & 0xFF) == 0 else ""


def switch_on_and_wait_for_link_local(ecu, seconds):
    gdb = Gdb(ecu.proc.pid)
    try:
        gdb.call(SWITCH, 1)
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            addr = address3(gdb)
            if addr.startswith("169.254."):
                return addr
            time.sleep(0.5)
    finally:
        gdb.close()
    raise SystemExit("local address 3 got no link-local address")


def pct(values, q):
    s = sorted(values)
    return s[min(len(s) - 1, int(q * len(s)))]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--requests", type=int, default=1000)
    ap.add_argument("--limit", type=int, default=0, help="seconds for the whole run (default: from --requests)")
    args = ap.parse_args()
    signal.signal(signal.SIGALRM, on_alarm)
    signal.alarm(args.limit or 180 + args.requests // 10)
    vecu_netns.cleanup_stale()
    with vecu_netns.TestNetwork(peer_ip=f"{TESTER_IP}/16", offloads_off=("tx",)) as net:
        with veth_bin("vecu-doip-bench-"), Vecu(start_timeout=60.0) as ecu, ProcessMemory(ecu.proc.pid) as mem:
            addr = switch_on_and_wait_for_link_local(ecu, 60)
            tester = net.peer([sys.executable, "-c", TESTER, TESTER_IP, addr, str(args.requests)],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
            try:
                if tester.stdout.readline().strip() != "ready":
                    raise SystemExit("the ECU answered no entity status request")
                runs0, t0 = mem.unpack(TASK_RUNS, "<I")[0], time.monotonic()
                out, _ = tester.communicate("go\n")
                runs1, t1 = mem.unpack(TASK_RUNS, "<I")[0], time.monotonic()
            finally:
                if tester.poll() is None:
                    tester.kill()
                    tester.wait()
    signal.alarm(0)
    result = json.loads(out)
    if "aborted" in result:
        raise SystemExit(f"ten requests in a row unanswered after {result['aborted']}: {result}")
    period = (t1 - t0) * 1e3 / (runs1 - runs0)
    print(f"ECU at {addr}: {len(result['status'])} entity status requests answered "
          f"({result['lost_status']} lost), {len(result['echo'])} echoes ({result['lost_echo']} lost)")
    print(f"10 ms task period in real time: {period:.2f} ms ({runs1 - runs0} runs in {t1 - t0:.1f} s)")
    print("                       median    p90      max   (ms; ratio to 10 ms / to the measured period)")
    for name in ("status", "echo"):
        ms = [t * 1e3 for t in result[name]]
        cells = []
        for v in (statistics.median(ms), pct(ms, 0.9), max(ms)):
            cells.append(f"{v:6.2f} ({v / PERIOD_MS:.2f}/{v / period:.2f})")
        print(f"{'entity status' if name == 'status' else 'ICMP echo':13s}  " + "  ".join(cells))
    ratio = statistics.median(result["status"]) / statistics.median(result["echo"])
    print(f"median entity status / median echo: {ratio:.2f}")


if __name__ == "__main__":
    main()
