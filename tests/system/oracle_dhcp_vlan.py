"""DHCP client 1 (local address 4, network 3 = VLAN 1) in the running process
on the veth pair of a test network (scripts/vecu_netns.py; run as root),
clock directed. The peer's VLAN 1 is a TAP joined to the peer end by the
network helper's relay; dnsmasq serves 10.1.0.50 to .60 on it. Network 3
comes up through the communication manager (communication allowed on
channel 0, full communication requested by user 8, through gdb); the client
starts by itself, local address 4 first has its static 169.254.16.10, then
the lease, which answers ping from the TAP.
"""

import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.environ.get("VECU_SOURCE", os.path.join(os.path.dirname(__file__), "..", "..")),
                                "scripts"))

import vecu_netns  # noqa: E402
from gdbcall import Gdb  # noqa: E402
from oracle_eth_veth import start_on_veth  # noqa: E402
from vecu import DirectedClock  # noqa: E402

ECU_MAC = "02:00:00:00:2a:10"
TAP_IP = "10.1.0.1"
STATIC4 = "169.254.16.10"
ASSIGNED = "1"
COMM_FULL_COMMUNICATION = 2
USER = 8
STEP = 10


class DhcpOnVlan1Test(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        vecu_netns.cleanup_stale()
        cls.net = vecu_netns.TestNetwork()
        cls.net.create()
        cls.addClassCleanup(cls.net.close)
        cls.tap = cls.net.add_vlan(1, ip=f"{TAP_IP}/16")
        for dev in (cls.net.peer_if, cls.tap):
            cls.net.peer_run(["ethtool", "-K", dev, "tx", "off"], text=True)
        cls.net.enter()
        cls.ecu = start_on_veth(cls)
        cls.clock = DirectedClock(cls.ecu.link)
        cls.clock.set_yield(False)
        cls.gdb = Gdb(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.gdb.close)
        cls.gdb.dprintf("*SoAd_LocalIpAddrAssignmentChg", "SOAD %u %u\n", "(unsigned)$rdi & 0xFF",
                        "(unsigned)$rsi & 0xFF")
        folder = tempfile.mkdtemp(prefix="vecu-dhcp-vlan-")
        cls.log = os.path.join(folder, "dnsmasq.log")
        cls.dnsmasq = cls.net.peer(
            ["dnsmasq", "--no-daemon", "--no-ping", "--log-dhcp", "--conf-file=/dev/null", "--port=0",
             "--user=root", f"--interface={cls.tap}", "--bind-interfaces",
             "--dhcp-range=10.1.0.50,10.1.0.60,255.255.0.0,2m",
             f"--dhcp-leasefile={os.path.join(folder, 'leases')}", f"--log-facility={cls.log}",
             f"--pid-file={os.path.join(folder, 'pid')}"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        cls.addClassCleanup(cls.dnsmasq.wait, 10)
        cls.addClassCleanup(cls.dnsmasq.terminate)
        deadline = time.monotonic() + 30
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

    def test_static_first_then_the_lease(self):
        # Service discovery's start-up requests may have brought channel 0 up already.
        self.assertIn(self.address4(), ("0.0.0.0", STATIC4))
        self.gdb.call("ComM_CommunicationAllowed", 0, 1)
        # Stored also where a limitation is reported (2).
        self.assertIn(self.gdb.call("ComM_RequestComMode", USER, COMM_FULL_COMMUNICATION) & 0xFF, (0, 2))
        seen = []
        for step in range(3000):  # 30 s of ECU time at most; dnsmasq answers in real time
            self.clock.ticks(STEP)
            time.sleep(0.005)
            if step % 10 == 0:
                a = self.address4()
                if not seen or seen[-1] != a:
                    seen.append(a)
                if a.startswith("10.1.0."):
                    break
        changes = seen
        self.assertIn(STATIC4, changes)
        lease = changes[-1]
        self.assertTrue(lease.startswith("10.1.0."), changes)
        self.assertLess(changes.index(STATIC4), len(changes) - 1)
        self.assertEqual([s for a, s in self.gdb.calls("SOAD") if a == "4"][-1], ASSIGNED)
        self.assertRegex(self.dnsmasq_log(), rf"DHCPACK\([^)]*\) {lease} {ECU_MAC}")
        p = self.net.peer(["ping", "-n", "-c", "2", "-i", "0.2", "-W", "2", lease], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)
        while p.poll() is None:
            self.clock.ticks(STEP)
            time.sleep(0.002)
        self.assertEqual(p.returncode, 0, p.stdout.read())


if __name__ == "__main__":
    unittest.main()
