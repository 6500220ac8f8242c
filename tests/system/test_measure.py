"""Run-time measurement in the running process, driven by directed ticks.

The tool side of the measurement is memory: the test writes the controller's
input structure and reads its output, the monitor's statistics and the system
load through /proc/<pid>/mem at the symbols' addresses (the executable is
position dependent). To make Os_Task_10ms busy for a known time the test
writes a jump to itself over the first instruction of its body, waits until
the task is running, lets it spin for a measured time and writes the original
bytes back.
"""

import struct
import time
import unittest

from vecu import HANG_GUARD_S, DirectedClock, ProcessMemory, ecu_message, start_vecu, RTVECU_READ_STATE

STOPWATCH_HZ = 80000000
SPIN = b"\xeb\xfe"
TASK_10MS = 6              # index in Os_const_tasks
MON_10MS = 4               # index in the monitor's task list
NO_FILTER = 0xFFFF

INPUT_CONFIG = struct.Struct("<IHxx")           # idElement, idTask
RESULT = struct.Struct("<8I")                   # avgRT minRT maxRT avgCD minCD maxCD calls reentries
MON_TASK = struct.Struct("<12IHBx")             # ... up to loadPer64k, ctSampleProcessed
SAMPLE_TIME_OFFSET = 4 * INPUT_CONFIG.size
TRIGGER_OFFSET = SAMPLE_TIME_OFFSET + 1
SAMPLE_COUNT_OFFSET = 4 * RESULT.size + 4


