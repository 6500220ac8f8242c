"""The DoIP test client (client 16) and the DoIP test component in the
running process on the veth pair of a test network (vecuclient.netns;
run as root), clock directed.

The tool starts test case 0 with [16, 1, 1] over the on-board test device:
the client switches the activation line through the RTE, the DoIP mode task
carries the switch to DoIP, the ECU claims its link-local address and its
vehicle announcements go out on UDP 13400, read by scapy's DoIP layer in the
peer namespace. Tester 0x0E00 then asks for routing activation type 0xFF,
which the test component's two callbacks decide on the first and the last
OEM byte, and reads D019 from the test component's five readers. gdb prints
the activation line switch with the ECU's 1 ms counter.
"""

import json
import subprocess
import unittest

from scapy.contrib.automotive.doip import DoIP

from vecuclient.obt import ObtClient
from oracle_doip_tcp import ONLINE, Tester, diag
from oracle_eth_veth import set_up_on_veth
from vecu import HANG_GUARD_S, wait_until

TESTER_IP = "169.254.4.16"    # socket connection 0, DoIP connection 3
TESTER_IP_2 = "169.254.4.17"  # socket connection 1, DoIP connection 4
SOCON_2 = 1
CLIENT = 16
RA_VALUE = 0xA5  # the test component's routing-activation value (docs/config-notes.md)
TESTER_SA, TEST_TARGET = 0x0E00, 0x0F00
BRING_UP_TICKS = 300
STEP = 10
ANNOUNCEMENTS = 2

# Runs in the peer namespace: prints "ready" once it captures, then one JSON
# line per DoIP datagram from port 13400 to port 13400 sent from a
# link-local address, read by scapy's DoIP layer, until it has WANT of them.
SNIFFER = r"""
import json, sys
from scapy.all import IP, UDP, sniff
from scapy.contrib.automotive.doip import DoIP
iface, want = sys.argv[1], int(sys.argv[2])

def show(p):
    d = DoIP(bytes(p[UDP].payload))
    print(json.dumps({"src": p[IP].src, "dst": p[IP].dst, "type": d.payload_type,
                      "la": getattr(d, "logical_address", None), "eid": bytes(getattr(d, "eid", b"")).hex(),
                      "vin": bytes(getattr(d, "vin", b"")).hex()}), flush=True)

sniff(iface=iface, store=False, count=want, timeout=600,
      lfilter=lambda p: (IP in p and UDP in p and p[UDP].sport == 13400 and p[UDP].dport == 13400
                         and p[IP].src.startswith("169.254.")),
      prn=show, started_callback=lambda: print("ready", flush=True))
"""


def ra_oem(oem):
    """Routing activation request of tester 0x0E00, type 0xFF, with four OEM bytes."""
    return DoIP(payload_type=5, source_address=TESTER_SA, activation_type=0xFF, reserved_oem=bytes(oem)).build()


class DoipClientOnVethTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        set_up_on_veth(cls, peer_ip=f"{TESTER_IP}/16", more_peer_ips=[f"{TESTER_IP_2}/16"],
                       offloads_off=("tx", "tso", "gso"))
        cls.gdb.dprintf("*DoIP_ActivationLineSwitchActive", "LINE %u\n", "Os_const_counters[1].dynamic->value")
        cls.gdb.dprintf("*DoIP_SoConModeChg", "MODE %u %u\n", "(unsigned)$rdi & 0xFF", "(unsigned)$rsi & 0xFF")
        cls.clock.ticks(BRING_UP_TICKS)
        cls.gdb.settle()
        cls.obt = ObtClient(cls.ecu.link, cls.clock)

    def offline_again(self, socon, since):
        """Ticks until socket connection `socon`, online again after the
        `since`th mode change, has gone offline: the tester's close has
        reached the ECU, and the connection listens again (however long
        the close took to come through on a busy host)."""
        wait_until(lambda: any(s == str(socon) and m != ONLINE for s, m in self.gdb.calls("MODE")[since:]),
                   f"socket connection {socon} still online", step=lambda: self.clock.ticks(STEP), pause=0)

    def call(self, *request):
        """Result byte (1 passed, 2 failed) and the client's return bytes."""
        self.assertEqual(self.obt.start(0, bytes([CLIENT, *request]))[1], 0x71)
        self.obt.run_pass()
        result, data = ObtClient.return_bytes(self.obt.result(0))
        self.assertEqual(result == 2, data[0] == 1, (result, data.hex()))
        return result, data

    def test_1_switch_through_test_case_0_then_announcements(self):
        # Not served, and another channel: failed, and no switch.
        self.assertEqual(self.call(3, 1)[0], 2)
        self.assertEqual(self.call(2, 15, 1)[0], 2)
        self.clock.ticks(100)
        self.assertEqual(self.gdb.calls("LINE"), [])

        sniffer = self.net.peer(["/usr/bin/python3", "-u", "-c", SNIFFER, self.net.peer_if, str(ANNOUNCEMENTS)],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.addCleanup(sniffer.kill)
        self.assertEqual(sniffer.stdout.readline().strip(), "ready")

        result, data = self.call(1, 1)
        self.assertEqual((result, data), (1, bytes(15)))
        for _ in range(100):
            if self.gdb.calls("LINE"):
                break
            self.clock.ticks(STEP)
        self.assertEqual(len(self.gdb.calls("LINE")), 1)

        # The announcements come once the link-local address is claimed and
        # the announcement connection is up again on it.
        wait_until(lambda: sniffer.poll() is not None, "the sniffer did not see the announcements",
                   step=lambda: self.clock.ticks(5 * STEP), pause=0.002)
        out, err = sniffer.communicate(timeout=HANG_GUARD_S)
        seen = [json.loads(line) for line in out.splitlines() if line.startswith("{")]
        self.assertEqual(len(seen), ANNOUNCEMENTS, err)
        for a in seen:
            self.assertTrue(a["src"].startswith("169.254."), a)
            self.assertEqual((a["type"], a["la"], a["eid"]), (4, 0x0001, "000000000001"))
        type(self).ecu_ip = seen[0]["src"]

    def test_2_routing_activation_on_the_oem_bytes_then_d019(self):
        tester = Tester(self)
        self.addCleanup(tester.close)
        v = RA_VALUE
        cases = (  # (OEM bytes, response code, OEM bytes answered)
            ((0x5A, 0, 0, v), 0x04, "ff000000"),  # the authentication reads the first byte
            ((v, 0, 0, 0x5A), 0x05, f"{v:02x}0000ff"),  # the confirmation the last
            ((0, 0, 0, 0), 0x04, "ff000000"),
        )
        for oem, code, answered in cases:
            with self.subTest(oem=bytes(oem).hex()):
                modes = len(self.gdb.calls("MODE"))
                tester("connect", id="b", src=TESTER_IP_2, dst=self.ecu_ip)
                tester("send", id="b", parts=[ra_oem(oem).hex()])
                [r] = tester("recv", id="b", n=1)["msgs"]
                self.assertEqual((r["type"], r["tester"], r["entity"], r["code"], r["oem"]),
                                 (6, TESTER_SA, 0x0001, code, answered))
                tester("close", id="b")
                self.offline_again(SOCON_2, modes)

        tester("connect", id="a", src=TESTER_IP, dst=self.ecu_ip)
        tester("send", id="a", parts=[ra_oem((v, 0, 0, v)).hex()])
        [r] = tester("recv", id="a", n=1)["msgs"]
        self.assertEqual((r["tester"], r["code"], r["oem"]), (TESTER_SA, 0x10, f"{v:02x}0000{v:02x}"))

        tester("send", id="a", parts=[diag(TESTER_SA, TEST_TARGET, b"\x22\xd0\x19").hex()])
        ack, response = tester("recv", id="a", n=2)["msgs"]
        self.assertEqual((ack["type"], ack["code"]), (0x8002, 0))
        self.assertEqual((response["type"], response["sa"], response["ta"]), (0x8001, TEST_TARGET, TESTER_SA))
        self.assertEqual(response["uds"], (b"\x62\xd0\x19" + bytes(range(0x11))).hex())
        tester("close", id="a")


if __name__ == "__main__":
    unittest.main()
