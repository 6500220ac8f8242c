"""The DHCP client in the running process on the veth pair of a test network
(vecuclient.netns; run as root), clock directed.

dnsmasq (--no-ping, --log-dhcp) in the peer namespace serves 160.48.199.150
to .160 of the untagged link's subnet with 2-minute leases (T1 10 s, T2
105 s). A manual DHCP request for local address 3, made through gdb on the
application thread as DoIP would make it, starts client 0. tshark decodes
every frame on the peer end; gdb watches the socket adaptor's address callback. The
test ticks the ECU in 10 ms steps and, where dnsmasq or Linux must answer,
waits for the answer on the capture before ticking on: simulated time would
otherwise outrun the peers' real time.
"""

import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

from oracle_eth_veth import MARKER_TYPE, PING_DEADLINE, Capture, follow_ecu, set_up_on_veth
from vecu import HANG_GUARD_S, wait_until

ECU_MAC = "02:00:00:00:2a:10"
PEER_IP = "160.48.199.100"
STATIC3 = "160.48.199.30"
ASSIGNED = "1"
UNASSIGNED = "3"
BOUND = 5  # DHCP client state
DHCP = 3
BRING_UP_TICKS = 300
STEP = 10  # ticks (ms) per step
DISCOVER, OFFER, REQUEST, DECLINE, ACK, RELEASE = "1", "2", "3", "4", "5", "7"

OTHER_MAC = "02:00:00:00:99:01"  # another host on the link

# Runs in the peer namespace: sends one gratuitous ARP request from another
# host that claims an address (argv: interface, address, that host's MAC).
CLAIM = r"""
import sys
from scapy.all import ARP, Ether, sendp
iface, addr, mac = sys.argv[1:4]
sendp(Ether(src=mac, dst="ff:ff:ff:ff:ff:ff") / ARP(op=1, hwsrc=mac, psrc=addr, hwdst="00:00:00:00:00:00", pdst=addr),
      iface=iface, verbose=0)
"""

# Runs in the peer namespace: answers the first ARP probe the ECU sends with
# an ARP reply from the probed address (another host holds it), prints it.
ARP_HOLDER = r"""
import sys, threading
from scapy.all import ARP, AsyncSniffer, Ether, sendp
iface, ecu = sys.argv[1], sys.argv[2]
listening = threading.Event()
sniffer = AsyncSniffer(iface=iface, count=1, timeout=300, started_callback=listening.set,
                       lfilter=lambda p: ARP in p and p.src == ecu and p[ARP].op == 1 and p[ARP].psrc == "0.0.0.0")
sniffer.start()
listening.wait(300)
print("ready", flush=True)
sniffer.join()
if sniffer.results:
    a = sniffer.results[0][ARP]
    sendp(Ether(dst=ecu) / ARP(op=2, psrc=a.pdst, pdst=a.pdst, hwdst=ecu), iface=iface, verbose=0)
    print(a.pdst, flush=True)
"""


class DhcpCapture(Capture):
    """ARP, ICMP and DHCP frames on the peer end, with the DHCP payload."""

    FILTER = f"arp or icmp or udp port 67 or udp port 68 or ether proto {MARKER_TYPE:#06x}"
    FIELDS = ("eth.src", "eth.dst", "eth.type", "vlan.id", "ip.src", "ip.dst", "ip.ttl", "udp.srcport",
              "udp.dstport",
              "udp.payload", "dhcp.option.dhcp", "arp.opcode", "arp.src.proto_ipv4", "arp.dst.proto_ipv4",
              "icmp.type", "_ws.malformed")



def dhcp(kind, from_ecu=True):
    # Untagged only: service discovery's start-up requests bring the VLAN
    # networks up too, whose addresses have DHCP clients of their own.
    return lambda f: (f["dhcp.option.dhcp"] == kind and (f["eth.src"] == ECU_MAC) == from_ecu
                      and not f["vlan.id"])


def payload(f):
    return bytes.fromhex(f["udp.payload"].replace(":", ""))


def options(m):
    out = {}
    i = 240
    while i < len(m) and m[i] != 255:
        if m[i] == 0:
            i += 1
            continue
        out[m[i]] = m[i + 2:i + 2 + m[i + 1]]
        i += 2 + m[i + 1]
    return out