class MeasureTest(unittest.TestCase):

    def setUp(self):
        self.ecu = start_vecu(self)
        self.link = self.ecu.link
        self.clock = DirectedClock(self.link)
        self.mem = ProcessMemory(self.ecu.proc.pid, writable=True)
        self.addCleanup(self.mem.close)
        self.sym = self.mem.addresses
        self.task_10ms = self.read("Os_const_tasks", "<Q", 8 * TASK_10MS)[0]
        self.directed_ticks(1)
        self.clock.set_yield(False)

    def read(self, name, fmt, offset=0):
        return self.mem.unpack(name, fmt, offset)

    def write(self, name, data, offset=0):
        self.mem.write(name, data, offset)

    def directed_ticks(self, n):
        """Ticks n times; returns once the tasks of the ticks have run."""
        self.clock.ticks(n)

    def timed_ticks(self, n):
        """directed_ticks(n) and the monotonic times just before the request
        and just after its answer."""
        before = time.monotonic()
        self.directed_ticks(n)
        return before, time.monotonic()

    def tick_to_the_100ms_task(self):
        """Single directed ticks until Os_Task_100ms has run; the time just
        before the request of the tick that ran it."""
        runs = self.read("kvo_OsCounters_Cnt_100ms_u32", "<I")[0]
        for _ in range(100):
            before, _ = self.timed_ticks(1)
            if self.read("kvo_OsCounters_Cnt_100ms_u32", "<I")[0] != runs:
                return before
        self.fail("Os_Task_100ms did not run in 100 ticks")

    def sample_count(self):
        return self.read("kvo_Runtime_Output_st", "<B", SAMPLE_COUNT_OFFSET)[0]

    def result(self, slot):
        return self.read("kvo_Runtime_Output_st", RESULT, slot * RESULT.size)

    def acknowledge(self, count):
        self.write("kvo_Runtime_Input_st", bytes([count]), TRIGGER_OFFSET)

    def load(self):
        return self.read("kvo_Runtime_MonSystemLoadPer64k_au16", "<H")[0]

    def spin_10ms_task(self, seconds):
        """Makes the next run of Os_Task_10ms last about `seconds`.

        Returns two spans: one the task surely spun through (from seeing it
        run to the start of the restore) and one it cannot have outlasted
        (from placing the spin to its removal), so that a test process held
        up by a loaded machine widens the bounds instead of failing them."""
        placed = time.monotonic()
        with self.mem.patched("Os_Entry_Os_Task_10ms", SPIN):
            # The ticks run from the idle loop: the request is answered once
            # the spinning task lets the loop go on.
            self.link.send_raw(ecu_message(RTVECU_READ_STATE, self.clock.dev, DirectedClock.EVENTED_DIRECT_TICK,
                                           struct.pack("<I", 10)))
            deadline = time.monotonic() + HANG_GUARD_S  # only stops a hung ECU
            while self.read("Os_RunningTask", "<Q")[0] != self.task_10ms:
                self.assertLess(time.monotonic(), deadline, "Os_Task_10ms did not start")
                time.sleep(0.001)
            begin = time.monotonic()
            time.sleep(seconds)
            end = time.monotonic()
        removed = time.monotonic()
        reply = self.link.read_ecu(HANG_GUARD_S)
        self.assertEqual((RTVECU_READ_STATE, 0), (reply.type, reply.err))
        return end - begin, removed - placed

    def test_samples_follow_the_handshake_and_measure_a_busy_task(self):
        idle_element = self.sym["kvo_Runtime_MonSystemLoadPer64k_au16"]
        configs = INPUT_CONFIG.pack(self.task_10ms, NO_FILTER) + INPUT_CONFIG.pack(idle_element, NO_FILTER)
        self.write("kvo_Runtime_Input_st", configs)
        self.write("kvo_Runtime_Input_st", bytes([1, 0]), SAMPLE_TIME_OFFSET)

        # Started by the next main function; no sample until the tool acknowledges.
        self.directed_ticks(100)
        self.assertEqual(1, self.sample_count())
        self.directed_ticks(300)
        self.assertEqual(1, self.sample_count())
        self.assertEqual((0,) * 8, self.result(0))

        self.acknowledge(1)
        self.directed_ticks(100)
        self.assertEqual(2, self.sample_count())
        calls = self.result(0)[6]
        self.assertTrue(30 <= calls <= 50, calls)      # 10 ms runs in about 400 ticks
        self.assertEqual(1, self.result(1)[6])         # the idle-time element
        self.assertGreater(self.result(1)[0], 0)

        # The load is computed by the 100 ms task over the span since its
        # previous run. Single ticks up to its next run open that span; the
        # busy run falls in the next 10 ticks, and the 100 ticks after them
        # hold the run that closes the span.
        span_opened = self.tick_to_the_100ms_task()
        # A run of 0.5 s inside the next sample.
        inner, outer = self.spin_10ms_task(0.5)
        spent = inner * STOPWATCH_HZ       # the task ran at least this long
        window = outer * STOPWATCH_HZ      # and not longer than this
        self.acknowledge(2)
        busy_closed, span_closed = self.timed_ticks(100)
        self.assertEqual(3, self.sample_count())
        busy_load = self.load()
        avg_rt, min_rt, max_rt, avg_cd, min_cd, max_cd, calls, _ = self.result(0)
        slack = 0.1 * STOPWATCH_HZ
        self.assertGreaterEqual(max_rt, 0.99 * spent)
        self.assertLessEqual(max_rt, window + slack)
        self.assertLess(min_rt, 0.01 * STOPWATCH_HZ)
        self.assertGreaterEqual(max_cd, max_rt)        # response: from the activation
        self.assertGreaterEqual(avg_rt * calls, 0.98 * spent)
        self.assertLessEqual(avg_rt * calls, window + slack)
        self.assertGreaterEqual(avg_cd * calls, avg_rt * calls)

        monitored = self.read("kvo_Runtime_MonTask_ast", MON_TASK, MON_10MS * MON_TASK.size)
        self.assertGreaterEqual(monitored[2], 0.99 * spent)   # longest run
        self.assertGreaterEqual(monitored[5], monitored[2])   # longest response

        # The load of the span with the busy run: at least the share of the
        # span that the task surely spun, the span bounded from outside by the
        # test's own clock (a slow host lengthens it and lowers the bound).
        outer_span = span_closed - span_opened
        self.assertGreaterEqual(busy_load, 0.99 * 0x10000 * inner / outer_span,
                                f"busy for {inner:.3f} s of at most {outer_span:.3f} s")
        # A span of about a second of idle time: the ECU works only while it
        # answers directed ticks, so its load is at most the share of those
        # requests' times in the idle gap between them.
        time.sleep(1.0)
        idle_opened, idle_closed = self.timed_ticks(100)
        worked = (span_closed - busy_closed) + (idle_closed - idle_opened)
        gap = idle_opened - span_closed
        self.assertLessEqual(self.load(), 0x10000 * worked / gap + 1,
                             f"worked at most {worked:.3f} s of an idle gap of {gap:.3f} s")
        self.assertTrue(self.ecu.running())


if __name__ == "__main__":
    unittest.main()
