"""The CAN bridge taking over an ECU that has been running: a frame the ECU
writes after the bridge has subscribed to the controllers' events and
before the bridge's first step is recorded with the ECU time of its write.

The ECU starts on the directed clock and is ticked through a link of the
test, so its time when the bridge arrives is known; the frame is written by
a call of the CAN interface's transmit service made with gdb in exactly that
window (the bridge's clock is replaced by one that makes the call when the
bridge sets it up, after its subscriptions and before its first tick).
"""

import unittest
from unittest import mock

from gdbcall import Gdb, bring_can_online, pdu_info
from vecu import DirectedClock, ProcessMemory, start_vecu
from vecuclient import canbridge
from vecuclient.canbridge import CanBridge, Frame

PDU, FRAME_ID = 7, 0x440  # a transmit PDU of the CAN interface on controller 0
DATA = bytes([0xC3, 0x5A, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06])
STARTED_AT = 2000  # ECU time (ms) when the bridge arrives
E_OK = 0


class BridgeTakesOverTest(unittest.TestCase):

    def test_frame_written_before_the_first_step_carries_the_ecu_time_of_its_write(self):
        ecu = start_vecu(self, directed=True)
        link = ecu.connect()
        self.addCleanup(link.close)
        DirectedClock(link).ticks(STARTED_AT)
        memory = ProcessMemory(ecu.proc.pid)
        self.addCleanup(memory.close)
        gdb = Gdb(ecu.proc.pid)
        self.addCleanup(gdb.close)
        bring_can_online(gdb, memory, controllers=[0])

        results = []

        class WritesOnSetUp(DirectedClock):
            def set_yield(clock, on):
                super().set_yield(on)
                results.append(gdb.call("CanIf_Transmit", PDU, None, data=pdu_info(DATA)) & 0xFF)

        with mock.patch.object(canbridge, "DirectedClock", WritesOnSetUp):
            bridge = CanBridge(ecu, paced=False)
        self.addCleanup(bridge.close)
        self.assertEqual(results, [E_OK])
        bridge.step()

        self.assertEqual([f for f in bridge.sent(FRAME_ID) if f.data == DATA],
                         [Frame(STARTED_AT, 0, "tx", FRAME_ID, DATA)])
        self.assertEqual([f for f in bridge.sent() if f.ecu_ms is None], [])


if __name__ == "__main__":
    unittest.main()
