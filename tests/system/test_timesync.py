"""Global time from CAN in the running process: SYNC and FUP frames injected
into the CAN controller devices ("ReceiveCanFrame") reach the CAN time
synchronisation through the CAN interface, and the time-base manager's time
is read with StbM_GetCurrentTime called through gdb on the application
thread. Time is directed: the 10 ms task that reads the frames runs only when
the test ticks, and every expected time is computed here from the frame bytes
and the ticks given (one tick is one millisecond of the OS counter).

Each class has its own process, so that the first update of a time base is
the test's own.
"""

import struct
import unittest

from gdbcall import CanOnlineCase
from vecu import can_receive_frame

A_RECEIVE = 5                 # controller device action "ReceiveCanFrame"
E_OK, E_NOT_OK = 0, 1
NS = 1_000_000_000
TICK_NS = 1_000_000
RUN = 10                      # ticks between runs of the 10 ms task
TASK_10MS = 6                 # index of the 10 ms task among the OS's tasks
STAMP = struct.Struct("<B3xIIH2x")  # StbM_TimeStampType: status, nanoseconds, seconds, high seconds
USER = struct.Struct("<BBBB")       # StbM_UserDataType
STBM_MODULE_ID, SID_GET_CURRENT_TIME, E_PARAM = 160, 0x07, 0x0A

# Time domains: (controller index, CAN identifier, time domain, time base).
DOMAIN_1 = (1, 0x667, 1, 0)
DOMAIN_13 = (0, 0x435, 13, 13)


def sync(domain, counter, seconds, u0=0, u1=0, kind=0x10):
    return bytes([kind, u1, (domain << 4) | counter, u0]) + struct.pack(">I", seconds)


def fup(domain, counter, ns, byte3=0, u2=0, kind=0x18):
    return bytes([kind, u2, (domain << 4) | counter, byte3]) + struct.pack(">I", ns)


def split(total_ns):
    """(seconds, nanoseconds) of a time in nanoseconds."""
    return total_ns // NS, total_ns % NS


