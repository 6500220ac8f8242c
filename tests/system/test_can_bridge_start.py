"""The CAN bridge taking over an ECU that has been running: a frame the ECU
writes after the bridge has subscribed to the controllers' events and
before the bridge's first step is recorded with the ECU time of its write,
and a "Ticks" event of a tick before the count the bridge read on attaching
never sets the bridge's time back.

The ECU starts on the directed clock and is ticked through a link of the
test, so its time when the bridge arrives is known; the frame is written by
a call of the CAN interface's transmit service made with gdb in exactly that
window (the bridge's clock is replaced by one that makes the call when the
bridge sets it up, after its subscriptions and before its first tick).
"""

import struct
import threading
import unittest
from unittest import mock

import can
from scapy.contrib.isotp import ISOTP

from gdbcall import Gdb, bring_can_online, pdu_info
from vecu import ECU_MAGIC, RTVECU_EVENT, DirectedClock, Message, ProcessMemory, start_vecu
from vecuclient import canbridge
from vecuclient.canbridge import CanBridge, Frame

PDU, FRAME_ID = 7, 0x440  # a transmit PDU of the CAN interface on controller 0
DATA = bytes([0xC3, 0x5A, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06])
STARTED_AT = 2000  # ECU time (ms) when the bridge arrives
E_OK = 0
TICKS_EVENT = 3  # the system clock's "Ticks" event: the ticks delivered so far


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

    def test_ticks_events_older_than_the_count_read_on_attaching_never_set_the_time_back(self):
        # An ECU that ran on its own clock until the bridge attached may still
        # deliver the events of ticks before the count the bridge read: here
        # they are handed to the bridge's event reader once it is idle.
        ecu = start_vecu(self, directed=True)
        link = ecu.connect()
        self.addCleanup(link.close)
        DirectedClock(link).ticks(STARTED_AT)
        bridge = CanBridge(ecu, paced=False)
        self.addCleanup(bridge.close)
        times = [bridge.now()]
        self.assertEqual(times, [STARTED_AT + 1])  # the count read, then the bridge's first tick

        late = [Message(RTVECU_EVENT, ECU_MAGIC, bridge.clock.dev, TICKS_EVENT, 0, 0, struct.pack("<I", ms))
                for ms in (STARTED_AT - 1, STARTED_AT - 40, 0)]
        taken = threading.Event()
        read = bridge.events.read

        def late_first(timeout):
            if late:
                return late.pop(0)
            taken.set()  # every late event has been handled
            return read(timeout)

        with mock.patch.object(bridge.events, "read", late_first):
            self.assertTrue(taken.wait(30), "the bridge's event reader took no event")
            times.append(bridge.now())
            bridge.step()
            times.append(bridge.now())
        bridge.step()
        times.append(bridge.now())
        self.assertEqual(times, [STARTED_AT + 1, STARTED_AT + 1, STARTED_AT + 11, STARTED_AT + 21])

        # The ECU's own count agrees.
        err, data = link.read_state(bridge.clock.dev, TICKS_EVENT)
        self.assertEqual((err, struct.unpack_from("<I", data)[0]), (0, STARTED_AT + 21))


class FirstRequestTest(unittest.TestCase):
    """A fresh ECU drops what reaches its controllers before its start takes
    requests on CAN (some 30 ms in): the bridge holds peers' frames until
    then, so a script's first request, asked once, is answered. The request
    is on the bus before the bridge's first step (a peer of the test's sees
    it there), where it would otherwise reach a start that drops it."""

    ROUNDS = 20
    MODES = ("paced", "unpaced", "hand-stepped", "canbridge.start()")

    def first_answer(self, mode):
        if mode == "canbridge.start()":
            bridge = canbridge.start(directed=True)  # steps at once, from the start's first ms
        else:
            bridge = CanBridge(start_vecu(None, directed=True), paced=mode != "unpaced")
        try:
            with bridge.tester(0x740, 0x760) as tester, \
                    can.Bus(interface="virtual", channel=bridge.channel(0)) as peer:
                tester.send(ISOTP(b"\x3e\x00"))
                while (msg := peer.recv(timeout=60)) is not None and msg.arbitration_id != 0x740:
                    pass
                self.assertIsNotNone(msg, "the tester's request never reached the bus")
                if mode in ("paced", "unpaced"):
                    bridge.run()
                # The ECU's own record says whether it answered (within 1 s of its time, P2 being 50 ms).
                if not bridge.wait_for(lambda: bridge.sent(0x760), ecu_ms=1000):
                    return None
                answer = tester.sniff(count=1, timeout=60)
                self.assertEqual(len(bridge.sent(0x740, direction="rx")), 1)  # asked once
                return bytes(answer[0].data) if answer else "not heard by the tester"
        finally:
            bridge.close()
            bridge.ecu.stop()

    def test_the_first_request_on_a_fresh_bridge_is_answered(self):
        for mode in self.MODES:
            with self.subTest(mode=mode):
                answers = [self.first_answer(mode) for _ in range(self.ROUNDS)]
                self.assertEqual(answers.count(b"\x7e\x00"), self.ROUNDS, answers)


if __name__ == "__main__":
    unittest.main()
