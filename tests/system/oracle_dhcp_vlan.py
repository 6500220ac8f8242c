"""DHCP client 1 (local address 4, network 3 = VLAN 1) in the running process
on the veth pair of a test network (vecuclient.netns; run as root),
clock directed. The peer's VLAN 1 is a TAP joined to the peer end by the
network helper's relay; dnsmasq serves 10.1.0.50 to .60 on it. Network 3
comes up through the communication manager (communication allowed on
channel 0, full communication requested by user 8, through gdb); the client
starts by itself, local address 4 first has its static 169.254.16.10, then
the lease, which answers ping from the TAP. tshark on the peer end sees the
exchange tagged with VLAN 1. A host name written through
`TcpIp_DhcpWriteOption` goes out in a DHCPINFORM, whose ACK makes it
readable.
"""

import os
import shutil
import subprocess
import tempfile
import time
import unittest

import oracle_dhcp
from oracle_dhcp import DISCOVER, OFFER, REQUEST, ACK, STEP, dotted, options, payload
from oracle_eth_veth import PING_DEADLINE, follow_ecu, start_ecu_on_veth, veth_network
from vecu import HANG_GUARD_S, wait_until

ECU_MAC = "02:00:00:00:2a:10"
TAP_IP = "10.1.0.1"
STATIC4 = "169.254.16.10"
ASSIGNED = "1"
COMM_FULL_COMMUNICATION = 2
USER = 8
INFORM = "8"
HOST_NAME = b"vecu-bench-7"


class Vlan1Capture(oracle_dhcp.DhcpCapture):
    """Every frame: the tags stay in the frames on the veth, and a capture
    filter with "vlan" matched none of them here."""

    FILTER = ""


def vlan1(kind, from_ecu=True):
    return lambda f: (f["dhcp.option.dhcp"] == kind and (f["eth.src"] == ECU_MAC) == from_ecu
                      and f["vlan.id"] == "1")


