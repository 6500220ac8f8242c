"""Requests a careless or hostile tool may send: each answers an error (or its
bounded result) at once, and the ECU goes on serving tools afterwards."""

import struct
import unittest

from vecu import DirectedClock, ProcessMemory, Vecu, ecu_message, RTVECU_READ_STATE

# "SystemClock" action and events.
A_MONITOR = 11
E_TICKS, E_POST, E_EVENTED = 3, 6, 7


def u32(n):
    return struct.pack("<I", n)


def line_id(text, name):
    """The id of the action or event line `name` (lines count from 1)."""
    return [line.split("=", 1)[0] for line in text.split("\n")].index(name) + 1


class _Process:
    @classmethod
    def setUpClass(cls):
        cls.ecu = Vecu()
        cls.ecu.start()
        cls.link = cls.ecu.link
        cls.clock = cls.link.device_id("SystemClock")

    @classmethod
    def tearDownClass(cls):
        cls.ecu.stop()
        cls.ecu.cleanup()

    def tearDown(self):
        self.assertTrue(self.ecu.running())
        self.assertIn("SystemClock", self.link.devices())

    def evented(self, n, prefix=b""):
        err, data = self.link.read_state(self.clock, E_EVENTED, prefix + u32(n))
        return err, (struct.unpack("<I", data)[0] if err == 0 else None)

    def ticks(self):
        err, data = self.link.read_state(self.clock, E_TICKS)
        self.assertEqual(err, 0)
        return struct.unpack_from("<I", data)[0]


class ClockRequestsTest(_Process, unittest.TestCase):
    def test_monitored_lists_that_cannot_be_answered_are_refused(self):
        good = struct.pack("<HH", self.clock, E_TICKS)
        self.assertEqual(self.link.send_action(self.clock, A_MONITOR, good), 0)
        for name, entries in [
            ("its own PostTickData", struct.pack("<HH", self.clock, E_POST)),
            ("its own EventedDirectTick after others", good * 3 + struct.pack("<HH", self.clock, E_EVENTED)),
            ("8192 entries", good * 8192),
        ]:
            with self.subTest(name):
                self.assertEqual(self.link.send_action(self.clock, A_MONITOR, entries), 3)
                # The list before stays, and the polls that would have re-entered work.
                err, data = self.link.read_state(self.clock, E_POST)
                self.assertEqual((err, len(data)), (0, 8))
                self.assertEqual(self.evented(1), (0, 1))

    def test_evented_direct_tick_counts_beyond_the_limit_answer_at_once(self):
        self.assertEqual(self.evented(1), (0, 1))
        t0 = self.ticks()
        for n in (100001, 0xFFFFFFFF):
            with self.subTest(n=n):
                self.assertEqual(self.evented(n), (3, None))
        self.assertEqual(self.ticks(), t0)
        self.assertEqual(self.evented(100000 // 1000), (0, 100))
        self.assertEqual(self.ticks(), t0 + 100)

    def test_a_piece_prefix_polls_once(self):
        self.assertEqual(self.evented(1), (0, 1))
        t0 = self.ticks()
        self.assertEqual(self.evented(2, prefix=b"[0]"), (0, 2))
        self.assertEqual(self.ticks(), t0 + 2)


class HaltedEcuTest(_Process, unittest.TestCase):
    def test_directed_requests_answer_an_error_once_the_ecu_halted(self):
        self.assertEqual(self.evented(1), (0, 1))
        icu = self.link.device_id("ICU_Core0")
        raise_id = line_id(self.link.actions("ICU_Core0"), "Raise")
        self.assertEqual(self.link.send_action(icu, raise_id, u32(9)), 0)
        # The trap is taken when the application thread next runs; a request
        # that is waiting for its ticks by then answers the error as well.
        err = 0
        for _ in range(10000):
            err, _ = self.evented(1)
            if err != 0:
                break
        self.assertEqual(err, 3)
        self.assertEqual(self.evented(1), (3, None))
        self.assertEqual(self.evented(0)[0], 3)


class StuckApplicationTest(_Process, unittest.TestCase):
    """An application thread that never gets back to its idle loop (a task
    spinning for good) cannot keep the tool server from other tools for
    ever: the waiting request gives up with 3 and the server goes on."""

    SPIN = b"\xeb\xfe"  # a jump to itself

    def test_a_request_the_idle_loop_never_serves_answers_an_error(self):
        self.assertEqual(self.evented(1), (0, 1))
        DirectedClock(self.link).set_yield(False)
        with ProcessMemory(self.ecu.proc.pid, writable=True) as mem:
            with mem.patched("Os_Entry_Os_Task_10ms", self.SPIN):
                self.link.send_raw(ecu_message(RTVECU_READ_STATE, self.clock, E_EVENTED, u32(20)))
                other = self.ecu.connect(timeout=120)
                try:
                    # Served once the stuck request has given up.
                    self.assertIn("SystemClock", other.devices())
                finally:
                    other.close()
                reply = self.link.read_ecu(120)
                self.assertEqual((reply.type, reply.err), (RTVECU_READ_STATE, 3))
        # The task ends once its code is back; ticks are served again.
        self.assertEqual(self.evented(30), (0, 30))


if __name__ == "__main__":
    unittest.main()
