"""Signal transmission in the running process: Com_SendSignal, called on the
application thread through gdb, and the I-PDUs that the transmission modes
make of it, read from the write events of "CanController_0" (the driver
raises them on the application thread as it takes a frame) and checked
against the completed-transmit events.

Time is directed and moves 1 ms per tick. After each tick the test asks the
tool server for an echo: the server pushes every event queued before it
answers, so each frame is stamped with the simulated millisecond in which it
was written, give or take the one tick whose tasks may still run when a
tick request is answered. Com's transmit main function runs every 5 ms.
Only the identifiers under test are looked at; the periodic I-PDUs the
started groups send meanwhile are left out.
"""

import struct
import time
import unittest

from gdbcall import MS_COUNTER, Gdb, start_ipdu_groups
from vecu import (HANG_GUARD_S, DirectedClock, EventReceiver, LinkError, ProcessMemory, RTVECU_EVENT, can_receive_frame,
                  start_vecu)

CONTROLLER = "CanController_0"
EV_WRITE, EV_TX = 3, 4
A_DROP_WRITES, A_RECEIVE = 1, 5
WRITE_OK, WRITE_DROPPED = 1, 4
E_OK = 0

# I-PDUs on controller 0 and the signals that drive them, from the matrix.
DIRECT_REP_ID, DIRECT_REP_SIG = 0x442, 201   # DIRECT, 2 transmissions per event, 20 ms apart
PERIODIC_ID, PERIODIC_SIG = 0x12C, 145       # Msg66: PERIODIC 50 ms; the signal is pending, 8 bits at bit 0,
                                             # one the adaptation layer's transmit scaling does not send
MIXED_ID, MIXED_SIG = 0x502, 198             # MIXED 100 ms, 1 transmission per event, no phase shift; boolean at bit 1
FILTERED_ID, FILTERED_SIG = 0x500, 200       # 50 ms when the one-every-10 (offset 6) filter passes, else 500 ms
DEADLINE_ID, DEADLINE_SIG = 0x470, 204       # DIRECT, deadline 100 ms
DEADLINE_NOTE = "Com_TxTONotify_ComIPdu_SBTLwiRte_Can_Tx_0"
GW_SRC_ID, GW_DST_ID = 0x463, 0x485          # received signal 0 -> transmitted signal 224 (on change)
GW_PERIOD = 100
# The I-PDU groups of the test I-PDUs above, which the ECU does not start by itself.
TEST_GROUPS = (7, 8, 10, 13)


