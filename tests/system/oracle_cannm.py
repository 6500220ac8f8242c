"""The NM PDUs of both CAN networks as they leave the running process,
captured by the CAN bridge and decoded by tshark's AUTOSAR NM dissector
(node id at byte 0, control bit vector at byte 1, CAN ids 0x500 to 0x51F),
and received by a plain python-can peer on the bridge's bus.
"""

import os
import subprocess
import tempfile
import unittest

import can

from vecuclient.canbridge import CanBridge
from gdbcall import Gdb
from vecu import start_vecu

NM0, NM1 = 0x51A, 0x50B
IDLE0 = bytes([0x1A, 0x00]) + b"\xff" * 6
IDLE1 = bytes([0x0B, 0x00]) + b"\xff" * 6
TSHARK_NM = ["-o", "autosar-nm.can_id:0x500", "-o", "autosar-nm.can_id_mask:0x7E0",
             "-o", "autosar-nm.sni_position:Byte Position 0", "-o", "autosar-nm.cbv_position:Byte Position 1"]


def tshark_nm(pcap):
    """(CAN id, node id, control bit vector, user data hex, malformed, protocols) per frame."""
    out = subprocess.run(["tshark", "-r", pcap, *TSHARK_NM, "-T", "fields", "-E", "separator=;",
                          "-e", "can.id", "-e", "autosar-nm.src", "-e", "autosar-nm.ctrl",
                          "-e", "autosar-nm.user_data", "-e", "_ws.malformed", "-e", "frame.protocols"],
                         check=True, capture_output=True, text=True, timeout=120).stdout
    return [tuple(line.split(";")) for line in out.splitlines()]


class NmPduCapture(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.addClassCleanup(cls.tmp.cleanup)
        cls.pcap = os.path.join(cls.tmp.name, "nm.pcap")
        # On the directed clock from the start: no tick comes before the
        # bridge's first step, so the ECU's time line is the same on every run.
        cls.ecu = start_vecu(cls, directed=True)
        cls.bridge = CanBridge(cls.ecu, paced=False, pcap=cls.pcap)
        cls.addClassCleanup(cls.bridge.close)
        cls.peer = can.Bus(interface="virtual", channel=cls.bridge.channel(0), receive_own_messages=False)
        cls.addClassCleanup(cls.peer.shutdown)
        # Start-up: the rules request both CAN networks; let the immediate
        # transmissions and the controllers' start pass.
        cls.bridge.advance(2000)

    def test_1_both_networks_send_their_nm_pdu_once_a_second(self):
        start = self.bridge.now()
        self.bridge.advance(3000)
        for can_id, controller, idle in ((NM0, 0, IDLE0), (NM1, 1, IDLE1)):
            with self.subTest(can_id=hex(can_id)):
                frames = [f for f in self.bridge.sent(can_id, controller) if f.ecu_ms > start]
                self.assertEqual(len(frames), 3, frames)
                self.assertEqual({f.data for f in frames}, {idle})
                times = [f.ecu_ms for f in frames]
                self.assertEqual([b - a for a, b in zip(times, times[1:])], [1000, 1000])
                self.assertEqual([f for f in self.bridge.sent(can_id) if f.controller != controller], [])
        # The peer on network 0's bus got them as sent (and no 0x50B).
        got = []
        while (msg := self.peer.recv(timeout=0)) is not None:
            got.append(msg)
        nm = [m for m in got if m.arbitration_id in (NM0, NM1)]
        self.assertTrue(nm)
        self.assertEqual({(m.arbitration_id, bytes(m.data), m.dlc, m.is_extended_id) for m in nm},
                         {(NM0, IDLE0, 8, False)})

    def test_2_user_data_goes_out_with_the_next_pdu_and_tshark_decodes_every_nm_pdu(self):
        user = bytes([0x11, 0x22, 0x33, 0x44, 0x55, 0x66])
        with Gdb(self.ecu.proc.pid) as gdb:
            self.assertEqual(gdb.call("CanNm_SetUserData", 3, None, data=user) & 0xFF, 0)
        before = len(self.bridge.sent(NM0))
        self.assertTrue(self.bridge.wait_for(lambda: len(self.bridge.sent(NM0)) > before, ecu_ms=1100))
        self.assertEqual(self.bridge.sent(NM0)[before].data, bytes([0x1A, 0x00]) + user)
        self.bridge.advance(1000)

        self.bridge.write_pcap()
        sent = sorted(self.bridge.sent(), key=lambda f: f.ecu_ms)
        decoded = tshark_nm(self.pcap)
        self.assertEqual(len(decoded), len(sent), "one line per captured frame")
        nm = [(f, d) for f, d in zip(sent, decoded) if f.can_id in (NM0, NM1)]
        self.assertGreater(len(nm), 6)
        for frame, (can_id, node, cbv, data, malformed, protocols) in nm:
            with self.subTest(frame=frame):
                self.assertEqual(int(can_id), frame.can_id)
                self.assertTrue(protocols.endswith("can:autosar-nm"), protocols)
                self.assertEqual(malformed, "")
                self.assertEqual(int(node), {NM0: 0x1A, NM1: 0x0B}[frame.can_id])
                self.assertEqual(int(cbv, 16), 0)
                self.assertEqual(bytes.fromhex(data), frame.data[2:])
        self.assertIn(user.hex(), [d[3] for _, d in nm], "the user data as the dissector reads them")
        others = [d for f, d in zip(sent, decoded) if f.can_id not in (NM0, NM1)]
        self.assertFalse([d for d in others if "autosar-nm" in d[5]], "only the NM identifiers are NM")


if __name__ == "__main__":
    unittest.main()
