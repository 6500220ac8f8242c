#!/usr/bin/python3
"""A random hostile DoIP peer against the ECU in real time (run as root): on
a veth pair of its own, seeded runs of mutated routing activations and
diagnostic messages over TCP to port 13400 (a new connection about one
packet in ten, each TCP packet's answer read for 1 ms), mutated DoIP over
UDP and random UDP datagrams to other ports, from 169.254.4.16 and
169.254.4.17. After each run, on the same ECU, a tester connects, activates
routing and must get 7E 00 for 3E 00; a tester refused at the SYN tries
again 0.2 s later, for at most --guard s (the ECU's connections still
closing hold it off for as long as their timers say). The peer end is captured: the SYNs that got neither a
SYN+ACK nor a reset before Linux sent them again are counted, and how many
of them followed a burst of frames to the ECU.

Usage: VECU_BIN=build/default/bin bench/doip_hostile_shape.py \
           [--packets N] [--keep FOLDER] SEED[xPACKETS] ...
       (default: 31 33 34x20000 18 18 18 18 19)
Exit status 0 when every tester after a run was served. A SYN that follows
more frames within one 10 ms cycle than the controller's receive ring takes
can be dropped (docs/interfaces.md): the figures say how many were.
"""

import argparse
import bisect
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "client", "python"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "system"))

from vecuclient import netns as vecu_netns  # noqa: E402
from gdbcall import Gdb  # noqa: E402
from oracle_eth_veth import veth_bin  # noqa: E402
from vecu import Vecu  # noqa: E402
from doip_tester_present_rtt import activation_line_on  # noqa: E402

TESTERS = ("169.254.4.16", "169.254.4.17")
DEFAULT_RUNS = ("31", "33", "34x20000", "18", "18", "18", "18", "19")

# Runs in the peer namespace: the seeded peer. Prints its counts as JSON.
FUZZ = r"""
import errno, json, random, socket, struct, sys
seed, packets, dst = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
srcs = sys.argv[4:]
rng = random.Random(seed)
counts = dict(connects=0, refused=0, timeouts=0, tcp=0, udp=0, other=0, resets=0)

def header(ptype, n, version=2):
    return struct.pack("!BBHI", version, version ^ 0xFF, ptype, n)

def routing_activation():
    oem = bytes(4) if rng.random() < 0.3 else b""
    body = struct.pack("!HB", rng.choice((0x0001, 0x0002, 0x0E00, rng.getrandbits(16))),
                       rng.choice((0, 1, 0xE0, rng.getrandbits(8)))) + bytes(4) + oem
    return header(0x0005, len(body)) + body

def diagnostic():
    uds = rng.choice((b"\x3e\x00", b"\x22\xf1\x86", b"\x10\x01", b"\x19\x02\xff", rng.randbytes(rng.randint(1, 40))))
    body = struct.pack("!HH", rng.choice((0x0001, 0x0002, rng.getrandbits(16))),
                       rng.choice((0xFFF1, 0x0F00, 0xE400, rng.getrandbits(16)))) + uds
    return header(0x8001, len(body)) + body

def udp_doip():
    return rng.choice((header(0x0001, 0), header(0x4001, 0), header(0x4003, 0),
                       header(0x0003, 17) + b"W" * 17, header(0x0002, 6) + rng.randbytes(6)))

def mutate(m):
    m = bytearray(m)
    for _ in range(rng.choice((0, 0, 1, 2, 4))):
        kind = rng.random()
        if kind < 0.5 and m:
            m[rng.randrange(len(m))] = rng.getrandbits(8)
        elif kind < 0.7:
            m = m[:rng.randrange(len(m) + 1)]
        elif kind < 0.85:
            m += rng.randbytes(rng.randint(1, 64))
        else:
            m[4:8] = struct.pack("!I", rng.choice((0, 1, 4, 7, 4096, 0xFFFFFFFF, rng.getrandbits(32))))
    return bytes(m)

def drop(s, hard):
    if s is None:
        return
    if hard:  # a reset instead of a FIN
        s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    s.close()

conn = None
udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
udp.bind((srcs[0], 0))
for _ in range(packets):
    r = rng.random()
    if r < 0.6:
        counts["tcp"] += 1
        if conn is None or rng.random() < 0.1:
            drop(conn, rng.random() < 0.3)
            conn = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            conn.bind((rng.choice(srcs), 0))
            conn.settimeout(10)
            counts["connects"] += 1
            try:
                conn.connect((dst, 13400))
            except ConnectionRefusedError:
                counts["refused"] += 1
                conn.close()
                conn = None
                continue
            except socket.timeout:
                counts["timeouts"] += 1
                conn.close()
                conn = None
                continue
        m = mutate(routing_activation() if rng.random() < 0.5 else diagnostic())
        try:
            conn.sendall(m)
            conn.settimeout(0.001)
            while conn.recv(4096):
                pass
            drop(conn, False)  # the ECU closed its side
            conn = None
        except (socket.timeout, BlockingIOError):
            pass
        except OSError:
            counts["resets"] += 1
            conn.close()
            conn = None
    elif r < 0.85:
        counts["udp"] += 1
        udp.sendto(mutate(udp_doip()), (dst, 13400))
    else:
        counts["other"] += 1
        udp.sendto(rng.randbytes(rng.randint(0, 64)), (dst, rng.choice((13401, 30490, 30491, rng.randint(1, 65535)))))
drop(conn, False)
print(json.dumps(counts))
"""

