"""The test harness's printf points against a process in automatic mode,
where the 1 ms tick signals the application thread at any moment: a point
prints each call exactly once although gdb reports a point again when the
signal meets its step over the point.

Two points: the timer stimulation, called once from every 1 ms tick right
after the counter moved (so its lines must carry consecutive counts), and
the 5 ms task's entry, which the tick interrupts while gdb steps over it far
more often than not (so gdb's repeated reports are certain to occur).
"""

import time
import unittest

from gdbcall import MS_COUNTER, Gdb
from vecu import start_vecu

TICK_POINT = "TICK "
TASK_POINT = "TASK5 "
LINES = 1500


class PrintfPointTest(unittest.TestCase):

    def test_each_call_prints_once(self):
        ecu = start_vecu(self)
        gdb = Gdb(ecu.proc.pid)
        self.addCleanup(gdb.close)
        gdb.dprintf("*Rte_TimerStimulation", TICK_POINT + "%u\n", MS_COUNTER)
        gdb.dprintf("*Os_Entry_Os_Task_5ms", TASK_POINT + "%u\n", MS_COUNTER)
        # A guard only: the process runs its own ticks.
        deadline = time.monotonic() + 300
        while len(gdb.lines(TICK_POINT)) < LINES and time.monotonic() < deadline:
            time.sleep(0.1)
        gdb.stop()

        ticks = [int(line.split()[1]) for line in gdb.lines(TICK_POINT)]
        self.assertGreaterEqual(len(ticks), LINES)
        self.assertEqual([(a, b) for a, b in zip(ticks, ticks[1:]) if b != a + 1], [],
                         "a tick's call missing or printed twice")

        tasks = [int(line.split()[1]) for line in gdb.lines(TASK_POINT)]
        reports = [line for line in gdb.transcript if line.startswith(f'~"{TASK_POINT}')]
        self.assertTrue(tasks)
        self.assertGreater(len(reports), len(tasks), "no repeated report of the task's entry was left out")
        self.assertEqual([t for t in tasks if t % 5 != tasks[0] % 5], [], "a task entry between its activations")


if __name__ == "__main__":
    unittest.main()