class ComTxCase(unittest.TestCase):
    """One process for the class; time moves only with the test's ticks."""

    @classmethod
    def setUpClass(cls):
        # Directed from the start: no frame is written before both event
        # subscriptions stand (a write seen without its transmission, or the
        # other way round, would leave the count of unsent frames wrong).
        cls.ecu = start_vecu(cls, directed=True)
        cls.link = cls.ecu.link
        cls.dev = cls.link.device_id(CONTROLLER)
        cls.clock = DirectedClock(cls.link)
        cls.events = EventReceiver()
        cls.addClassCleanup(cls.events.close)
        assert cls.link.subscribe(cls.events.port, cls.dev, EV_TX) == 0
        assert cls.link.subscribe(cls.events.port, cls.dev, EV_WRITE) == 0
        cls.clock.set_yield(False)
        cls.now = 0
        cls.clock.ticks(1)
        cls.clock.ticks(200)  # start-up: the state manager starts the controller, the groups run
        cls.memory = ProcessMemory(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.memory.close)
        cls.gdb = Gdb(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.gdb.close)
        cls.gdb.dprintf(f"*{DEADLINE_NOTE}", "TONOTE %u\n", MS_COUNTER)
        start_ipdu_groups(cls.gdb, cls.memory, TEST_GROUPS, initialize=False)
        cls.completed = []
        cls.unsent = 0  # frames the driver took that the controller's worker has not yet sent

    def collect(self):
        """The events pushed up to now: write events as (time, id, result,
        data); completed transmissions are kept apart."""
        self.link.echo()
        out = []
        while True:
            try:
                m = self.events.read(timeout=0.002 if self.events.stream else 2.0)
            except LinkError:
                return out
            if m.type != RTVECU_EVENT or m.dev != self.dev:
                continue
            if m.id == EV_WRITE:
                _src, result, _hth, _pdu, ident, length = struct.unpack_from("<6I", m.data)
                out.append((self.now, ident, result, m.data[24:24 + length]))
                if result == WRITE_OK:
                    type(self).unsent += 1
            elif m.id == EV_TX:
                _src, _hth, _pdu, ident, length = struct.unpack_from("<5I", m.data)
                type(self).completed.append((ident, m.data[20:20 + length]))
                type(self).unsent -= 1

    def run_for(self, ms, ident):
        """Ticks ms times, 1 ms each; the writes of identifier ident as (time, result, data)."""
        frames = []
        for _ in range(ms):
            self.clock.ticks(1)
            type(self).now += 1
            frames += [(t, r, d) for t, i, r, d in self.collect() if i == ident]
            frames += [(t, r, d) for t, i, r, d in self.worker_done() if i == ident]
        return frames

    def worker_done(self):
        """The controller's worker sends on its own thread, in wall time: waits
        until it has sent every frame the driver took, so that the ECU's next
        tick finds them sent as a bus would have, however busy the host. The
        write events collected meanwhile."""
        out = []
        deadline = time.monotonic() + HANG_GUARD_S  # only stops a test whose worker hangs
        while self.unsent > 0 and time.monotonic() < deadline:
            time.sleep(0.0005)
            out += self.collect()
        return out

    def send(self, signal, data):
        """Com_SendSignal(signal, &data) on the application thread; the
        simulated time it ran at."""
        self.collect()
        ret = self.gdb.call("Com_SendSignal", signal, None, data=data) & 0xFF
        self.assertEqual(ret, E_OK, f"Com_SendSignal({signal})")
        return self.now

    # A frame whose transmit object still holds the previous frame waits in
    # the CAN interface until that one is confirmed: the controller's worker
    # thread completes it in wall time and the next 10 ms write main function
    # confirms it. On the controller, a transmission therefore shows up at
    # Com's time or up to one write period later.
    WRITE_PERIOD_MS = 10

    def assertNear(self, got, want, what):
        self.assertTrue(abs(got - want) <= self.WRITE_PERIOD_MS, f"{what}: {got} ms, expected {want} ms")

    def intervals(self, frames):
        return [b[0] - a[0] for a, b in zip(frames, frames[1:])]

    def completed_with(self, ident, data, timeout=60.0):
        """Whether a completed transmission of ident with data was reported
        (the CAN worker raises them on its own thread)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if (ident, bytes(data)) in self.completed:
                return True
            self.collect()
            time.sleep(0.02)
        return False


class TransmissionModeTest(ComTxCase):

    def test_direct_with_repetitions(self):
        self.run_for(100, DIRECT_REP_ID)
        t0 = self.send(DIRECT_REP_SIG, b"\x5c")
        frames = self.run_for(150, DIRECT_REP_ID)
        # The repetition count is the number of transmissions an event makes.
        self.assertEqual([d[0] for _, _, d in frames], [0x5C] * 2, "the transmission and its repetition")
        self.assertLessEqual(frames[0][0] - t0, 6, "sent by the next main function")
        for got in self.intervals(frames):
            self.assertNear(got, 20, "repetition period")
        self.assertTrue(self.completed_with(DIRECT_REP_ID, frames[0][2]))

    def test_periodic_sends_the_pending_signal_with_its_next_cycle(self):
        frames = self.run_for(200, PERIODIC_ID)
        self.assertGreaterEqual(len(frames), 3)
        for got in self.intervals(frames):
            self.assertNear(got, 50, "cycle")
        last = frames[-1][0]
        # A pending signal triggers nothing: its value rides on the next cycle.
        t0 = self.send(PERIODIC_SIG, struct.pack("<b", 0x5A))
        frames = self.run_for(120, PERIODIC_ID)
        self.assertGreaterEqual(len(frames), 2)
        self.assertNear(frames[0][0] - last, 50 * ((frames[0][0] - last + 25) // 50), "cycle kept")
        self.assertGreater(frames[0][0], t0)
        value = lambda d: d[0]  # noqa: E731
        self.assertEqual([value(d) for _, _, d in frames], [0x5A] * len(frames))
        for got in self.intervals(frames):
            self.assertNear(got, 50, "cycle")

    def test_mixed_adds_a_direct_transmission_and_keeps_the_cycle(self):
        frames = self.run_for(300, MIXED_ID)
        self.assertGreaterEqual(len(frames), 2)
        for got in self.intervals(frames):
            self.assertNear(got, 100, "cycle")
        # Trigger 30 ms after a cyclic transmission, well away from the next.
        cycle = frames[-1][0]
        self.run_for((cycle + 30 - self.now) % 100, MIXED_ID)
        t0 = self.send(MIXED_SIG, b"\x01")
        frames = self.run_for(260, MIXED_ID)
        self.assertTrue(all(d[0] & 0x02 for _, _, d in frames), frames)
        self.assertEqual(len(frames), 3, frames)
        self.assertLessEqual(frames[0][0] - t0, 6, "the triggered transmission comes from the next main function")
        # Without phase shift the cycle goes on in its own phase.
        for (t, _, _), k in zip(frames[1:], (1, 2)):
            self.assertNear(t - cycle, 100 * ((t0 - cycle) // 100 + k), "cycle phase kept")

    def test_filter_switches_between_the_slow_and_fast_cycle(self):
        frames = self.run_for(1100, FILTERED_ID)
        self.assertGreaterEqual(len(frames), 2)
        for got in self.intervals(frames):
            self.assertNear(got, 500, "cycle while the filter does not pass")
        # One every 10 with offset 6: the seventh send passes, the eighth does not.
        for n in range(6):
            self.send(FILTERED_SIG, struct.pack("<H", 0x100 + n))
        slow = self.run_for(600, FILTERED_ID)
        self.assertLessEqual(len(slow), 2, "still the slow cycle")
        self.send(FILTERED_SIG, struct.pack("<H", 0xBEEF))
        fast = self.run_for(300, FILTERED_ID)
        self.assertGreaterEqual(len(fast), 5, "switched to the fast cycle")
        for got in self.intervals(fast):
            self.assertNear(got, 50, "fast cycle")
        self.assertEqual(fast[0][2][:2], struct.pack("<H", 0xBEEF))
        self.send(FILTERED_SIG, struct.pack("<H", 0x1234))
        back = self.run_for(1100, FILTERED_ID)
        self.assertTrue(all(d[:2] == struct.pack("<H", 0x1234) for _, _, d in back))
        self.assertIn(len(back), (2, 3), "back to the slow cycle")
        for got in self.intervals(back):
            self.assertNear(got, 500, "slow cycle")


class DeadlineTest(ComTxCase):

    def notes(self):
        """The deadline notifications printed so far: gdb prints them while
        the process waits on it, so they are out before the tick answers."""
        self.gdb.sync()
        return len(self.gdb.lines("TONOTE "))

    def test_1_confirmed_in_time_no_notification(self):
        before = self.notes()
        t0 = self.send(DEADLINE_SIG, b"\x11")
        frames = self.run_for(150, DEADLINE_ID)
        self.assertEqual([(r, d[0]) for _, r, d in frames], [(WRITE_OK, 0x11)])
        self.assertLessEqual(frames[0][0] - t0, 1, "direct: sent inside the call")
        self.assertEqual(self.notes(), before)

    def test_2_unconfirmed_transmission_notifies_at_the_deadline(self):
        self.assertEqual(self.link.send_action(self.dev, A_DROP_WRITES, struct.pack("<I", 1)), 0)
        try:
            before = self.notes()
            t0 = self.send(DEADLINE_SIG, b"\x22")
            when = None
            for _ in range(40):
                frames = self.run_for(5, DEADLINE_ID)
                if frames:
                    self.assertEqual([(r, d[0]) for _, r, d in frames], [(WRITE_DROPPED, 0x22)])
                if self.notes() > before:
                    when = self.now
                    break
        finally:
            self.assertEqual(self.link.send_action(self.dev, A_DROP_WRITES, struct.pack("<I", 0)), 0)
        self.assertIsNotNone(when, "no deadline notification")
        self.assertEqual(self.notes(), before + 1)
        self.assertTrue(95 <= when - t0 <= 110, f"notified after {when - t0} ms, deadline 100 ms")


class GatewayTest(ComTxCase):

    def receive(self, value):
        self.assertEqual(self.link.send_action(self.dev, A_RECEIVE, can_receive_frame(GW_SRC_ID, 8, bytes([value]) + bytes(7))), 0)

    def test_received_signal_is_sent_on_change_within_the_route_period(self):
        self.run_for(20, GW_DST_ID)
        for value in (0xA7, 0x3C):
            with self.subTest(value=hex(value)):
                t0 = self.now
                self.receive(value)
                frames = self.run_for(GW_PERIOD + 20, GW_DST_ID)
                self.assertEqual([d[0] for _, _, d in frames], [value])
                self.assertLessEqual(frames[0][0] - t0, GW_PERIOD + 10)
                self.assertTrue(self.completed_with(GW_DST_ID, frames[0][2]))
        # The same value again: nothing changed, nothing is sent.
        self.receive(0x3C)
        self.assertEqual(self.run_for(2 * GW_PERIOD, GW_DST_ID), [])


if __name__ == "__main__":
    unittest.main()
