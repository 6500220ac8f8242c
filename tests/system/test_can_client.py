"""The CAN test client (client 2) in the running process: requests go
through test case 0 over the on-board test device, frames through the CAN
bridge; the ECU is stepped by the bridge in 10 ms passes."""

import functools
import operator
import unittest

from vecuclient.canbridge import CanBridge
from vecuclient.obt import ObtClient
from vecu import start_vecu

CLIENT = 2
BASIC_TX = 0x470   # Tx I-PDU 64, sent on each write
BASIC_RX = 0x450   # the basic receive I-PDU (Sig_0..Sig_7)
GROUP_TX = 0x471   # group SG_0
INVALIDATE_SIG_TX = 0x476
DIRECT_TX = 0x441  # bus-independent Sig_0, direct
INIT_RX = 0x456    # Rx_Init_Sig_0..3; the sint8 Rx_Init_Sig_3 is its byte 7
DROP_WRITES = 1    # the controller's "DropWrites" action


class _BridgeClock:
    """The directed clock of ObtClient, stepped through the bridge so that
    the frames of every pass are recorded."""

    def __init__(self, bridge):
        self.bridge = bridge

    def ticks(self, n):
        self.bridge.step(max(1, n // 10))


class CanClientTest(unittest.TestCase):

    def setUp(self):
        ecu = start_vecu(self)
        self.bridge = CanBridge(ecu, paced=False)
        self.addCleanup(self.bridge.close)
        self.obt = ObtClient(self.bridge.link, _BridgeClock(self.bridge))
        self.bridge.advance(500)  # communication up

    def call(self, *request):
        """Result byte (1 passed, 2 failed) and the client's response bytes 1..14."""
        self.assertEqual(0x71, self.obt.start(0, bytes([CLIENT, *request]))[1])
        self.obt.run_pass()
        result, data = ObtClient.return_bytes(self.obt.result(0))
        self.assertEqual(15, len(data))
        self.assertEqual(result == 2, data[0] == 1, (result, data.hex()))
        return result, data[1:]

    def switch_on(self, selector):
        result, _ = self.call(65, selector)
        self.assertEqual(1, result)
        self.bridge.advance(100)  # the mode switch and the mode manager's rules

    def last_basic_frame(self):
        frames = self.bridge.sent(BASIC_TX, controller=0)
        return frames[-1].data if frames else None

    def test_basic_group_write_and_checksum(self):
        good = bytes([1, 2, 3, 4, 5, 6, 7])
        good += bytes([functools.reduce(operator.xor, good)])
        self.assertEqual(2, self.call(1, *good)[0])  # the group is not started: Com refuses
        self.switch_on(0x46)
        self.assertEqual(1, self.call(1, *good)[0])
        self.assertTrue(self.bridge.wait_for(lambda: self.last_basic_frame() == good, 200))
        self.assertEqual((1, 1), (self.call(11)[0], self.call(11)[1][0]))
        bad = good[:7] + bytes([good[7] ^ 0xFF])
        self.assertEqual(1, self.call(1, *bad)[0])
        self.assertTrue(self.bridge.wait_for(lambda: self.last_basic_frame() == bad, 200))
        self.assertEqual(0, self.call(11)[1][0])
        self.assertEqual(2, self.call(65, 0x49)[0])

    def test_received_bytes_and_their_status(self):
        self.switch_on(0x46)
        data = bytes([0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88])
        self.bridge.inject(0, BASIC_RX, data)
        self.bridge.advance(30)
        result, r = self.call(8)
        self.assertEqual((2, data), (result, r[:8]))  # error flag set, data given
        result, r = self.call(12)
        self.assertEqual((1, 0, 0x11), (result, r[0], r[1]))
        self.bridge.advance(2000)  # well past the reception deadline
        result, r = self.call(12)
        self.assertEqual((1, 64), (result, r[0]))

    def test_group_write_and_transmission_timeout(self):
        self.switch_on(0x44)
        good = bytes([9, 8, 7, 6, 5, 4, 3])
        good += bytes([functools.reduce(operator.xor, good)])
        self.assertEqual(1, self.call(14, *good)[0])
        self.assertTrue(self.bridge.wait_for(
            lambda: any(f.data == good for f in self.bridge.sent(GROUP_TX, controller=0)), 200))
        self.assertEqual(1, self.call(11)[1][0])
        self.switch_on(0x46)
        self.assertEqual(0, self.call(13)[1][0])
        dev = self.bridge.devs[0]
        self.assertEqual(0, self.bridge.link.send_action(dev, DROP_WRITES, (1).to_bytes(4, "little")))
        self.call(7, 1, 2, 3, 4, 5, 6, 7, 8)
        self.bridge.advance(300)  # past the 100 ms deadline of the unconfirmed frame
        self.assertEqual(1, self.call(13)[1][0])

    def test_invalidation(self):
        self.switch_on(0x43)
        self.assertEqual(1, self.call(35, 0x15)[0])
        self.assertTrue(self.bridge.wait_for(
            lambda: any(f.data == b"\xff" * 8 for f in self.bridge.sent(INVALIDATE_SIG_TX, controller=0)), 200))
        self.assertEqual(1, self.call(35, 0x14)[0])
        twice = bytes([1, 2, 3, 4, 1, 2, 3, 4])
        self.assertTrue(self.bridge.wait_for(
            lambda: any(f.data == twice for f in self.bridge.sent(INVALIDATE_SIG_TX, controller=0)), 200))
        before = len(self.bridge.sent(controller=0))
        self.assertEqual(2, self.call(33, 0x16)[0])
        self.bridge.advance(50)
        # Neither the group's values nor its invalid values went out.
        after = [f for f in self.bridge.sent(controller=0)[before:]
                 if f.data in (twice, b"\xff" * 8) or f.can_id == INVALIDATE_SIG_TX]
        self.assertEqual([], after)

    def test_direct_signal_and_its_transmit_notification(self):
        self.switch_on(0x47)
        result, r = self.call(48, 0x5C)
        self.assertEqual((1, 0), (result, r[0]))
        self.assertTrue(self.bridge.wait_for(
            lambda: any(f.data[:1] == b"\x5c" for f in self.bridge.sent(DIRECT_TX, controller=0)), 200))
        self.bridge.advance(30)
        result, r = self.call(48, 0x5D)
        self.assertEqual((1, 0, 1), (result, r[0], r[1]))

    def test_sint8_initial_value_signal(self):
        self.switch_on(0x45)
        for byte7, expected in ((0x05, 0), (0x80, 0xAB), (0x7F, 0)):
            self.bridge.inject(0, INIT_RX, bytes(7) + bytes([byte7]))
            self.bridge.advance(30)
            result, r = self.call(37)
            self.assertEqual((1, expected), (result, r[0]), hex(byte7))


if __name__ == "__main__":
    unittest.main()