# Runs in the peer namespace: connects (again 0.2 s after a refusal, for at
# most `guard` s: above DoIP's 120 s for two silent connections), activates
# routing for 0x0001 and sends 3E 00 to 0xFFF1. Prints the refusals, the
# seconds until connected and the answers as JSON.
TESTER = r"""
import json, socket, sys, time
dst, src, guard = sys.argv[1], sys.argv[2], float(sys.argv[3])

def exact(s, n):
    b = b""
    while len(b) < n:
        c = s.recv(n - len(b))
        if not c:
            raise EOFError("end of stream")
        b += c
    return b

def message(s):
    h = exact(s, 8)
    return h + exact(s, int.from_bytes(h[4:8], "big"))

refused = 0
t0 = time.monotonic()
while True:
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.bind((src, 0))
    s.settimeout(60)  # a hang guard
    try:
        s.connect((dst, 13400))
        break
    except ConnectionRefusedError:
        s.close()
        refused += 1
        if time.monotonic() - t0 > guard:
            print(json.dumps(dict(refused=refused)))
            sys.exit(0)
        time.sleep(0.2)
waited = round(time.monotonic() - t0, 2)
s.sendall(bytes.fromhex("02fd00050000000700010100000000"))
ra = message(s)
s.sendall(bytes.fromhex("02fd8001000000060001fff13e00"))
ack, response = message(s), message(s)
s.close()
print(json.dumps(dict(refused=refused, waited=waited, ra=ra.hex(), ack=ack.hex(), response=response.hex())))
"""


def unanswered_syns(pcap, ecu_ip):
    """The tester SYNs in the capture that got neither a SYN+ACK nor a reset
    before Linux sent them again (or at all), each as (time, frames to the
    ECU in the 10 ms before it), and the number of SYNs."""
    out = subprocess.run(["tshark", "-r", pcap, "-T", "fields", "-E", "separator=,", "-E", "occurrence=f",
                          "-e", "frame.time_relative", "-e", "ip.src", "-e", "ip.dst", "-e", "tcp.srcport",
                          "-e", "tcp.dstport", "-e", "tcp.flags.syn", "-e", "tcp.flags.ack", "-e", "tcp.flags.reset",
                          "-e", "tcp.seq_raw", "-e", "tcp.ack_raw"],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, check=True).stdout
    waiting = {}  # (peer ip, peer port) -> (time, seq) of a SYN not yet answered
    missed, syns, arrivals = [], 0, []
    for line in out.splitlines():
        t, src, dst, sport, dport, syn, ack, rst, seq, acknum = line.split(",")
        if dst == ecu_ip:
            arrivals.append(float(t))
        if not sport:
            continue  # not TCP
        syn, ack, rst = syn in ("1", "True"), ack in ("1", "True"), rst in ("1", "True")
        if dst == ecu_ip and dport == "13400" and syn and not ack:
            key = (src, sport)
            if key in waiting:
                missed.append(waiting[key][0])
            waiting[key] = (float(t), int(seq))
            syns += 1
        elif src == ecu_ip and sport == "13400" and (syn or rst):
            key = (dst, dport)
            if key in waiting and acknum and int(acknum) == (waiting[key][1] + 1) & 0xFFFFFFFF:
                del waiting[key]
    missed += [t for t, _ in waiting.values()]
    arrivals.sort()
    before = [bisect.bisect_left(arrivals, t) - bisect.bisect_left(arrivals, t - 0.010) for t in missed]
    return sorted(zip(missed, before)), syns