def dotted(b):
    return ".".join(str(x) for x in b)


class TickCount:
    """The directed clock, counting the ticks it was asked for: the ECU's
    time in ms since the count began."""

    def __init__(self, clock):
        self.clock = clock
        self.count = 0

    def ticks(self, n):
        self.clock.ticks(n)
        self.count += n

    def __getattr__(self, name):
        return getattr(self.clock, name)


class CaptureSteps:
    """Steps of the directed clock against the capture (self.cap,
    self.clock of the test class)."""

    def tick_until(self, pred, max_ticks, before=None):
        """Steps the clock until the capture holds a frame of the ECU's that
        satisfies pred beyond the `before` seen so far (default: those seen
        now); that frame. The capture is read up to each step's end
        (read_sent())."""
        if before is None:
            before = self.seen(pred)
        done = 0
        while True:
            got = [f for f in self.cap.read_sent() if pred(f)]
            if len(got) > before:
                return got[before]
            if done >= max_ticks:
                self.fail(f"nothing within {max_ticks} ticks")
            self.clock.ticks(STEP)
            done += STEP

    def seen(self, pred):
        return len(self.cap.wait(pred, 0, timeout=0))

    def answered(self, pred, before):
        """Waits (the clock stands) for a frame from a peer beyond the
        `before` seen so far; that frame."""
        got = self.cap.wait(pred, before + 1)
        self.assertGreater(len(got), before, "no answer from the peer")
        return got[before]