class TimeSyncCase(CanOnlineCase):
    """The process with CAN online, the addresses of the 1 ms counter and of
    the 10 ms task's start count, and the counter phase of that task's runs."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.gdb.at_idle()
        try:
            cls.counter_at = cls.gdb._value("(long)&Os_const_counters[1].dynamic->value")
            cls.starts_at = cls.gdb._value(f"(long)&Os_const_tasks0[{TASK_10MS}].dynamic->count")
        finally:
            cls.gdb.resume()
        cls.gdb.settle()
        starts = cls.starts()
        for _ in range(RUN + 1):
            cls.ticks(1)
            cls.gdb.settle()
            if cls.starts() != starts:
                break
        else:
            raise AssertionError("the 10 ms task does not run")
        cls.phase = cls.counter() % RUN
        cls.last_counter = {}  # time domain -> sequence counter of its last SYNC

    @classmethod
    def counter(cls):
        return cls.memory.read(cls.counter_at, "<I")

    @classmethod
    def starts(cls):
        return cls.memory.read(cls.starts_at, "<I")

    def align(self):
        """Ticks on to the next run of the 10 ms task, lets it finish; the counter."""
        self.gdb.settle()
        ahead = (self.phase - self.counter()) % RUN
        if ahead:
            self.ticks(ahead)
            self.gdb.settle()
        counter = self.counter()
        self.assertEqual(counter % RUN, self.phase)
        return counter

    def runs(self, n=1):
        """n runs of the 10 ms task, finished."""
        if n:
            self.ticks(RUN * n)
            self.gdb.settle()

    def inject(self, domain, data):
        """The frame on the domain's controller; a SYNC's counter is noted
        when the domain will read it (any type: the counter is kept for
        every SYNC)."""
        controller, can_id, number, _ = domain
        if data[0] in (0x10, 0x20) and data[2] >> 4 == number:
            self.last_counter[number] = data[2] & 0x0F
        self.assertEqual(self.link.send_action(self.dev[controller], A_RECEIVE,
                                               can_receive_frame(can_id, 8, bytes(data))), 0)

    def next_counter(self, domain):
        last = self.last_counter.get(domain[2])
        return 0 if last is None else (last + 1) % 16

    def pair(self, domain, seconds, ns, byte3=0, user=(0, 0, 0), gap=1, kinds=(0x10, 0x18)):
        """A SYNC, gap runs later its FUP; the counter value at the FUP's run."""
        start = self.align()
        counter = self.next_counter(domain)
        self.inject(domain, sync(domain[2], counter, seconds, user[0], user[1], kinds[0]))
        self.runs(gap)
        self.inject(domain, fup(domain[2], counter, ns, byte3, user[2], kinds[1]))
        self.runs()
        return start + RUN * (gap + 1)

    def pair_at(self, domain, total_ns, gap=1):
        """A pair whose FUP gives the time total_ns at its run; that run's counter."""
        seconds, ns = split(total_ns - gap * RUN * TICK_NS)
        return self.pair(domain, seconds, ns, gap=gap)

    def now(self, base):
        """(status, time in nanoseconds, user data) of the time base."""
        result, out = self.gdb.call_out("StbM_GetCurrentTime", base, None, lambda a: a + STAMP.size,
                                        data=bytes(STAMP.size + USER.size))
        self.assertEqual(result & 0xFF, E_OK)
        status, ns, seconds, high = STAMP.unpack_from(out)
        return status, ((high << 32) + seconds) * NS + ns, USER.unpack_from(out, STAMP.size)

    def update_counter(self, base):
        return self.gdb.call("StbM_GetTimeBaseUpdateCounter", base) & 0xFF

    def expect_time(self, base, fup_run, at_fup_ns, status, msg=""):
        """The time base counts on from at_fup_ns at the FUP's run."""
        got_status, got, _ = self.now(base)
        ticks = self.counter() - fup_run
        self.assertEqual((got_status, got), (status, at_fup_ns + ticks * TICK_NS), msg)