class DhcpOnVlan1Test(oracle_dhcp.CaptureSteps, unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        veth_network(cls, offloads_off=("tx",))
        cls.tap = cls.net.add_vlan(1, ip=f"{TAP_IP}/16")
        cls.net.offloads_off("tx", dev=cls.tap)
        start_ecu_on_veth(cls)
        cls.gdb.dprintf("*SoAd_LocalIpAddrAssignmentChg", "SOAD %u %u\n", "(unsigned)$rdi & 0xFF",
                        "(unsigned)$rsi & 0xFF")
        cls.cap = Vlan1Capture(cls.net)
        cls.addClassCleanup(cls.cap.close)
        follow_ecu(cls, cls.cap)
        folder = tempfile.mkdtemp(prefix="vecu-dhcp-vlan-")
        cls.addClassCleanup(shutil.rmtree, folder, True)  # after dnsmasq has stopped
        cls.log = os.path.join(folder, "dnsmasq.log")
        cls.dnsmasq = cls.net.peer(
            ["dnsmasq", "--no-daemon", "--no-ping", "--log-dhcp", "--conf-file=/dev/null", "--port=0",
             "--user=root", f"--interface={cls.tap}", "--bind-interfaces",
             "--dhcp-range=10.1.0.50,10.1.0.60,255.255.0.0,2m",
             f"--dhcp-leasefile={os.path.join(folder, 'leases')}", f"--log-facility={cls.log}",
             f"--pid-file={os.path.join(folder, 'pid')}"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        cls.addClassCleanup(cls.dnsmasq.wait, 10)
        cls.addClassCleanup(cls.dnsmasq.terminate)
        deadline = time.monotonic() + HANG_GUARD_S  # only ends a wait on a hung peer
        while "started" not in cls.dnsmasq_log() and time.monotonic() < deadline:
            time.sleep(0.05)
        cls.clock.ticks(300)

    @classmethod
    def dnsmasq_log(cls):
        try:
            with open(cls.log, encoding="utf-8", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def address4(self):
        r, out = self.gdb.call_out("TcpIp_GetIpAddr", 4, lambda s: s, lambda s: s + 12, lambda s: s + 16,
                                   data=bytes(32))
        self.assertEqual(r & 0xFF, 0)
        return ".".join(str(x) for x in out[4:8][::-1])

    def test_static_first_then_the_lease_tagged_then_an_inform(self):
        # Service discovery's start-up requests may have brought channel 0 up already.
        self.assertIn(self.address4(), ("0.0.0.0", STATIC4))
        self.gdb.call("ComM_CommunicationAllowed", 0, 1)
        # Stored also where a limitation is reported (2).
        self.assertIn(self.gdb.call("ComM_RequestComMode", USER, COMM_FULL_COMMUNICATION) & 0xFF, (0, 2))
        # The static address comes with the network; a lease needs at least
        # the exchange and two seconds of probe and announcement.
        while self.address4() == "0.0.0.0":
            self.clock.ticks(STEP)
        self.assertEqual(self.address4(), STATIC4)

        # The capture began before the first tick: the client's exchange is
        # the first of each kind on VLAN 1 (it may have begun already).
        discover = self.tick_until(vlan1(DISCOVER), 3000, 0)
        m = payload(discover)
        self.assertEqual((discover["ip.src"], discover["ip.dst"], discover["udp.srcport"], discover["udp.dstport"]),
                         ("0.0.0.0", "255.255.255.255", "68", "67"))
        self.assertEqual((len(m), m[10:12], m[28:34]), (300, b"\x80\x00", bytes.fromhex(ECU_MAC.replace(":", ""))))
        self.assertEqual((options(m)[53], list(options(m)[55])), (b"\x01", [1, 3, 58, 59, 12]))
        xid = m[4:8]
        offer = self.answered(vlan1(OFFER, False), 0)
        lease = dotted(payload(offer)[16:20])
        request = self.tick_until(vlan1(REQUEST), 1000, 0)
        r = payload(request)
        self.assertEqual((r[4:8], dotted(options(r)[50]), dotted(options(r)[54])), (xid, lease, TAP_IP))
        self.answered(vlan1(ACK, False), 0)
        probe = self.tick_until(lambda f: f["vlan.id"] == "1" and f["eth.src"] == ECU_MAC and f["arp.opcode"] == "1"
                                and f["arp.src.proto_ipv4"] == "0.0.0.0" and f["arp.dst.proto_ipv4"] == lease, 3000, 0)
        self.assertEqual(probe["eth.dst"], "ff:ff:ff:ff:ff:ff")
        self.tick_until(lambda f: f["vlan.id"] == "1" and f["eth.src"] == ECU_MAC
                        and f["arp.src.proto_ipv4"] == lease and f["arp.dst.proto_ipv4"] == lease, 3000, 0)
        self.clock.ticks(20)
        self.assertEqual(self.address4(), lease)
        self.assertEqual([s for a, s in self.gdb.calls("SOAD") if a == "4"][-1], ASSIGNED)
        # Nothing of client 1 left the ECU untagged.
        self.assertEqual([f for f in self.cap.collect() if f["eth.src"] == ECU_MAC and f["dhcp.option.dhcp"]
                          and f["vlan.id"] != "1"], [])
        deadline = time.monotonic() + HANG_GUARD_S  # only ends a wait on a hung peer
        while "DHCPACK" not in self.dnsmasq_log() and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertRegex(self.dnsmasq_log(), rf"DHCPACK\([^)]*\) {lease} {ECU_MAC}")
        p = self.net.peer(["ping", "-n", "-c", "2", "-i", "0.2", "-w", PING_DEADLINE, lease], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)
        while p.poll() is None:
            self.clock.ticks(STEP)
            time.sleep(0.002)
        self.assertEqual(p.returncode, 0, p.stdout.read())

        # DHCPINFORM: sent at once, from the lease, with a fresh transaction id.
        self.assertEqual(self.gdb.call("TcpIp_DhcpWriteOption", 4, 12, len(HOST_NAME), None, data=HOST_NAME) & 0xFF, 0)
        inform = self.tick_until(vlan1(INFORM), 100, 0)
        i = payload(inform)
        self.assertEqual((inform["ip.src"], inform["ip.dst"]), (lease, "255.255.255.255"))
        self.assertEqual((len(i), i[10:12], dotted(i[12:16])), (300, b"\x80\x00", lease))
        self.assertNotEqual(i[4:8], xid)
        self.assertEqual((options(i)[53], options(i)[55], options(i)[12]), (b"\x08", b"\x0c", HOST_NAME))
        ack = self.answered(lambda f: vlan1(ACK, False)(f) and payload(f)[4:8] == i[4:8], 0)
        self.assertEqual(dotted(payload(ack)[16:20]), "0.0.0.0")  # an answer to an INFORM assigns nothing
        # The name becomes known when the ECU has taken the ACK.
        # (The ACK comes in through the driver's worker, in host time.)
        def read_option():
            r, out = self.gdb.call_out("TcpIp_DhcpReadOption", 4, 12, lambda s: s, lambda s: s + 8,
                                       data=bytes(8 + 128))
            return out if r & 0xFF == 0 else None
        out = wait_until(read_option, "the host name did not become known", step=lambda: self.clock.ticks(STEP),
                         pause=0.002)
        self.assertEqual(out[8:8 + out[0]], HOST_NAME)
        self.assertEqual(self.address4(), lease)
        deadline = time.monotonic() + HANG_GUARD_S  # only ends a wait on a hung peer
        while "DHCPINFORM" not in self.dnsmasq_log() and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertRegex(self.dnsmasq_log(), rf"DHCPINFORM\([^)]*\) {lease} {ECU_MAC}")


if __name__ == "__main__":
    unittest.main()
