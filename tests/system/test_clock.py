"""The master clock driven over the tool server: automatic, paused and directed
time, scale, batches, monitored events and the shared-memory channel."""

import struct
import time
import unittest

import cslif_peer
from vecu import HANG_GUARD_S, EventReceiver, LinkError, Vecu, process_cpu_s

# "SystemClock" actions and events.
A_SCALE, A_PAUSE, A_RESUME, A_STRATEGY, A_AUTO, A_DIRECT = 1, 2, 3, 4, 5, 6
A_YIELD, A_UPDATE_AND_TICK, A_MONITOR, A_CSLIF = 8, 10, 11, 12
E_MODE, E_TICKS, E_MS, E_REMAINING, E_POST, E_EVENTED, E_CSLIF = 2, 3, 4, 5, 6, 7, 10
# "COUNTER_0" and "COMPARE_COUNTER_0".
C_MAXIMUM, C_SET = 2, 3
C_EVENT_SET = 1
CMP_EVENT_COUNT = 2


def u32(n):
    return struct.pack("<I", n)


class _ClockProcess:
    """One process per test class, its clock devices and the clock's helpers."""

    @classmethod
    def setUpClass(cls):
        cls.ecu = Vecu()
        cls.ecu.start()
        try:
            names = cls.ecu.link.devices()
            cls.clock = names.index("SystemClock")
            cls.counter = names.index("COUNTER_0")
            cls.compare = names.index("COMPARE_COUNTER_0")
            # The OS start-up starts the tick counter; from then on every tick
            # raises the OS tick interrupt.
            deadline = time.monotonic() + 60
            while cls.u32_of(cls.ecu.link.read_state(cls.compare, CMP_EVENT_COUNT)) == 0:
                if time.monotonic() > deadline:
                    raise AssertionError("the OS start-up did not start COUNTER_0")
                time.sleep(0.01)
        except BaseException:
            cls.ecu.stop()
            cls.ecu.cleanup()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.ecu.stop()
        cls.ecu.cleanup()

    @staticmethod
    def u32_of(reply):
        err, data = reply
        assert err == 0, f"poll answered {err}"
        return struct.unpack_from("<I", data)[0]

    def setUp(self):
        self.link = self.ecu.link
        self.act(A_YIELD, u32(0))  # directed mode never hands long idle times to the library
        self.act(A_RESUME)
        self.act(A_SCALE, u32(1))
        self.act(A_AUTO)

    def act(self, action, data=b"", dev=None):
        err = self.link.send_action(self.clock if dev is None else dev, action, data)
        self.assertEqual(err, 0, f"action {action}")

    def poll(self, event, data=b"", dev=None):
        err, value = self.link.read_state(self.clock if dev is None else dev, event, data)
        self.assertEqual(err, 0, f"event {event}")
        return value

    def poll_u32(self, event, dev=None):
        return struct.unpack_from("<I", self.poll(event, dev=dev))[0]

    def wait_for(self, condition, timeout=60.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if condition():
                return True
            time.sleep(0.005)
        return False

    def counted_calls(self, n):
        """Waits until the clock has counted n more timer calls ("Milliseconds"),
        however long a loaded host takes for them."""
        ms0 = self.poll_u32(E_MS)
        self.assertTrue(self.wait_for(lambda: self.poll_u32(E_MS) - ms0 >= n), f"{n} timer calls")

    def directed(self, n):
        """n directed ticks; returns once they are delivered."""
        self.act(A_DIRECT, u32(n))
        self.assertTrue(self.wait_for(lambda: self.poll_u32(E_REMAINING) == 0))

    def settle(self, rx):
        """In directed mode, with the tick count first in the monitored list:
        one more directed tick, and the PostTickData reports up to its own are
        read, so that no earlier request is still to be reported."""
        t = self.poll_u32(E_TICKS)
        self.act(A_DIRECT, u32(1))
        while struct.unpack_from("<Q", rx.read(timeout=HANG_GUARD_S).data)[0] != t + 1:
            pass


class ClockTest(_ClockProcess, unittest.TestCase):
    """Automatic time is checked against the clock's own count of timer calls
    ("Milliseconds"), never against the host's clock: a loaded host delays
    and drops timer calls, but every counted call is a tick (at scale 1)."""

    def bracket(self):
        """(milliseconds, ticks, compare interrupts, ticks, milliseconds), read in
        that order, so that each value is bracketed by the reads around it."""
        return (self.poll_u32(E_MS), self.poll_u32(E_TICKS), self.poll_u32(CMP_EVENT_COUNT, dev=self.compare),
                self.poll_u32(E_TICKS), self.poll_u32(E_MS))

    def assert_ticks_follow_counted_calls(self, b0, b1, scale):
        """Ticks between two brackets: one per `scale` timer calls counted in
        the same span (within one for a call or tick under way at a read)."""
        ms0_a, t0_a, _, t0_b, ms0_b = b0
        ms1_a, t1_a, _, t1_b, ms1_b = b1
        self.assertGreater(t1_a - t0_b, 0, "time moves on")
        self.assertLessEqual(t1_a - t0_b, (ms1_b - ms0_a) // scale + 1)
        self.assertGreaterEqual(t1_b - t0_a, (ms1_a - ms0_b) // scale - 1)

    def test_automatic_ticks_follow_the_timer(self):
        b0 = self.bracket()
        self.counted_calls(1000)
        b1 = self.bracket()
        self.assert_ticks_follow_counted_calls(b0, b1, 1)
        _, t0_a, c0, t0_b, _ = b0
        _, t1_a, c1, t1_b, _ = b1
        # One OS tick interrupt per tick.
        self.assertGreaterEqual(c1 - c0, t1_a - t0_b - 1)
        self.assertLessEqual(c1 - c0, t1_b - t0_a + 1)
        self.assertEqual(self.poll_u32(E_MODE), 1)
        # COUNTER_0 counts every tick: with its range opened its value shows it.
        self.act(C_MAXIMUM, u32(0xFFFFFFFF), dev=self.counter)
        try:
            def read():
                return (self.poll_u32(E_TICKS), self.poll_u32(C_EVENT_SET, dev=self.counter),
                        self.poll_u32(E_TICKS))
            ta0, v0, tb0 = read()
            self.counted_calls(500)
            ta1, v1, tb1 = read()
            self.assertGreater(ta1 - tb0, 0)
            self.assertGreaterEqual(v1 - v0, ta1 - tb0 - 1)
            self.assertLessEqual(v1 - v0, tb1 - ta0 + 1)
        finally:
            self.act(C_MAXIMUM, u32(0), dev=self.counter)

    def test_paused_time_stands_still(self):
        self.act(A_PAUSE)
        self.assertEqual(self.poll_u32(E_MODE), 0)
        t0, ms0 = self.poll_u32(E_TICKS), self.poll_u32(E_MS)
        c0 = self.poll_u32(CMP_EVENT_COUNT, dev=self.compare)
        # Milliseconds go on (a loaded host may delay the timer's calls), ticks do not.
        self.counted_calls(300)
        self.assertGreater(self.poll_u32(E_MS), ms0)
        self.assertEqual(self.poll_u32(E_TICKS), t0)
        self.assertEqual(self.poll_u32(CMP_EVENT_COUNT, dev=self.compare), c0, "no OS tick interrupt")
        self.act(A_RESUME)

    def test_scale_three(self):
        self.act(A_SCALE, u32(3))
        b0 = self.bracket()
        self.counted_calls(900)
        b1 = self.bracket()
        self.assert_ticks_follow_counted_calls(b0, b1, 3)

    def test_direct_tick_exact(self):
        self.directed(0)
        t0 = self.poll_u32(E_TICKS)
        self.directed(5)
        self.assertEqual(self.poll_u32(E_TICKS), t0 + 5)
        self.assertEqual(self.poll_u32(E_MODE), 2)
        self.counted_calls(100)
        self.assertEqual(self.poll_u32(E_TICKS), t0 + 5, "directed: no ticks of its own")
        self.assertEqual(struct.unpack("<I", self.poll(E_EVENTED, u32(0)))[0], 0)
        self.assertEqual(struct.unpack("<I", self.poll(E_EVENTED, u32(7)))[0], 7)
        self.assertEqual(self.poll_u32(E_TICKS), t0 + 12, "the evented form answers when done")
        self.assertEqual(self.link.send_action(self.clock, A_DIRECT, b"\x01"), 3, "short payload")

    def test_update_and_tick_in_order_and_post_tick_data(self):
        self.directed(0)
        monitored = struct.pack("<HHHH", self.clock, E_TICKS, self.counter, C_EVENT_SET)
        self.act(A_MONITOR, monitored)
        try:
            with EventReceiver() as rx:
                self.assertEqual(self.link.subscribe(rx.port, self.clock, E_POST), 0)
                rx.accept()
                self.settle(rx)
                t0 = self.poll_u32(E_TICKS)
                # Maximum before Set: in the other order the value would be corrected to 0.
                batches = [
                    ([cslif_peer.record(self.counter, C_MAXIMUM, 100), cslif_peer.record(self.counter, C_SET, 7),
                      cslif_peer.directed_tick(2)], t0 + 2, 9),
                    ([cslif_peer.record(self.counter, C_SET, 20), cslif_peer.directed_tick(3)], t0 + 5, 23),
                ]
                for records, ticks, count in batches:
                    self.act(A_UPDATE_AND_TICK, b"".join(records))
                    event = rx.read(timeout=HANG_GUARD_S)
                    self.assertEqual(len(event.data), 16)
                    self.assertEqual(struct.unpack("<QQ", event.data), (ticks, count), "values after the ticks")
                self.assertEqual(self.link.unsubscribe(rx.port, self.clock, E_POST), 0)
        finally:
            batch = cslif_peer.record(self.counter, C_SET, 0) + cslif_peer.record(self.counter, C_MAXIMUM, 0)
            self.act(A_UPDATE_AND_TICK, batch + cslif_peer.directed_tick(0))

    def test_evented_direct_ticks_with_monitored_events(self):
        # The evented form holds the tool server while it waits for the idle
        # loop, which meanwhile collects the monitored values of the previous
        # request (a long list keeps it at that for a while): back to back,
        # every request still comes back.
        entries = 64
        self.directed(0)
        self.act(A_MONITOR, struct.pack("<HH", self.clock, E_TICKS) * entries)
        self.link.timeout = HANG_GUARD_S
        try:
            t0 = self.poll_u32(E_TICKS)
            rounds = 3000
            for _ in range(rounds):
                self.assertEqual(struct.unpack("<I", self.poll(E_EVENTED, u32(2)))[0], 2)
            self.assertEqual(self.poll_u32(E_TICKS), t0 + 2 * rounds)
        finally:
            self.link.timeout = 20.0
        # Each report carries the values after its request's ticks; a request
        # that starts before the previous one was reported shares its report.
        with EventReceiver() as rx:
            self.assertEqual(self.link.subscribe(rx.port, self.clock, E_POST), 0)
            rx.accept()
            t0 = self.poll_u32(E_TICKS)
            for _ in range(20):
                self.assertEqual(struct.unpack("<I", self.poll(E_EVENTED, u32(2)))[0], 2)
            values = []
            while not values or values[-1] < t0 + 40:
                data = rx.read(timeout=60).data
                self.assertEqual(len(data), 8 * entries)
                self.assertEqual(len(set(struct.unpack(f"<{entries}Q", data))), 1)
                values.append(struct.unpack_from("<Q", data)[0])
            self.assertEqual(self.link.unsubscribe(rx.port, self.clock, E_POST), 0)
        # (The first report may still be that of the last request before.)
        self.assertEqual(values, sorted(values))
        self.assertTrue(all(v >= t0 and (v - t0) % 2 == 0 for v in values), values)


    def test_a_directed_ecu_waits_for_the_next_request_without_a_processor(self):
        # "DirectTickYield" is off (setUp): the ECU answers each request at
        # once, and between requests it waits in the host. Its threads
        # together take a few per cent of a processor then; an idle loop that
        # spun would take a whole one (or, on a loaded host, whatever share
        # it gets, still far above the bound).
        self.directed(1)
        pid = self.ecu.proc.pid
        used0, wall0 = process_cpu_s(pid), time.monotonic()
        time.sleep(3.0)
        share = (process_cpu_s(pid) - used0) / (time.monotonic() - wall0)
        self.assertLess(share, 0.25, f"the waiting ECU took {share:.0%} of a processor")
        t = self.poll_u32(E_TICKS)
        self.directed(2)
        self.assertEqual(self.poll_u32(E_TICKS), t + 2, "the next request is taken")


class SharedMemoryChannelTest(_ClockProcess, unittest.TestCase):
    # An attached channel stays for the rest of the run and takes every
    # completion from then on (PostTickData is no longer raised): it gets a
    # process of its own.
    def test_shared_memory_channel(self):
        self.directed(0)
        self.act(A_MONITOR, struct.pack("<HH", self.clock, E_TICKS))
        peer = cslif_peer.Peer()
        try:
            with EventReceiver() as rx:
                self.assertEqual(self.link.subscribe(rx.port, self.clock, E_POST), 0)
                rx.accept()
                self.settle(rx)
                self.act(A_CSLIF, peer.attach_text())
                self.assertEqual(self.poll(E_CSLIF).rstrip(b"\0").decode(), peer.name)
                self.assertEqual(peer.get(cslif_peer.HANDSHAKE), 0x12345678 ^ 0xFFFFFFFF)
                self.assertEqual(self.link.send_action(self.clock, A_CSLIF, peer.attach_text()), 3,
                                 "a second attach is refused")
                t0 = self.poll_u32(E_TICKS)
                for n in range(1, 4):
                    peer.run_batch([cslif_peer.record(self.counter, C_MAXIMUM, 0), cslif_peer.directed_tick(3)])
                    results = peer.wait_results()
                    self.assertIsNotNone(results, f"batch {n} completed")
                    self.assertEqual(results, [t0 + 3 * n])
                    self.assertEqual(peer.get(cslif_peer.ROUNDS), n)
                    self.assertFalse(peer.completion_pending(), "one completion per batch")
                peer.run_batch([cslif_peer.record(self.counter, C_MAXIMUM, 0)])
                # The channel thread counts the batch once it has run it.
                self.assertTrue(self.wait_for(lambda: peer.get(cslif_peer.ROUNDS) == 4), "the batch ran")
                self.assertFalse(peer.completion_pending(), "no directed tick: no completion")
                with self.assertRaises(LinkError, msg="the channel, not PostTickData, reports"):
                    rx.read(timeout=0.2)
        finally:
            peer.close()


if __name__ == "__main__":
    unittest.main()
