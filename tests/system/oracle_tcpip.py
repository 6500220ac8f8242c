"""IPv4, ARP and ICMP of the TCP/IP stack in the running process, on the veth
pair of a test network (vecuclient.netns; run as root), clock directed.

The peer end carries 160.48.199.100/16. At start-up networks 1 (untagged,
local address 3, 160.48.199.30/16) and 2 (VLAN 73, local address 1,
160.48.199.25/16) come up. Linux's ping and arping talk to the ECU from the
peer namespace, scapy sends what Linux does not (tagged frames, broken
headers), and tshark decodes every frame on the peer end with checksum
validation on. While a peer tool runs, the test advances the ECU's clock in
10 ms steps; gdb watches the socket adaptor's address indication and the ARP
sender.
"""

import struct
import subprocess
import time
import unittest

from oracle_eth_veth import PING_DEADLINE, Capture, set_up_on_veth

from scapy.all import ICMP, IP, Dot1Q, Ether, IPOption, Raw
from scapy.contrib.igmp import IGMP

ECU_MAC = "02:00:00:00:2a:10"
PEER_IP = "160.48.199.100"
ADDR3 = "160.48.199.30"   # local address 3, network 1
ADDR1 = "160.48.199.25"   # local address 1, network 2 (VLAN 73)
SUBNET_BROADCAST = "160.48.255.255"
ABSENT = "160.48.199.99"
ASSIGNED = 1
ETHSM_ONLINE = 3
BRING_UP_TICKS = 300
STEP = 10  # ticks (ms) per step while a peer tool runs
PEER_WAIT = 120.0  # s for the ECU's answers to scapy's frames (a guard only)
# Datagrams the test breaks on purpose (by their identification).
BROKEN_IDS = {0x2006, 0x2007}

# Runs in the peer namespace: sends the frames given as hex and prints, as
# hex, every frame from the ECU seen until those seen so far (`got`) satisfy
# the condition `until` (a Python expression), or at most `timeout` seconds.
# The ECU takes the frames in order, so the answer to the last one ends it.
SCAPY_PEER = r"""
import sys, threading, time
from scapy.all import ICMP, AsyncSniffer, Ether, sendp
iface, ecu, until, timeout = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
got = []
listening = threading.Event()
sniffer = AsyncSniffer(iface=iface, lfilter=lambda p: p.src == ecu, prn=got.append, store=False,
                       started_callback=listening.set)
sniffer.start()
listening.wait(timeout)
sendp([Ether(bytes.fromhex(h)) for h in sys.argv[5:]], iface=iface, inter=0.1, verbose=0)
deadline = time.monotonic() + timeout
while time.monotonic() < deadline and not eval(until, {"ICMP": ICMP, "got": list(got)}):
    time.sleep(0.05)
sniffer.stop()
for p in got:
    print(bytes(p).hex())
"""


def ip_number(text):
    return struct.unpack("!I", bytes(int(x) for x in text.split(".")))[0]


class WireCapture(Capture):
    """Every frame on the peer end, decoded with checksum validation."""

    FILTER = ""
    # Service discovery's messages on 30490 are SOME/IP (not left to a guess).
    OPTIONS = ("-o", "ip.check_checksum:TRUE", "-o", "udp.check_checksum:TRUE", "-d", "udp.port==30490,someip")
    FIELDS = ("eth.src", "eth.dst", "eth.type", "vlan.id", "ip.src", "ip.dst", "ip.id", "ip.ttl", "ip.proto",
              "ip.checksum.status", "icmp.type", "icmp.code", "icmp.ident", "icmp.seq", "icmp.checksum.status",
              "arp.opcode", "arp.src.hw_mac", "arp.dst.proto_ipv4", "_ws.malformed")


def num(text):
    return int(text, 0) if text else None


def from_ecu(f):
    return f["eth.src"] == ECU_MAC


class TcpIpOnVethTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        set_up_on_veth(cls, peer_ip=f"{PEER_IP}/16")
        b = "(unsigned)$%s & 0xFF"
        cls.gdb.dprintf("*SoAd_LocalIpAddrAssignmentChg", "SOAD %u %u\n", b % "rdi", b % "rsi")
        cls.gdb.dprintf("*BswM_EthSM_CurrentState", "ST %u %u\n", b % "rdi", b % "rsi")
        cls.gdb.dprintf("*CDD_ULIcmpRxIndication", "ECHOREPLY %u %u %u\n", b % "rdi", b % "rcx",
                        "(unsigned)$r9 & 0xFFFF")
        cls.gdb.dprintf("*Det_ReportError", "DET %u %u %u %u\n", "(unsigned)$rdi & 0xFFFF", b % "rsi", b % "rdx",
                        b % "rcx")
        cls.cap = WireCapture(cls.net)
        cls.addClassCleanup(cls.cap.close)
        cls.clock.ticks(BRING_UP_TICKS)
        cls.gdb.settle()

    def lines(self, prefix):
        return self.gdb.calls(prefix)

    def run_peer(self, argv, timeout=60.0):
        """argv in the peer namespace to its end while the clock advances in
        10 ms steps: (exit code, output)."""
        p = self.net.peer(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        deadline = time.monotonic() + timeout
        while p.poll() is None:
            if time.monotonic() > deadline:
                p.kill()
                self.fail(f"{argv[0]} did not end")
            self.clock.ticks(STEP)
            time.sleep(0.002)
        out = p.stdout.read()
        return p.returncode, out

    def exchange(self, frames, until):
        """The frames sent by scapy; the ECU's frames that scapy saw (decoded)
        until those satisfied `until` (an expression over `got`, as in
        SCAPY_PEER)."""
        code, out = self.run_peer(["/usr/bin/python3", "-c", SCAPY_PEER, self.net.peer_if, ECU_MAC, until,
                                   str(PEER_WAIT)] + [bytes(f).hex() for f in frames], timeout=PEER_WAIT + 60)
        self.assertEqual(code, 0, out)
        return [Ether(bytes.fromhex(h)) for h in out.split()]

    def peer_frame(self, vlan=None, dst=ECU_MAC):
        e = Ether(src=self.net.peer_mac(), dst=dst)
        return e / Dot1Q(vlan=vlan) if vlan is not None else e

    def test_1_local_address_3_is_assigned_when_network_1_comes_up(self):
        soad = self.lines("SOAD")
        for local in ("3", "1", "2"):
            self.assertIn((local, str(ASSIGNED)), soad)
        console = "".join(self.gdb.console).splitlines()
        assigned = console.index(f"SOAD 3 {ASSIGNED}")
        online = console.index(f"ST 5 {ETHSM_ONLINE}")
        self.assertLess(assigned, online)
        # TCP refuses the socket adaptor's Nagle request and a window set
        # while the socket is closed (parameter change, error 3): expected.
        tcp_param = ("255", "174", "4", "3")
        self.assertEqual([d for d in self.lines("DET") if d[0] in ("170", "255") and d != tcp_param], [])

    def test_2_ping_is_answered_with_ttl_1(self):
        code, out = self.run_peer(["ping", "-n", "-c", "3", "-i", "0.2", "-w", PING_DEADLINE, ADDR3])
        self.assertEqual(code, 0, out)
        self.assertIn("3 received", out)
        self.assertEqual(out.count("ttl=1 "), 3, out)
        self.assertNotIn("wrong", out)
        requests = self.cap.wait(lambda f: f["icmp.type"] == "8" and f["ip.dst"] == ADDR3, 3)
        replies = self.cap.wait(lambda f: from_ecu(f) and f["icmp.type"] == "0" and f["ip.dst"] == PEER_IP, 3)
        self.assertEqual([(r["icmp.ident"], r["icmp.seq"]) for r in replies[:3]],
                         [(q["icmp.ident"], q["icmp.seq"]) for q in requests[:3]])
        self.assertEqual({(r["ip.src"], r["ip.ttl"], r["eth.dst"]) for r in replies},
                         {(ADDR3, "1", self.net.peer_mac())})

    def test_3_the_mtu_limits_the_echo_reply(self):
        code, out = self.run_peer(["ping", "-n", "-c", "1", "-s", "1422", "-w", PING_DEADLINE, ADDR3])
        self.assertEqual(code, 0, out)
        self.assertIn("1430 bytes from", out)
        code, out = self.run_peer(["ping", "-n", "-c", "1", "-s", "1423", "-W", "3", ADDR3])
        self.assertEqual(code, 1, out)
        self.assertIn("0 received", out)

    def test_4_a_broadcast_ping_gets_nothing(self):
        before = len(self.cap.wait(lambda f: from_ecu(f) and f["icmp.type"] == "0", 0))
        code, out = self.run_peer(["ping", "-n", "-b", "-c", "2", "-i", "0.2", "-W", "1", SUBNET_BROADCAST])
        self.assertEqual(code, 1, out)
        self.assertIn("0 received", out)
        self.cap.wait(lambda f: f["ip.dst"] == SUBNET_BROADCAST, 2)
        self.assertEqual(len(self.cap.wait(lambda f: from_ecu(f) and f["icmp.type"] == "0", 0)), before)

    def test_5_arping_gets_one_reply_and_duplicate_detection_sees_the_address(self):
        code, out = self.run_peer(["arping", "-c", "1", "-w", PING_DEADLINE, "-I", self.net.peer_if, ADDR3])
        self.assertEqual(code, 0, out)
        self.assertIn("Received 1 response", out)
        self.assertIn(ECU_MAC.upper(), out.upper())
        code, out = self.run_peer(["arping", "-D", "-c", "1", "-w", PING_DEADLINE, "-I", self.net.peer_if, ADDR3])
        self.assertEqual(code, 1, out)  # the address is in use
        replies = self.cap.wait(lambda f: from_ecu(f) and f["arp.opcode"] == "2", 2)
        self.assertEqual({f["arp.src.hw_mac"] for f in replies}, {ECU_MAC})

    def test_6_tagged_echo_request_to_network_2(self):
        request = (self.peer_frame(vlan=73) / IP(src=PEER_IP, dst=ADDR1, id=0x2100)
                   / ICMP(type=8, id=0x4242, seq=5) / Raw(b"tagged-echo-data"))
        got = [p for p in self.exchange([request], "any(ICMP in p and p[ICMP].type == 0 for p in got)")
               if ICMP in p and p[ICMP].type == 0]
        self.assertEqual(len(got), 1, got)
        reply = got[0]
        if Dot1Q in reply:
            self.assertEqual(reply[Dot1Q].vlan, 73)
        self.assertEqual((reply[IP].src, reply[IP].dst, reply[IP].ttl), (ADDR1, PEER_IP, 1))
        self.assertEqual((reply[ICMP].id, reply[ICMP].seq, bytes(reply[ICMP].payload)),
                         (0x4242, 5, b"tagged-echo-data"))
        tagged = self.cap.wait(lambda f: from_ecu(f) and f["ip.src"] == ADDR1, 1)
        self.assertEqual(tagged[0]["vlan.id"], "73")

    def test_7_received_datagrams_are_checked(self):
        ip = dict(src=PEER_IP, dst=ADDR3)
        data = Raw(bytes(range(12)))
        igmp = IGMP(type=0x16, gaddr="239.1.1.1")  # protocol 2, which the stack does not serve
        unknown = IP(id=0x2001, **ip) / igmp
        frames = [
            self.peer_frame() / unknown,                                            # answered 3/2
            self.peer_frame(dst="ff:ff:ff:ff:ff:ff") / IP(id=0x2002, **ip) / igmp,
            self.peer_frame() / IP(id=0x2003, proto=2, frag=1, **ip) / data,
            self.peer_frame() / IP(id=0x2004, flags="MF", **ip) / ICMP(id=0x2004) / data,
            self.peer_frame() / IP(id=0x2005, frag=2, **ip) / ICMP(id=0x2005) / data,
            self.peer_frame() / IP(id=0x2006, chksum=0x1234, **ip) / igmp,
            self.peer_frame() / IP(id=0x2007, ihl=4, **ip) / igmp,
            self.peer_frame() / IP(id=0x2008, options=[IPOption(b"\x01\x01\x01\x01")], **ip)
            / ICMP(id=0x2008, seq=1) / data,                                          # 24-byte header: answered
        ]
        # The ECU takes the frames in order: once the last is answered (and the
        # unreachable sent), what it answers to the others is in.
        answered = ("any(ICMP in p and p[ICMP].type == 0 and p[ICMP].id == 0x2008 for p in got)"
                    " and any(ICMP in p and p[ICMP].type == 3 for p in got)")
        got = [p for p in self.exchange(frames, answered) if ICMP in p]
        unreachable = [p for p in got if (p[ICMP].type, p[ICMP].code) == (3, 2)]
        self.assertEqual(len(unreachable), 1, [p.summary() for p in got])
        quoted = bytes(unreachable[0][ICMP].payload)
        self.assertEqual(quoted, bytes(unknown)[:28])
        self.assertEqual(unreachable[0][IP].ttl, 1)
        echoes = [p[ICMP].id for p in got if p[ICMP].type == 0]
        self.assertEqual(echoes, [0x2008])

    def test_8_own_echo_requests_resolve_their_target_first(self):
        ms = "(unsigned)Os_const_counters[1].dynamic->value"  # the 1 ms counter
        self.gdb.dprintf("*TcpIp_MainFunction", "MAIN %u\n", ms)
        self.gdb.dprintf("*kvo_EthArp_SendArpFrame", "ARPTX %u %u %u\n", "(unsigned)$rdx", "(unsigned)$r8 & 0xFF", ms)
        payload = b"ping"

        def send(dst):
            data = struct.pack("<II", 2, ip_number(dst)) + struct.pack("<H2x", 0) + payload
            return self.gdb.call("TcpIp_IcmpTransmit", 3, lambda s: s, 0, 8, 0, len(payload), lambda s: s + 12,
                                 data=data) & 0xFF

        self.assertEqual(send(ABSENT), 1)  # not resolved yet
        for _ in range(1100):
            self.clock.ticks(STEP)
        self.gdb.settle()
        console = self.gdb.lines(("MAIN ", "ARPTX "))
        marks = [i for i, line in enumerate(console) if line.startswith(f"ARPTX {ip_number(ABSENT)} 0 ")]
        self.assertEqual(len(marks), 5, console[-20:])
        # 2 s and the main function that sends: 201 calls.
        gaps = [sum(line.startswith("MAIN ") for line in console[a:b]) for a, b in zip(marks, marks[1:])]
        self.assertEqual(gaps, [201] * 4)
        requests = self.cap.wait(lambda f: from_ecu(f) and f["arp.dst.proto_ipv4"] == ABSENT, 5)
        self.assertEqual(len(requests), 5)
        self.assertEqual({(f["eth.dst"], f["arp.opcode"]) for f in requests}, {("ff:ff:ff:ff:ff:ff", "1")})

        self.assertEqual(send(PEER_IP), 0)
        # Linux answers on its own time: the ECU steps on until the reply has
        # reached its callback (30 s of ECU time at most), however slow the host.
        reply = ("3", "0", str(len(payload)))
        for _ in range(3000):
            if reply in self.lines("ECHOREPLY"):
                break
            self.clock.ticks(STEP)
        mine = self.cap.wait(lambda f: f["icmp.type"] in ("0", "8") and num(f["icmp.ident"]) == 0xCAFE, 2)
        self.assertEqual([(f["eth.src"] == ECU_MAC, f["icmp.type"]) for f in mine[:2]], [(True, "8"), (False, "0")])
        self.assertIn(reply, self.lines("ECHOREPLY"))

    def test_9_tshark_sees_well_formed_frames_with_good_checksums(self):
        frames = self.cap.collect()
        broken = [f for f in frames if f["_ws.malformed"]]
        self.maxDiff = None
        self.assertEqual([f for f in broken if not f["ip.id"] or num(f["ip.id"]) not in BROKEN_IDS], [])
        ours = [f for f in frames if from_ecu(f) and f["eth.type"] in ("0x0800", "0x8100") and f["ip.id"]]
        self.assertGreater(len(ours), 5)
        self.assertEqual(num(ours[0]["ip.id"]), 0x1235)
        self.assertEqual({f["ip.checksum.status"] for f in ours}, {"1"})
        self.assertEqual({f["icmp.checksum.status"] for f in ours if f["icmp.type"]}, {"1"})
        peers = [f for f in frames if not from_ecu(f) and f["ip.id"] and num(f["ip.id"]) not in BROKEN_IDS]
        self.assertNotIn("0", {f["ip.checksum.status"] for f in peers})


if __name__ == "__main__":
    unittest.main()
