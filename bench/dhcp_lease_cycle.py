#!/usr/bin/python3
"""A whole DHCP lease cycle in the running process on the directed clock:
simulated seconds per real second, against a process whose client is not
started.

Two processes run side by side, each on the veth pair of its own test
network (vecuclient.netns; run as root). In the first, a manual DHCP
request for local address 3 (through gdb, as the network tests make it) gets
a 2-minute lease (T1 60 s, T2 105 s) from dnsmasq in the peer namespace;
the clock steps in 10 ms while dnsmasq answers, untimed. Once the client is
BOUND, dnsmasq is stopped and the timed part begins: the unanswered renewal
at T1, the rebinding at T2 and the expiry at 120 s, until the client has
started over (INIT). The second process makes no request. The clock of the
two is advanced in the same chunks of directed ticks, in alternating order,
and only the directed requests are timed; besides the totals, the ratio of
each chunk's two times (not started / lease cycle: below 1 means the lease
cycle is slower) and their median, which a load spike on the shared machine
moves less.

    VECU_BIN=build/default/bin bench/dhcp_lease_cycle.py [--runs N] [--chunk TICKS]
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "system"))
sys.path.insert(0, os.path.join(HERE, "..", "client", "python"))

from vecuclient import netns as vecu_netns  # noqa: E402
from gdbcall import Gdb  # noqa: E402
from oracle_eth_veth import start_on_veth  # noqa: E402
from vecu import DirectedClock, ProcessMemory  # noqa: E402

PEER_IP = "160.48.199.100"
DHCP = 3
CLIENT = "kvo_EthDHCP_ClientTable_0_ast"
STATE = 1  # offset of procState_ten in client 0's record
INIT, BOUND = 1, 5
BRING_UP_TICKS = 300


class _Owner(unittest.TestCase):
    """Holds the processes' cleanups (start_on_veth wants a test class)."""


def network(suffix, peer_ip=None):
    """A test network whose names carry suffix (two in one process); its
    peer end's checksums leave finished (dnsmasq's answers)."""
    net = vecu_netns.TestNetwork(peer_ip=peer_ip, offloads_off=("tx",))
    net.ecu_ns += suffix
    net.peer_ns += suffix
    net.ecu_if += suffix
    net.peer_if += suffix
    return net.create()


def start(net):
    net.enter()
    try:
        ecu = start_on_veth(_Owner)
    finally:
        net.leave()
    clock = DirectedClock(ecu.link)
    clock.set_yield(False)
    clock.ticks(BRING_UP_TICKS)
    return ecu, clock


def lease(net, ecu, clock, mem, folder):
    """Client 0 BOUND with a lease from dnsmasq, which is stopped again."""
    log = os.path.join(folder, "dnsmasq.log")
    dnsmasq = net.peer(["dnsmasq", "--no-daemon", "--no-ping", "--conf-file=/dev/null", "--port=0", "--user=root",
                        f"--interface={net.peer_if}", "--bind-interfaces",
                        "--dhcp-range=160.48.199.150,160.48.199.160,255.255.0.0,2m",
                        "--dhcp-option=option:T1,60", "--dhcp-option=option:T2,105", "--log-dhcp",
                        f"--dhcp-leasefile={os.path.join(folder, 'leases')}", f"--log-facility={log}",
                        f"--pid-file={os.path.join(folder, 'pid')}"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while not (os.path.exists(log) and "started" in open(log, encoding="utf-8", errors="replace").read()):
        if dnsmasq.poll() is not None:
            raise RuntimeError("dnsmasq ended")
        time.sleep(0.05)
    with Gdb(ecu.proc.pid) as gdb:
        if gdb.call("TcpIp_RequestIpAddrAssignment", 3, DHCP, 0, 0, 0) & 0xFF != 0:
            raise RuntimeError("the DHCP request was refused")
    while mem.read(CLIENT, "<B", STATE) != BOUND:
        clock.ticks(10)
        time.sleep(0.005)  # dnsmasq answers in real time
    dnsmasq.terminate()
    dnsmasq.wait(10)


def one_run(chunk):
    """(simulated s per real s with the lease cycle, without a client, the
    median of the chunks' ratios, ticks)."""
    folder = tempfile.mkdtemp(prefix="vecu-bench-dhcp-")
    nets = []
    try:
        nets.append(network("a", f"{PEER_IP}/16"))
        nets.append(network("b"))
        ecu_a, clock_a = start(nets[0])
        _ecu_b, clock_b = start(nets[1])
        with ProcessMemory(ecu_a.proc.pid) as mem:
            lease(nets[0], ecu_a, clock_a, mem, folder)
            spent = {"a": 0.0, "b": 0.0}
            ratios = []
            ticks = 0
            left_bound = False
            while True:
                order = (("a", clock_a), ("b", clock_b)) if (ticks // chunk) % 2 == 0 else \
                    (("b", clock_b), ("a", clock_a))
                took = {}
                for name, clock in order:
                    t0 = time.perf_counter()
                    clock.ticks(chunk)
                    took[name] = time.perf_counter() - t0
                    spent[name] += took[name]
                ratios.append(took["b"] / took["a"])
                ticks += chunk
                state = mem.read(CLIENT, "<B", STATE)
                left_bound = left_bound or state != BOUND
                if left_bound and state == INIT:
                    break
                if ticks > 200000:
                    raise RuntimeError(f"the lease did not end (state {state})")
        return ticks / 1000.0 / spent["a"], ticks / 1000.0 / spent["b"], statistics.median(ratios), ticks
    finally:
        _Owner.doClassCleanups()
        for net in nets:
            net.close()
        subprocess.run(["rm", "-rf", folder], check=False)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=3, help="pairs of processes, one after the other")
    parser.add_argument("--chunk", type=int, default=1000, help="directed ticks (ms) per request")
    args = parser.parse_args()
    vecu_netns.cleanup_stale()
    cycle, idle, ratios = [], [], []
    for n in range(args.runs):
        a, b, ratio, ticks = one_run(args.chunk)
        cycle.append(a)
        idle.append(b)
        ratios.append(ratio)
        print(f"run {n + 1}: {ticks / 1000:.0f} s simulated; lease cycle {a:.1f} sim s/s, "
              f"not started {b:.1f} sim s/s; median ratio of the chunks {ratio:.3f}", flush=True)
    print(f"median of the runs: lease cycle {statistics.median(cycle):.1f} sim s/s, not started "
          f"{statistics.median(idle):.1f} sim s/s, ratio {statistics.median(ratios):.3f}")


if __name__ == "__main__":
    main()