def state(gdb):
    """What an ECU that does not take testers shows of its DoIP side."""
    gdb.stop()
    try:
        return "".join(gdb.console_command(f"p {what}") for what in (
            "DoIP_SocketConnection", "DoIP_NumOfActiveTCPConnections", "SoAd_TcpIpSocHandleToDynSockIdx_auo",
            "SoAd_DyncSocConfig_ast[34]", "SoAd_DyncSocConfig_ast[35]",
            "SoAd_GroupTcpIpSocketId_auo", "kvo_EthTcp_DynSockTbl_ast[1]", "kvo_EthTcp_DynSockTbl_ast[2]",
            "kvo_EthTcp_DynSockTbl_ast[3]", "kvo_EthTcp_DynSockTbl_ast[4]"))
    finally:
        gdb.resume()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("runs", nargs="*", default=DEFAULT_RUNS)
    ap.add_argument("--packets", type=int, default=5000)
    ap.add_argument("--guard", type=float, default=150.0, help="s the tester after a run tries to connect, at most")
    ap.add_argument("--keep", help="a folder for each run's capture")
    args = ap.parse_args()
    failed = False
    kept = []
    with vecu_netns.TestNetwork(peer_ip=f"{TESTERS[0]}/16", offloads_off=("tx",)) as net:
        net.add_peer_ip(f"{TESTERS[1]}/16")
        with veth_bin("vecu-doip-shape-"), Vecu() as ecu:
            gdb = Gdb(ecu.proc.pid)
            address = activation_line_on(gdb)
            for run in args.runs:
                seed, _, n = run.partition("x")
                packets = int(n) if n else args.packets
                with tempfile.NamedTemporaryFile(suffix=".pcap") as pcap:
                    os.chmod(pcap.name, 0o666)
                    cap = net.peer(["dumpcap", "-q", "-i", net.peer_if, "-f", f"host {address}", "-w", pcap.name],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                    time.sleep(1.0)
                    t0 = time.monotonic()
                    fuzz = net.peer(["/usr/bin/python3", "-c", FUZZ, seed, str(packets), address, *TESTERS],
                                    stdout=subprocess.PIPE, text=True)
                    counts, _ = fuzz.communicate(timeout=3600)
                    took = time.monotonic() - t0
                    tester = net.peer(["/usr/bin/python3", "-c", TESTER, address, TESTERS[0], str(args.guard)],
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                    out, err = tester.communicate(timeout=600)
                    time.sleep(0.5)
                    cap.terminate()
                    cap.wait(60)
                    missed, syns = unanswered_syns(pcap.name, address)
                    if args.keep:
                        shutil.copy(pcap.name, os.path.join(args.keep, f"shape-{run}-{len(kept)}.pcap"))
                        kept.append(run)
                answer = json.loads(out) if out.strip() else {"error": err.strip().splitlines()[-1:]}
                served = answer.get("response", "").endswith("7e00")
                print(f"seed {seed}, {packets} packets ({took:.0f} s): {counts.strip()}", flush=True)
                print(f"  tester after it: {'served' if served else 'NOT SERVED'} {answer}", flush=True)
                burst = sum(1 for _, n in missed if n >= 6)
                print(f"  SYNs to 13400: {syns}, unanswered before Linux sent them again: {len(missed)}, "
                      f"{burst} of them after 6 or more frames to the ECU within 10 ms", flush=True)
                if not served:
                    failed = True
                if not served:
                    print(state(gdb))
            gdb.close()
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
