"""Link-local addressing in the running process on the veth pair of a test
network (vecuclient.netns; run as root), clock directed.

The ECU's MAC 02:00:00:00:2a:10 gives the first candidate 169.254.17.42 and
a first probe R mod 100 = 98 calls after the candidate. A manual request for
local address 3 with the DoIP link-local method (made through gdb on the
application thread) probes once and announces about 2.3 s after the request;
the address replaces 160.48.199.30 and answers ping and arping from the
peer's 169.254.99.1/16. A peer that holds the candidate (Linux answers the
probe) or probes for it itself (arping -D) while the ECU probes makes the
ECU's next probe ask for the next address. tshark decodes every frame on the
peer end; gdb watches the socket adaptor's address callback.
"""

import subprocess
import time
import unittest

from oracle_eth_veth import MARKER_TYPE, PING_DEADLINE, Capture, follow_ecu, set_up_on_veth

ECU_MAC = "02:00:00:00:2a:10"
OTHER_MAC = "02:00:00:00:99:01"  # another host on the link
PEER_IP = "169.254.99.1"
STATIC3 = "160.48.199.30"
ASSIGNED = "1"
UNASSIGNED = "3"
LINKLOCAL_DOIP = 2
BRING_UP_TICKS = 300
STEP = 10  # ticks (ms) per step


# Runs in the peer namespace: sends one gratuitous ARP request from another
# host that claims an address (argv: interface, address, that host's MAC).
CLAIM = r"""
import sys
from scapy.all import ARP, Ether, sendp
iface, addr, mac = sys.argv[1:4]
sendp(Ether(src=mac, dst="ff:ff:ff:ff:ff:ff") / ARP(op=1, hwsrc=mac, psrc=addr, hwdst="00:00:00:00:00:00", pdst=addr),
      iface=iface, verbose=0)
"""


def ll(last, third=17):
    return f"169.254.{third}.{last}"


class ArpCapture(Capture):
    """Every ARP and IPv4 frame on the peer end."""

    FILTER = f"arp or icmp or ether proto {MARKER_TYPE:#06x}"
    FIELDS = ("eth.src", "eth.type", "arp.opcode", "arp.src.proto_ipv4", "arp.dst.proto_ipv4", "ip.src", "ip.dst",
              "ip.ttl", "icmp.type", "_ws.malformed", "eth.dst")



def ecu_probe(f):
    return f["eth.src"] == ECU_MAC and f["arp.opcode"] == "1" and f["arp.src.proto_ipv4"] == "0.0.0.0"


def ecu_announce(f):
    return (f["eth.src"] == ECU_MAC and f["arp.opcode"] == "1" and f["arp.src.proto_ipv4"]
            and f["arp.src.proto_ipv4"] == f["arp.dst.proto_ipv4"])


class LinkLocalOnVethTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        set_up_on_veth(cls, peer_ip=f"{PEER_IP}/16")
        b = "(unsigned)$%s & 0xFF"
        cls.gdb.dprintf("*SoAd_LocalIpAddrAssignmentChg", "SOAD %u %u\n", b % "rdi", b % "rsi")
        cls.gdb.dprintf("*Det_ReportError", "DET %u %u %u %u\n", "(unsigned)$rdi & 0xFFFF", b % "rsi", b % "rdx",
                        b % "rcx")
        cls.cap = ArpCapture(cls.net)
        cls.addClassCleanup(cls.cap.close)
        follow_ecu(cls, cls.cap)
        cls.clock.ticks(BRING_UP_TICKS)
        cls.gdb.settle()

    def soad3(self):
        return [s for a, s in self.gdb.calls("SOAD") if a == "3"]

    def address3(self):
        """Local address 3's current address, read with TcpIp_GetIpAddr."""
        data = bytes(32)
        r, out = self.gdb.call_out("TcpIp_GetIpAddr", 3, lambda s: s, lambda s: s + 12, lambda s: s + 16, data=data)
        self.assertEqual(r & 0xFF, 0)
        return ".".join(str(x) for x in out[4:8][::-1])

    def request(self):
        self.assertEqual(self.gdb.call("TcpIp_RequestIpAddrAssignment", 3, LINKLOCAL_DOIP, 0, 0, 0) & 0xFF, 0)

    def release(self):
        self.assertEqual(self.gdb.call("TcpIp_ReleaseIpAddrAssignment", 3) & 0xFF, 0)
        self.clock.ticks(50)
        self.assertEqual(self.address3(), STATIC3)

    def run_peer(self, argv, timeout=60.0, ticking=True):
        p = self.net.peer(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        deadline = time.monotonic() + timeout
        while p.poll() is None:
            if time.monotonic() > deadline:
                p.kill()
                self.fail(f"{argv[0]} did not end")
            if ticking:
                self.clock.ticks(STEP)
            time.sleep(0.002 if ticking else 0.02)
        return p.returncode, p.stdout.read()

    def claim(self, address):
        """Another host in the peer namespace sends a gratuitous ARP for
        address; returns once the capture shows it (the clock stands)."""
        pred = lambda f: f["eth.src"] == OTHER_MAC and f["arp.src.proto_ipv4"] == address
        before = len(self.cap.wait(pred, 0, timeout=0))
        code, out = self.run_peer(["/usr/bin/python3", "-c", CLAIM, self.net.peer_if, address, OTHER_MAC],
                                  ticking=False)
        self.assertEqual(code, 0, out)
        self.assertGreater(len(self.cap.wait(pred, before + 1)), before, "the claim was not seen")

    def tick_until(self, pred, max_ticks):
        """Steps the clock until the capture holds one more frame of the
        ECU's that satisfies pred (the capture read up to each step's end:
        read_sent())."""
        count = len([f for f in self.cap.read_sent() if pred(f)]) + 1
        done = 0
        while done < max_ticks:
            self.clock.ticks(STEP)
            done += STEP
            if len([f for f in self.cap.read_sent() if pred(f)]) >= count:
                return
        self.fail(f"nothing within {max_ticks} ticks")

    def test_1_probe_announce_ping_and_arping(self):
        self.assertEqual(self.address3(), STATIC3)
        self.request()
        # The request also renews the static address at once (the address
        # management restarts every automatic method with it).
        self.clock.ticks(100)
        n = len(self.soad3())
        # 31 calls in INIT, 98 of wait, the probe, 100 of announce wait, the
        # announcement: 2.31 s, and the request waits for the next main function.
        self.clock.ticks(2150)
        self.assertEqual(self.soad3()[n:], [])
        self.assertEqual(len(self.cap.wait(ecu_probe, 1)), 1)
        self.clock.ticks(150)
        self.assertEqual(self.soad3()[n:], [UNASSIGNED, ASSIGNED])
        self.assertEqual(self.address3(), ll(42))
        probes = self.cap.wait(ecu_probe, 1)
        announces = self.cap.wait(ecu_announce, 1)
        self.assertEqual([f["arp.dst.proto_ipv4"] for f in probes], [ll(42)])
        self.assertEqual([f["arp.src.proto_ipv4"] for f in announces], [ll(42)])

        code, out = self.run_peer(["ping", "-n", "-c", "2", "-i", "0.2", "-w", PING_DEADLINE, ll(42)])
        self.assertEqual(code, 0, out)
        self.assertEqual(out.count("ttl=1 "), 2, out)
        code, out = self.run_peer(["arping", "-c", "1", "-w", PING_DEADLINE, "-I", self.net.peer_if, ll(42)])
        self.assertEqual(code, 0, out)
        self.assertIn(ECU_MAC.upper(), out.upper())
        # TCP refuses the socket adaptor's Nagle request and a window set while
        # the socket is closed (parameter change, error 3): expected.
        self.assertEqual([d for d in self.gdb.calls("DET") if d[0] in ("170", "255") and d != ("255", "174", "4", "3")],
                         [])
        self.release()

    def test_2_a_peer_probing_for_the_candidate_moves_the_ecu_on(self):
        before = len(self.cap.collect())
        self.request()
        self.clock.ticks(600)  # candidate made, first probe not yet sent
        peer = self.net.peer(["arping", "-D", "-c", "1", "-w", "1", "-I", self.net.peer_if, ll(42)],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(peer.wait)
        peer_probe = self.cap.wait(lambda f: f["eth.src"] != ECU_MAC and f["arp.src.proto_ipv4"] == "0.0.0.0"
                                   and f["arp.dst.proto_ipv4"] == ll(42), 1)
        self.assertEqual(len(peer_probe), 1)
        self.tick_until(ecu_probe, 3000)
        mine = [f for f in self.cap.collect()[before:] if ecu_probe(f)]
        self.assertEqual([f["arp.dst.proto_ipv4"] for f in mine], [ll(43)])
        self.tick_until(lambda f: ecu_announce(f) and f["arp.src.proto_ipv4"] == ll(43), 2000)
        self.clock.ticks(20)
        self.assertEqual(self.address3(), ll(43))
        self.release()

    def test_3_a_peer_holding_the_candidate_answers_the_probe(self):
        # One conflict so far: the candidate is 169.254.17.43 now.
        self.net.peer_run(["ip", "addr", "add", f"{ll(43)}/16", "dev", self.net.peer_if])
        self.addCleanup(self.net.peer_run, ["ip", "addr", "del", f"{ll(43)}/16", "dev", self.net.peer_if])
        before = len(self.cap.collect())
        self.request()
        self.tick_until(ecu_probe, 3000)
        # Linux answers on its own time; the ECU waits for it.
        answer = self.cap.wait(lambda f: f["eth.src"] != ECU_MAC and f["arp.opcode"] == "2"
                               and f["arp.src.proto_ipv4"] == ll(43), 1)
        self.assertEqual(len(answer), 1)
        self.tick_until(lambda f: ecu_probe(f) and f["arp.dst.proto_ipv4"] == ll(44), 3000)
        self.tick_until(lambda f: ecu_announce(f) and f["arp.src.proto_ipv4"] == ll(44), 2000)
        self.clock.ticks(20)
        self.assertEqual(self.address3(), ll(44))
        mine = [f["arp.dst.proto_ipv4"] for f in self.cap.collect()[before:] if ecu_probe(f)]
        self.assertEqual(mine, [ll(43), ll(44)])
        self.assertEqual([f for f in self.cap.collect() if f["_ws.malformed"]], [])

    def test_4_a_host_using_the_assigned_address(self):
        # test_3 left 169.254.17.44 assigned. Another host claims it: the
        # ECU defends it once; a second claim within 10 s makes it give the
        # address up and probe the next candidate.
        self.assertEqual(self.address3(), ll(44))
        n = len(self.soad3())
        defends = lambda f: ecu_announce(f) and f["arp.src.proto_ipv4"] == ll(44)
        self.claim(ll(44))
        self.tick_until(defends, 1000)
        self.assertEqual(self.address3(), ll(44))
        self.assertEqual(self.soad3()[n:], [])
        defences = len(self.cap.wait(defends, 0, timeout=0))
        self.claim(ll(44))
        self.tick_until(lambda f: ecu_probe(f) and f["arp.dst.proto_ipv4"] == ll(45), 3000)
        self.assertEqual(self.soad3()[n:n + 1], [UNASSIGNED])
        self.tick_until(lambda f: ecu_announce(f) and f["arp.src.proto_ipv4"] == ll(45), 2000)
        self.clock.ticks(20)
        self.assertEqual(self.address3(), ll(45))
        self.assertEqual(len(self.cap.wait(defends, 0, timeout=0)), defences)
        self.release()


if __name__ == "__main__":
    unittest.main()
