"""The Ethernet networks in the running process on the veth pair of a test
network (vecuclient.netns; run as root), clock directed, gdb watching
the functions named below.

The communication manager asks for channels 5 and 6 at start-up (and service
discovery's start-up requests for channels 0 to 2 bring networks 3 to 5 up as
well): the state manager brings networks 1 (untagged) and 2 (VLAN 73) of the
one driver controller up, the TCP/IP stack assigns their static addresses in its next
main function and reports them ONLINE. Frames from the peer are made by Linux (an ARP request of a ping)
and by scapy (tagged); frames the ECU sends are decoded by tshark.
"""

import struct
import unittest

from gdbcall import MS_COUNTER
from oracle_eth_veth import Capture, set_up_on_veth
from vecu import EventReceiver, RTVECU_EVENT, wait_until

CTRL = "EthCtrlConfig_0"
EV_MODE = 8
ACTIVE = 1
ECU_MAC = "02:00:00:00:2a:10"
ETHIF = 65
BUFREQ_OK, BUFREQ_E_NOT_OK, BUFREQ_E_OVFL = 0, 1, 3
# EthSM states as reported to the mode manager.
WAIT_TRCVLINK, WAIT_ONLINE, ONLINE = 1, 2, 3
# Ticks that bring the networks up: transceiver, a 100 ms link poll, the stack.
BRING_UP_TICKS = 300


class VlanCapture(Capture):
    FIELDS = ("eth.dst", "eth.src", "eth.type", "vlan.id", "vlan.priority", "vlan.etype", "frame.len",
              "_ws.malformed", "_ws.expert.severity")


class EthNetworksTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        set_up_on_veth(cls, peer_ip="192.0.2.1/24")
        cls.link = cls.ecu.link
        cls.dev = cls.link.device_id(CTRL)
        cls.events = EventReceiver()
        cls.addClassCleanup(cls.events.close)
        assert cls.link.subscribe(cls.events.port, cls.dev) == 0
        b = "(unsigned)$%s & 0xFF"
        cls.gdb.dprintf("*BswM_EthSM_CurrentState", "ST %u %u\n", b % "rdi", b % "rsi")
        cls.gdb.dprintf("*ComM_BusSM_ModeIndication", "CM %u %u\n", b % "rdi", "*(unsigned char*)$rsi")
        cls.gdb.dprintf("*EthIf_TrcvModeIndication", "TM %u %u\n", b % "rdi", b % "rsi")
        cls.gdb.dprintf("*EthSM_TrcvLinkStateChg", "LK %u %u\n", b % "rdi", b % "rsi")
        cls.gdb.dprintf("*EthIf_MainFunctionRx", "RXMAIN %u\n", MS_COUNTER)
        cls.gdb.dprintf("*Det_ReportError", "DET %u %u %u %u\n", "(unsigned)$rdi & 0xFFFF", b % "rsi",
                        b % "rdx", b % "rcx")
        cls.gdb.dprintf("*Eth_Transmit", "TX %u %u %u\n", b % "rsi", "(unsigned)$rdx & 0xFFFF",
                        "(unsigned)$r8 & 0xFFFF")
        data = "".join(f"%02x" for _ in range(8)) + " " + "".join("%u." for _ in range(4))
        cls.gdb.dprintf("*TcpIp_RxIndication", "RX %u %u %u %u " + "%02x" * 6 + " " + data + "\n",
                        b % "rdi", "(unsigned)$rsi & 0xFFFF", b % "rdx", "(unsigned)$r9 & 0xFFFF",
                        *[f"((unsigned char*)$rcx)[{i}]" for i in range(6)],
                        *[f"((unsigned char*)$r8)[{i}]" for i in range(8)],
                        *[f"((unsigned char*)$r8)[{i}]" for i in range(24, 28)])
        cls.clock.ticks(BRING_UP_TICKS)
        cls.gdb.settle()

    def lines(self, prefix):
        return self.gdb.calls(prefix)

    def test_startup_brings_networks_1_and_2_online(self):
        states = [tuple(map(int, s)) for s in self.lines("ST")]
        for ch in (5, 6):
            self.assertEqual([s for c, s in states if c == ch], [WAIT_TRCVLINK, WAIT_ONLINE, ONLINE], states)
        # Channels 0 to 2 are the service discovery's start-up requests.
        self.assertEqual(sorted({c for c, _ in states}), [0, 1, 2, 5, 6])
        # (other channels hear their own bus state managers)
        self.assertEqual(sorted(m for m in (tuple(map(int, m)) for m in self.lines("CM")) if m[0] in (5, 6)),
                         [(5, 2), (6, 2)])
        # One transceiver, one driver controller: switched on once.
        self.assertEqual(self.lines("TM"), [("0", "1")])
        self.link.echo()
        modes = [m.data for m in self.events.drain() if m.type == RTVECU_EVENT and m.id == EV_MODE]
        self.assertEqual(modes, [struct.pack("<I", ACTIVE)])
        # The link reaches the state manager at the next link poll: within
        # ten reception main functions of the transceiver's indication.
        text = [line for line in "".join(self.gdb.console).splitlines()
                if line.startswith(("TM ", "LK ", "RXMAIN "))]
        tm = text.index("TM 0 1")
        lk = [i for i, line in enumerate(text) if line.startswith("LK ")]
        self.assertEqual([text[i] for i in lk], ["LK 1 1", "LK 2 1", "LK 3 1", "LK 4 1", "LK 5 1"])
        self.assertLessEqual(sum(line.startswith("RXMAIN ") for line in text[tm:lk[0]]), 10)
        self.assertEqual([d for d in self.lines("DET") if d[0] == str(ETHIF)], [])

    def wait_rx(self, count):
        """Ticks until TcpIp_RxIndication has seen count frames in all; them.
        Frames reach the driver from the host on its own thread, in host time."""
        def got():
            lines = self.lines("RX")
            return lines if len(lines) >= count else None
        return wait_until(got, f"{count} frames expected at the owner", step=lambda: self.clock.ticks(10),
                          pause=0.01)

    def test_arp_requests_reach_the_owner_of_their_vlan(self):
        peer = self.net.peer_mac().replace(":", "")
        seen = len(self.lines("RX"))
        # Linux's own ARP request, untagged: a ping of an absent address.
        r = self.net.peer_run(["ping", "-c", "1", "-W", "1", "192.0.2.99"])
        self.assertIn(b"1 packets transmitted", r.stdout, r.stderr)
        got = self.wait_rx(seen + 1)[seen:]
        self.assertEqual(got[0][:5], ("1", str(0x0806), "1", got[0][3], peer))
        self.assertGreaterEqual(int(got[0][3]), 28)
        self.assertEqual(got[0][5:], ("0001080006040001", "192.0.2.99."))
        seen = len(self.lines("RX"))
        # Tagged 82 (network 0 is down) and 5 (no controller) go first; once
        # the frame of VLAN 73 after them is in, they were taken and dropped.
        script = ("from scapy.all import ARP, Dot1Q, Ether, sendp\n"
                  f"src = {self.net.peer_mac()!r}\n"
                  "frames = [Ether(src=src, dst='ff:ff:ff:ff:ff:ff')/Dot1Q(vlan=v)/ARP(hwsrc=src, psrc='192.0.2.1',"
                  " pdst='192.0.2.%d' % v) for v in (82, 5, 73)]\n"
                  f"sendp(frames, iface={self.net.peer_if!r}, verbose=0)\n")
        r = self.net.peer_run(["/usr/bin/python3", "-c", script])
        self.assertEqual(r.returncode, 0, r.stderr)
        # Linux repeats its request for the absent address of the ping above
        # about once a second: those repeats are not frames of this step.
        got = wait_until(lambda: [g for g in self.lines("RX")[seen:] if g[6] != "192.0.2.99."],
                         "the frame of VLAN 73 did not reach its owner", step=lambda: self.clock.ticks(10), pause=0.01)
        self.assertEqual(len(got), 1, got)
        self.assertEqual(got[0][:5], ("2", str(0x0806), "1", got[0][3], peer))
        self.assertGreaterEqual(int(got[0][3]), 28)
        self.assertEqual(got[0][5:], ("0001080006040001", "192.0.2.73."))

    def provide(self, ctrl, frame_type, priority, length):
        """EthIf_ProvideTxBuffer on the application thread: (result, buffer
        index, granted length)."""
        data = bytes(16) + struct.pack("<H", length) + bytes(6)
        (r,), out = self.gdb.calls_out(
            [("EthIf_ProvideTxBuffer", ctrl, frame_type, priority, lambda s: s, lambda s: s + 8, lambda s: s + 16)],
            data)
        return r & 0xFF, out[0], struct.unpack_from("<H", out, 16)[0]

    def test_tagged_transmission_and_its_limits(self):
        cap = VlanCapture(self.net)
        self.addCleanup(cap.close)
        r, idx, length = self.provide(2, 0x88B5, 5, 46)
        self.assertEqual((r, length), (BUFREQ_OK, 46))
        self.assertEqual(self.gdb.call("EthIf_Transmit", 2, idx, 0x88B5, 0, 46, None, data=b"\xff" * 6) & 0xFF, 0)
        (f,) = cap.frames(1)
        self.assertEqual((f["eth.dst"], f["eth.src"], f["eth.type"]), ("ff:ff:ff:ff:ff:ff", ECU_MAC, "0x8100"))
        self.assertEqual((f["vlan.id"], f["vlan.priority"], f["vlan.etype"]), ("73", "5", "0x88b5"))
        self.assertEqual(f["frame.len"], "64")
        self.assertEqual((f["_ws.malformed"], f["_ws.expert.severity"]), ("", ""), f)

        self.assertEqual(self.provide(2, 0x88B5, 5, 1451)[::2], (BUFREQ_E_OVFL, 1450))
        r, idx, _ = self.provide(2, 0x88B5, 5, 46)
        self.assertEqual(r, BUFREQ_OK)
        tx = len(self.lines("TX"))
        self.assertEqual(self.gdb.call("EthIf_Transmit", 2, idx, 0x88B5, 0, 1451, None, data=b"\xff" * 6) & 0xFF, 1)
        self.assertEqual(self.lines("TX")[tx:], [(str(idx), str(0x88B5), "0")])
        dets = len(self.lines("DET"))
        self.assertEqual(self.provide(2, 0x88B5, 8, 46)[0], BUFREQ_E_NOT_OK)
        self.assertEqual(self.lines("DET")[dets:], [(str(ETHIF), "0", "9", "5")])


if __name__ == "__main__":
    unittest.main()