class DhcpOnVethBase(CaptureSteps, unittest.TestCase):
    """One ECU, network and dnsmasq per test class."""

    @classmethod
    def setUpClass(cls):
        # Linux leaves UDP checksums of its own datagrams to the device; on a
        # veth nobody fills them in, and the ECU would drop every answer.
        set_up_on_veth(cls, peer_ip=f"{PEER_IP}/16", offloads_off=("tx",))
        cls.clock = TickCount(cls.clock)
        b = "(unsigned)$%s & 0xFF"
        cls.gdb.dprintf("*SoAd_LocalIpAddrAssignmentChg", "SOAD %u %u\n", b % "rdi", b % "rsi")
        cls.gdb.dprintf("*Det_ReportError", "DET %u %u %u %u\n", "(unsigned)$rdi & 0xFFFF", b % "rsi", b % "rdx",
                        b % "rcx")
        cls.cap = DhcpCapture(cls.net)
        cls.addClassCleanup(cls.cap.close)
        follow_ecu(cls, cls.cap)
        cls.folder = tempfile.mkdtemp(prefix="vecu-dhcp-")
        cls.addClassCleanup(shutil.rmtree, cls.folder, True)  # after dnsmasq has stopped
        cls.log = os.path.join(cls.folder, "dnsmasq.log")
        cls.start_dnsmasq()
        cls.clock.ticks(BRING_UP_TICKS)
        cls.gdb.settle()
        cls.lease = None

    @classmethod
    def start_dnsmasq(cls):
        argv = ["dnsmasq", "--no-daemon", "--no-ping", "--log-dhcp", "--conf-file=/dev/null", "--port=0",
                "--user=root", f"--interface={cls.net.peer_if}", "--bind-interfaces",
                "--dhcp-range=160.48.199.150,160.48.199.160,255.255.0.0,2m",
                "--dhcp-option=option:T1,10", "--dhcp-option=option:T2,105",
                # dnsmasq counts the lease in host time, the ECU in simulated
                # time: on a slow host the lease has run out in dnsmasq when
                # the ECU renews it. Authoritative, dnsmasq grants a renewal
                # of a lease it no longer holds instead of ignoring it.
                "--dhcp-authoritative",
                f"--dhcp-leasefile={os.path.join(cls.folder, 'leases')}", f"--log-facility={cls.log}",
                f"--pid-file={os.path.join(cls.folder, 'pid')}"]
        cls.dnsmasq = cls.net.peer(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        cls.addClassCleanup(cls.stop_dnsmasq)
        deadline = time.monotonic() + HANG_GUARD_S  # only ends a wait on a hung peer
        while "started" not in cls.dnsmasq_log() and time.monotonic() < deadline:
            time.sleep(0.05)

    @classmethod
    def stop_dnsmasq(cls):
        if cls.dnsmasq.poll() is None:
            cls.dnsmasq.terminate()
            cls.dnsmasq.wait(10)

    @classmethod
    def dnsmasq_log(cls):
        try:
            with open(cls.log, encoding="utf-8", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def advance(self, n):
        """n ticks in chunks the tool link answers in time."""
        while n > 0:
            self.clock.ticks(min(n, 1000))
            n -= 1000

    def soad3(self):
        return [s for a, s in self.gdb.calls("SOAD") if a == "3"]

    def client(self, field):
        """A field of DHCP client 0's record (local address 3); its
        countdowns count calls of the 10 ms main function."""
        self.gdb.at_idle()
        try:
            return self.gdb._value(f"(long)kvo_EthDHCP_ClientTable_0_ast[0].{field}")
        finally:
            self.gdb.resume()

    def expiry(self, address):
        """The end of dnsmasq's lease of address (host time, s) by its lease
        file; 0 when it holds none."""
        try:
            with open(os.path.join(self.folder, "leases"), encoding="utf-8") as f:
                for line in f:
                    fields = line.split()
                    if len(fields) >= 3 and fields[2] == address and fields[1] == ECU_MAC:
                        return int(fields[0])
        except FileNotFoundError:
            pass
        return 0

    def renew(self, address):
        """Runs the clock to the client's T1, steps it until the renewal
        REQUEST leaves and lets the client take dnsmasq's ACK; the REQUEST's
        frame. Checks that the renewed lease counts from that REQUEST in
        the client (the remaining time of the old lease is not added) and
        that dnsmasq's lease file holds the lease for the ACK's full time
        from the renewal."""
        requests = self.seen(dhcp(REQUEST))
        acks = self.seen(dhcp(ACK, False))
        self.advance(max(self.client("clientRenewTickTime_u32") - 20, 0) * 10)
        before = int(time.time())  # dnsmasq gets the REQUEST after this
        request = self.tick_until(dhcp(REQUEST), 1000, requests)
        ack = options(payload(self.answered(dhcp(ACK, False), acks)))
        lease, t1_s, t2_s = (int.from_bytes(ack[k], "big") for k in (51, 58, 59))
        # The ACK reaches the client at the first step after the driver's
        # worker has stored it (in host time).
        self.clock.ticks(STEP)
        wait_until(lambda: self.client("procState_ten") == BOUND, "the client did not take the ACK",
                   step=lambda: self.clock.ticks(STEP), pause=0.002)
        t1, t2, left = (self.client(f) for f in ("clientRenewTickTime_u32", "clientRebindTickTime_u32",
                                                  "clientLeaseTickTime_u32"))
        # The ACK's lease, T1 and T2 (dnsmasq's are about 120 s, 10 s and
        # 105 s), all run since the REQUEST by the same number of calls: no
        # more than the lease is left, not the old lease's rest added.
        got = (left, t1, t2, lease, t1_s, t2_s)
        self.assertLessEqual(left, lease * 100, got)
        self.assertGreaterEqual(left, lease * 100 - 2000, got)
        self.assertEqual((left - t1, left - t2), ((lease - t1_s) * 100, (lease - t2_s) * 100), got)
        deadline = time.monotonic() + HANG_GUARD_S  # only ends a wait on a hung peer
        while self.expiry(address) < before + lease - 1 and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertGreaterEqual(self.expiry(address), before + lease - 1)
        return request

    def claim(self, address):
        """Another host in the peer namespace sends a gratuitous ARP for
        address; returns once the capture shows it (the clock stands)."""
        pred = lambda f: f["eth.src"] == OTHER_MAC and f["arp.src.proto_ipv4"] == address
        before = self.seen(pred)
        code, out = self.run_peer(["/usr/bin/python3", "-c", CLAIM, self.net.peer_if, address, OTHER_MAC],
                                  ticking=False)
        self.assertEqual(code, 0, out)
        self.answered(pred, before)

    def address3(self):
        data = bytes(32)
        r, out = self.gdb.call_out("TcpIp_GetIpAddr", 3, lambda s: s, lambda s: s + 12, lambda s: s + 16, data=data)
        self.assertEqual(r & 0xFF, 0)
        return dotted(out[4:8][::-1])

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

    def obtain_lease(self):
        """Request, DISCOVER, OFFER, REQUEST, ACK: the ACK's frame."""
        seen = {k: self.seen(p) for k, p in (("d", dhcp(DISCOVER)), ("o", dhcp(OFFER, False)),
                                             ("r", dhcp(REQUEST)), ("a", dhcp(ACK, False)))}
        self.assertEqual(self.gdb.call("TcpIp_RequestIpAddrAssignment", 3, DHCP, 0, 0, 0) & 0xFF, 0)
        self.tick_until(dhcp(DISCOVER), 1000, seen["d"])
        self.answered(dhcp(OFFER, False), seen["o"])
        self.tick_until(dhcp(REQUEST), 1000, seen["r"])
        return self.answered(dhcp(ACK, False), seen["a"])


class DhcpOnVethTest(DhcpOnVethBase):
    """A lease, its renewal, its release, and its expiry without a server."""

    def test_1_lease_probe_announce_and_ping(self):
        self.assertEqual(self.address3(), STATIC3)
        ack = self.obtain_lease()
        lease = dotted(payload(ack)[16:20])
        type(self).lease = lease
        discover = [f for f in self.cap.collect() if dhcp(DISCOVER)(f)][0]
        m = payload(discover)
        self.assertEqual(len(m), 300)
        self.assertEqual((discover["ip.src"], discover["ip.dst"]), ("0.0.0.0", "255.255.255.255"))
        self.assertEqual((discover["udp.srcport"], discover["udp.dstport"]), ("68", "67"))
        self.assertEqual(m[10:12], b"\x80\x00")
        self.assertEqual(m[28:34], bytes.fromhex(ECU_MAC.replace(":", "")))
        opts = options(m)
        self.assertEqual(opts[53], b"\x01")
        self.assertEqual(list(opts[55]), [1, 3, 58, 59, 12])
        request = [f for f in self.cap.collect() if dhcp(REQUEST)(f)][0]
        ropts = options(payload(request))
        self.assertEqual(dotted(ropts[50]), lease)
        self.assertEqual(dotted(ropts[54]), PEER_IP)

        probe = self.tick_until(lambda f: f["eth.src"] == ECU_MAC and f["arp.src.proto_ipv4"] == "0.0.0.0"
                                and f["arp.dst.proto_ipv4"] == lease, 3000)
        self.assertEqual(probe["arp.opcode"], "1")
        self.tick_until(lambda f: f["eth.src"] == ECU_MAC and f["arp.src.proto_ipv4"] == lease
                        and f["arp.dst.proto_ipv4"] == lease, 3000)
        self.clock.ticks(20)
        self.assertEqual(self.soad3()[-1], ASSIGNED)
        self.assertEqual(self.address3(), lease)
        log = self.dnsmasq_log()
        for kind in ("DHCPDISCOVER", "DHCPOFFER", "DHCPREQUEST", "DHCPACK"):
            self.assertRegex(log, rf"{kind}\([^)]*\) .*{ECU_MAC}")
        code, out = self.run_peer(["ping", "-n", "-c", "2", "-i", "0.2", "-w", PING_DEADLINE, lease])
        self.assertEqual(code, 0, out)
        # TCP refuses the socket adaptor's Nagle request and a window set while
        # the socket is closed (parameter change, error 3): expected.
        self.assertEqual([d for d in self.gdb.calls("DET") if d[0] in ("170", "255") and d != ("255", "174", "4", "3")],
                         [])

    def test_2_three_renewals_each_within_the_servers_lease(self):
        # Each renewal at T1, 10 s after the previous one's REQUEST, while
        # the server's 120 s lease from that REQUEST holds.
        self.assertIsNotNone(self.lease)
        n = len(self.soad3())
        for k in range(3):
            request = self.renew(self.lease)
            m = payload(request)
            self.assertEqual((request["ip.src"], request["ip.dst"]), (self.lease, PEER_IP))
            self.assertEqual(m[10:12], b"\x00\x00")
            self.assertEqual(dotted(m[12:16]), self.lease)
        self.assertEqual(self.soad3()[n:], [])
        self.assertEqual(self.address3(), self.lease)

    def test_3_release_sends_one_dhcprelease(self):
        self.assertIsNotNone(self.lease)
        self.assertEqual(self.gdb.call("TcpIp_ReleaseIpAddrAssignment", 3) & 0xFF, 0)
        release = self.tick_until(dhcp(RELEASE), 200)
        self.assertEqual((release["ip.src"], release["ip.dst"]), (self.lease, PEER_IP))
        self.assertEqual(dotted(options(payload(release))[54]), PEER_IP)
        self.clock.ticks(100)
        self.assertEqual(self.address3(), STATIC3)
        deadline = time.monotonic() + HANG_GUARD_S  # only ends a wait on a hung peer
        while "DHCPRELEASE" not in self.dnsmasq_log() and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertRegex(self.dnsmasq_log(), rf"DHCPRELEASE\([^)]*\) {self.lease} {ECU_MAC}")
        self.advance(10000)
        self.assertEqual(len([f for f in self.cap.collect() if dhcp(RELEASE)(f)]), 1)
        self.assertEqual(len([f for f in self.cap.collect() if dhcp(DISCOVER)(f)]), 1)  # the client is off

    def test_5_expiry_without_a_server(self):
        ack = self.obtain_lease()
        lease = dotted(payload(ack)[16:20])
        self.tick_until(lambda f: f["eth.src"] == ECU_MAC and f["arp.src.proto_ipv4"] == lease
                        and f["arp.dst.proto_ipv4"] == lease, 3000)
        self.clock.ticks(20)
        self.assertEqual(self.address3(), lease)
        # One renewal, answered; then the server goes. The renewed lease
        # ends 120 s after the renewal's REQUEST, which left before now.
        self.renew(lease)
        end = self.clock.count + 120000
        self.stop_dnsmasq()
        requests = self.seen(dhcp(REQUEST))
        self.advance(max(self.client("clientRenewTickTime_u32") - 20, 0) * 10)
        unicast = self.tick_until(dhcp(REQUEST), 1000, requests)
        self.assertEqual(unicast["ip.dst"], PEER_IP)
        broadcasts = lambda f: dhcp(REQUEST)(f) and f["ip.dst"] == "255.255.255.255"
        seen = self.seen(broadcasts)
        self.advance(max(self.client("clientRebindTickTime_u32") - 20, 0) * 10)
        broadcast = self.tick_until(broadcasts, 1000, seen)
        self.assertEqual(payload(broadcast)[10:12], b"\x80\x00")
        n = len(self.soad3())
        discovers = len(self.cap.wait(dhcp(DISCOVER), 0, timeout=0))
        # 2 s before the end the client counts, the lease still holds; by
        # 121 s after the renewal it is gone.
        self.advance((self.client("clientLeaseTickTime_u32") - 200) * 10)
        self.assertEqual(self.address3(), lease)
        self.advance(end + 1000 - self.clock.count)
        self.assertEqual(self.address3(), STATIC3)
        self.assertIn(UNASSIGNED, self.soad3()[n:])
        resumed = self.cap.wait(dhcp(DISCOVER), discovers + 1)
        self.assertGreater(len(resumed), discovers)
        self.assertEqual(resumed[-1]["ip.src"], "0.0.0.0")
        code, out = self.run_peer(["ping", "-n", "-c", "1", "-W", "1", lease])
        self.assertNotEqual(code, 0, out)
        code, out = self.run_peer(["ping", "-n", "-c", "1", "-w", PING_DEADLINE, STATIC3])
        self.assertEqual(code, 0, out)
        self.assertEqual([f for f in self.cap.collect() if f["_ws.malformed"]], [])


class DhcpDeclineTest(DhcpOnVethBase):
    """A fresh ECU whose first offered address another host claims."""

    def test_a_host_answering_the_probe_makes_the_client_decline(self):
        holder = self.net.peer(["/usr/bin/python3", "-c", ARP_HOLDER, self.net.peer_if, ECU_MAC],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.addCleanup(holder.wait, 10)
        self.addCleanup(holder.kill)
        self.assertEqual(holder.stdout.readline().strip(), "ready")  # the sniffer runs
        # tshark reports late: by the time it shows the probe, the ECU may
        # have declined and started over already. The frames are counted from
        # here, not from when the capture shows the probe.
        declines = self.seen(dhcp(DECLINE))
        ack = self.obtain_lease()
        lease = dotted(payload(ack)[16:20])
        # The probe leaves about 1 s after the ACK and the announcement 1 s
        # later: the clock stands from the step that sent the probe until the
        # holder's answer (scapy takes its time) is on the wire.
        self.clock.ticks(900)
        self.tick_until(lambda f: f["eth.src"] == ECU_MAC and f["arp.src.proto_ipv4"] == "0.0.0.0"
                        and f["arp.dst.proto_ipv4"] == lease, 3000)
        self.answered(lambda f: f["eth.src"] != ECU_MAC and f["arp.opcode"] == "2"
                      and f["arp.src.proto_ipv4"] == lease, 0)
        decline = self.tick_until(dhcp(DECLINE), 2000, declines)
        m = payload(decline)
        self.assertEqual((decline["ip.dst"], m[10:12], dotted(m[12:16])), ("255.255.255.255", b"\x00\x00", "0.0.0.0"))
        self.assertEqual(dotted(options(m)[50]), lease)
        self.assertEqual(dotted(options(m)[54]), PEER_IP)
        frames = self.cap.collect()
        before = [f for f in frames[:next(i for i, f in enumerate(frames) if f is decline)] if dhcp(DISCOVER)(f)]
        self.tick_until(dhcp(DISCOVER), 1000, len(before))  # started over
        self.assertNotEqual(self.address3(), lease)
        deadline = time.monotonic() + HANG_GUARD_S  # only ends a wait on a hung peer
        while "DHCPDECLINE" not in self.dnsmasq_log() and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertRegex(self.dnsmasq_log(), rf"DHCPDECLINE\([^)]*\) {lease} {ECU_MAC}")
        self.assertEqual(self.gdb.call("TcpIp_ReleaseIpAddrAssignment", 3) & 0xFF, 0)
        self.clock.ticks(100)
        self.assertEqual(self.address3(), STATIC3)

    def test_b_an_assigned_address_is_defended_once_then_declined(self):
        ack = self.obtain_lease()
        lease = dotted(payload(ack)[16:20])

        def announced(f):
            return (f["eth.src"] == ECU_MAC and f["arp.opcode"] == "1" and f["arp.src.proto_ipv4"] == lease
                    and f["arp.dst.proto_ipv4"] == lease)

        self.tick_until(announced, 3000)
        self.clock.ticks(20)
        self.assertEqual(self.address3(), lease)
        n = len(self.soad3())
        declines = self.seen(dhcp(DECLINE))
        discovers = self.seen(dhcp(DISCOVER))
        defences = self.seen(announced)
        self.claim(lease)
        self.tick_until(announced, 1000, defences)  # one gratuitous ARP defends it
        self.assertEqual(self.address3(), lease)
        self.assertEqual(self.soad3()[n:], [])
        # A second claim within 10 s: the client declines the address and
        # starts over.
        self.claim(lease)
        decline = self.tick_until(dhcp(DECLINE), 1000, declines)
        m = payload(decline)
        self.assertEqual((decline["ip.dst"], m[10:12], dotted(m[12:16])), ("255.255.255.255", b"\x00\x00", "0.0.0.0"))
        self.assertEqual(dotted(options(m)[50]), lease)
        self.assertEqual(dotted(options(m)[54]), PEER_IP)
        self.tick_until(dhcp(DISCOVER), 1000, discovers)
        self.assertEqual(self.soad3()[n:n + 1], [UNASSIGNED])
        self.assertNotEqual(self.address3(), lease)
        self.assertEqual(self.seen(announced), defences + 1)
        deadline = time.monotonic() + HANG_GUARD_S  # only ends a wait on a hung peer
        while not re.search(rf"DHCPDECLINE\([^)]*\) {lease} ", self.dnsmasq_log()) and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertRegex(self.dnsmasq_log(), rf"DHCPDECLINE\([^)]*\) {lease} {ECU_MAC}")
        self.assertEqual(self.gdb.call("TcpIp_ReleaseIpAddrAssignment", 3) & 0xFF, 0)
        self.clock.ticks(100)
        self.assertEqual(self.address3(), STATIC3)


if __name__ == "__main__":
    unittest.main()