class TimeBase0Test(TimeSyncCase):

    def test_sync_and_fup_give_time_base_0_to_the_nanosecond_until_it_times_out(self):
        before = self.update_counter(0)
        start = self.align()
        counter = self.next_counter(DOMAIN_1)
        seconds, u0, u1, u2 = 0x5A5A1234, 0x21, 0x22, 0x23
        first = sync(1, counter, seconds, u0, u1)
        self.inject(DOMAIN_1, first)
        self.runs()
        self.inject(DOMAIN_1, first)  # the same SYNC again: rejected, the first one's reception time stays
        self.runs(2)
        self.inject(DOMAIN_1, fup(1, counter, 500_000_000, 0, u2))
        self.runs()
        fup_run = start + 4 * RUN
        self.ticks(7)
        self.assertEqual(self.counter(), fup_run + 7)
        status, time_ns, user = self.now(0)
        self.assertEqual(status, 0x08, "global time, no leap on the first update")
        self.assertEqual(time_ns, seconds * NS + 500_000_000 + 30 * TICK_NS + 7 * TICK_NS)
        self.assertEqual(user, (3, u0, u1, u2))
        self.assertEqual(self.update_counter(0), (before + 1) & 0xFF)

        # No update for 1.75 s: the timeout bit, until the next update.
        at_fup = seconds * NS + 530 * TICK_NS
        self.ticks(1750 - 7)
        self.expect_time(0, fup_run, at_fup, 0x08, "exactly at the timeout")
        self.ticks(1)
        self.expect_time(0, fup_run, at_fup, 0x09, "beyond the timeout")
        self.gdb.settle()
        local = at_fup + (self.align() + 2 * RUN - fup_run) * TICK_NS
        second_run = self.pair_at(DOMAIN_1, local)
        self.expect_time(0, second_run, local, 0x08, "an update within the leap threshold clears the timeout")

    def test_local_time_counts_a_millisecond_per_tick_with_or_without_runs_between(self):
        # (ticks after a run, ticks between the queries): no run, one, three between.
        for offset, gap in ((2, 5), (5, 10), (0, 30)):
            with self.subTest(offset=offset, gap=gap):
                self.align()
                if offset:
                    self.ticks(offset)
                first = self.now(0)[1]
                self.ticks(gap)
                self.assertEqual(self.now(0)[1] - first, gap * TICK_NS)

    def test_offset_time_base_17_is_its_offset_plus_time_base_0(self):
        offset = STAMP.pack(0, 900_000_000, 100, 0)
        user = USER.pack(1, 0x55, 0, 0)
        results, out = self.gdb.calls_out([
            ("StbM_SetOffset", 17, None, lambda a: a + 16),
            ("StbM_GetCurrentTime", 17, lambda a: a + 24, lambda a: a + 40),
            ("StbM_GetCurrentTime", 0, lambda a: a + 48, lambda a: a + 64),
        ], data=offset + user + bytes(4) + bytes(48))
        self.assertEqual([r & 0xFF for r in results], [E_OK, E_OK, E_OK])
        _, ns17, s17, hi17 = STAMP.unpack_from(out, 24)
        _, ns0, s0, hi0 = STAMP.unpack_from(out, 48)
        base = ((hi0 << 32) + s0) * NS + ns0
        self.assertEqual(((hi17 << 32) + s17) * NS + ns17, base + 100 * NS + 900_000_000)
        self.assertEqual(USER.unpack_from(out, 40), (1, 0x55, 0, 0))

    def test_setting_the_global_time_is_refused_and_an_unknown_id_reported(self):
        stamp = STAMP.pack(0, 1, 2, 0) + USER.pack(0, 0, 0, 0)
        results, out = self.gdb.calls_out([
            ("Det_Start",),
            ("StbM_GetTimeBaseUpdateCounter", 0),
            ("StbM_GetCurrentTime", 0, lambda a: a + 24, lambda a: a + 40),
            ("StbM_SetGlobalTime", 0, None, lambda a: a + 16),
            ("StbM_GetCurrentTime", 0, lambda a: a + 48, lambda a: a + 64),
            ("StbM_GetTimeBaseUpdateCounter", 0),
            ("StbM_GetCurrentTime", 200, lambda a: a + 72, lambda a: a + 88),
        ], data=stamp + bytes(4) + bytes(72))
        results = [r & 0xFF for r in results[1:]]
        self.assertEqual(results, [results[0], E_OK, E_NOT_OK, E_OK, results[0], E_NOT_OK])
        self.assertEqual(out[24:44], out[48:68], "time base 0 unchanged, within one stop")
        self.assertEqual(out[72:92], bytes(20), "nothing written for an unknown id")
        count = self.memory.read("Det_BufferIndex_u16", "<H")
        self.assertLess(count, 10)
        raw = self.memory.read_bytes("Det_ErrorEntryBuffer", 6 * count)
        reports = [struct.unpack_from("<HBBB", raw, 6 * i) for i in range(count)]
        self.assertEqual([r for r in reports if r[0] == STBM_MODULE_ID],
                         [(STBM_MODULE_ID, 0, SID_GET_CURRENT_TIME, E_PARAM)])


