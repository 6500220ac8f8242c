"""The test harness's printf points against a process in automatic mode,
where the 1 ms tick signals the application thread at any moment: a point
prints each call exactly once although gdb reports a point again when the
signal meets its step over the point.

Two points, each printing a count that moves once between two calls, so
that their lines must carry consecutive counts: the timer stimulation,
called from every 1 ms tick right after the counter moved, and the 5 ms
task's entry (the task's first call counts its runs), which the tick
interrupts while gdb steps over it far more often than not (so gdb's
repeated reports nearly always occur). gdb steps over the first
instruction out of line, through a scratch register when the instruction
addresses relative to itself; an interrupted step must leave the thread's
registers as they were.
"""

import re
import time
import unittest

from gdbcall import MS_COUNTER, Gdb
from vecu import start_vecu

TICK_POINT = "TICK "
TASK_POINT = "TASK5 "
SECOND_POINT = "SECOND "
LINES = 1000
MAX_LINES = 3000


class PrintfPointTest(unittest.TestCase):

    def test_each_call_prints_once(self):
        ecu = start_vecu(self)
        gdb = Gdb(ecu.proc.pid)
        self.addCleanup(gdb.close)
        gdb.dprintf("*Rte_TimerStimulation", TICK_POINT + "%u %lx\n", MS_COUNTER, "(unsigned long)$rcx")
        # The function's second instruction (nothing is on its stack yet): a
        # register that gdb changed stepping over the first would show here.
        second = re.findall(r"^\s*(?:=> )?(0x[0-9a-f]+)", gdb.console_command("x/2i Rte_TimerStimulation"), re.M)[1]
        gdb.dprintf(f"*{second}", SECOND_POINT + "%u %lx\n", MS_COUNTER, "(unsigned long)$rcx")
        gdb.dprintf("*Os_Entry_Os_Task_5ms", TASK_POINT + "%u\n", "kvo_OsCounters_Cnt_5ms_u32")
        # Until LINES ticks and a report that gdb repeated, or MAX_LINES
        # ticks; the time is a guard only.
        deadline = time.monotonic() + 600
        while time.monotonic() < deadline:
            ticks = len(gdb.lines(TICK_POINT))
            if ticks >= MAX_LINES or (ticks >= LINES and self.repeated(gdb)):
                break
            time.sleep(0.1)
        gdb.stop()

        ticks = self.counts(gdb, TICK_POINT)
        self.assertGreaterEqual(len(ticks), LINES)
        self.assertConsecutive(ticks)
        lines = gdb.lines("")
        pairs = [(a.split(), b.split()) for a, b in zip(lines, lines[1:])
                 if a.startswith(TICK_POINT) and b.startswith(SECOND_POINT)]
        self.assertEqual([(a, b) for a, b in pairs if a[1] == b[1] and a[2] != b[2]], [], "rcx changed")
        self.assertGreater(len(pairs), LINES // 2)
        # A host slower than the tick may hold the task at its entry for
        # good (each step over it meets the next tick): as many runs as came.
        self.assertConsecutive(self.counts(gdb, TASK_POINT))

    @staticmethod
    def repeated(gdb):
        """Whether gdb has reported a point more often than it was called."""
        printed = sum(1 for line in gdb.transcript if line.startswith('~"') and " @@" in line)
        return printed > sum(len(gdb.lines(p)) for p in (TICK_POINT, SECOND_POINT, TASK_POINT))

    @staticmethod
    def counts(gdb, point):
        return [int(line.split()[1]) for line in gdb.lines(point)]

    def assertConsecutive(self, counts):
        self.assertEqual([(a, b) for a, b in zip(counts, counts[1:]) if b != a + 1], [],
                         "a call missing or printed twice")


if __name__ == "__main__":
    unittest.main()