class TimeBase13Test(TimeSyncCase):

    def test_crc_types_gateway_bit_overflow_seconds_and_time_leaps(self):
        # CRC-typed SYNC and FUP: user data length 1; FUP byte 3 carries the
        # gateway bit (0x04) and two overflow seconds (0x02).
        seconds, ns = 4000, 250_000_000
        fup_run = self.pair(DOMAIN_13, seconds, ns, byte3=0x06, user=(0x44, 0xEE, 0xEE), kinds=(0x20, 0x28))
        at_fup = (seconds + 2) * NS + ns + RUN * TICK_NS
        self.ticks(3)
        self.expect_time(13, fup_run, at_fup, 0x0C)
        self.assertEqual(self.now(13)[2], (1, 0x44, 0, 0))

        # Updates measured against the local time at the FUP's run: beyond 2 s
        # a leap bit, the next update within clears it.
        for jump_s, status in ((3, 0x18), (1, 0x08), (-3, 0x28), (0, 0x08), (2, 0x08)):
            with self.subTest(jump_s=jump_s):
                local = at_fup + (self.align() + 2 * RUN - fup_run) * TICK_NS
                at_fup = local + jump_s * NS
                fup_run = self.pair_at(DOMAIN_13, at_fup)
                self.expect_time(13, fup_run, at_fup, status)

        # Half a second without update: the timeout bit.
        self.ticks(500)
        self.expect_time(13, fup_run, at_fup, 0x08, "exactly at the timeout")
        self.ticks(1)
        self.expect_time(13, fup_run, at_fup, 0x09, "beyond the timeout")


class RejectionTest(TimeSyncCase):

    def test_rejected_messages_leave_the_time_base_and_its_update_counter_alone(self):
        for domain in (DOMAIN_1, DOMAIN_13):
            self.pair(domain, 50, 0)

        d1, d13 = DOMAIN_1, DOMAIN_13
        cases = [
            # (what, domain, [(frame maker, runs after)])
            ("another domain", d1, [(lambda n: sync(2, n, 7), 1), (lambda n: fup(2, n, 7), 1)]),
            ("SYNC with CRC on 0x667", d1, [(lambda n: sync(1, n, 7, kind=0x20), 1), (lambda n: fup(1, n, 7), 1)]),
            ("counter jump of two", d1, [(lambda n: sync(1, (n + 1) % 16, 7), 1),
                                         (lambda n: fup(1, (n + 1) % 16, 7), 1)]),
            ("FUP nanoseconds of a second", d1, [(lambda n: sync(1, n, 7), 1), (lambda n: fup(1, n, NS), 1),
                                                 (lambda n: fup(1, n, 7), 1)]),
            ("FUP after the 10th run", d1, [(lambda n: sync(1, n, 7), 10), (lambda n: fup(1, n, 7), 1)]),
            ("FUP after the 50th run", d13, [(lambda n: sync(13, n, 7), 50), (lambda n: fup(13, n, 7), 1)]),
            ("FUP without SYNC", d1, [(lambda n: fup(1, (n - 1) % 16, 7), 1)]),
            ("FUP with another counter", d1, [(lambda n: sync(1, n, 7), 1), (lambda n: fup(1, (n + 1) % 16, 7), 1),
                                              (lambda n: fup(1, n, 7), 1)]),
        ]
        for what, domain, steps in cases:
            with self.subTest(what):
                base = domain[3]
                self.align()
                updates = self.update_counter(base)
                status, before, user = self.now(base)
                counter_before = self.counter()
                n = self.next_counter(domain)
                for make, runs in steps:
                    self.inject(domain, make(n))
                    self.runs(runs)
                after_status, after, after_user = self.now(base)
                self.assertEqual(after - before, (self.counter() - counter_before) * TICK_NS)
                # (the timeout bit may come meanwhile)
                self.assertEqual((after_status & ~0x01, after_user), (status & ~0x01, user))
                self.assertEqual(self.update_counter(base), updates)

        # The sequence goes on from the last counter received, jump included:
        # the next pair is taken (60 s lies ahead of the local time: a leap).
        updates = self.update_counter(0)
        fup_run = self.pair(DOMAIN_1, 60, 0)
        self.expect_time(0, fup_run, 60 * NS + RUN * TICK_NS, 0x18)
        self.assertEqual(self.update_counter(0), (updates + 1) & 0xFF)


if __name__ == "__main__":
    unittest.main()
