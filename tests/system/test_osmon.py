"""The OS monitor devices over the tool server.

A task is made to run for as long as the test wants by writing a jump to
itself over the first instruction of its body through /proc/<pid>/mem (the
executable is position dependent: its symbol table gives the addresses); the
original bytes written back let it finish. The clock runs automatically, so
OS ticks keep preempting the spinning task.
"""

import struct
import time
import unittest

from vecu import DirectedClock, ProcessMemory, start_vecu

APP_MODE = 1
TASK_FIRST = 10          # events 10 to 21, one per task in priority order
TASK_10MS, TASK_INIT = 6, 11
TABLE = 24
IDLE_COUNT_ACTION = 1
PARENT, IDLE_COUNT, CURRENT_APPLICATION, LAST_ERROR, RUNNING_TASK, RUNNING_ISR = 1, 2, 3, 4, 5, 6
E_OS_LIMIT = 4
SPIN = b"\xeb\xfe"       # jmp to itself


class OsMonitorTest(unittest.TestCase):

    def setUp(self):
        self.ecu = start_vecu(self)
        self.link = self.ecu.link
        self.monitor = self.link.device_id("OsMonitor")
        self.core = self.link.device_id("OsCore0")

    def poll(self, dev, event, fmt):
        err, data = self.link.read_state(dev, event)
        self.assertEqual(0, err)
        self.assertEqual(struct.calcsize(fmt), len(data))
        return struct.unpack(fmt, data)

    def task(self, index):
        return self.poll(self.monitor, TASK_FIRST + index, "<II")

    def wait_for(self, condition, timeout=120.0):
        # The time-out only stops a test whose ECU hangs.
        deadline = time.monotonic() + timeout
        while not condition():
            if time.monotonic() > deadline:
                self.fail("the condition did not come true in time")
            time.sleep(0.01)

    def test_start_up_state(self):
        # A process whose clock starts directed: in automatic mode a loaded
        # host can make a task overrun its period and leave the limit error.
        ecu = start_vecu(self, directed=True)
        self.link = ecu.link
        # The harness waited for the schedule table, which the initialisation
        # task starts, to run; the first ticks run the periodic tasks.
        self.assertEqual(3, self.poll(self.monitor, TABLE, "<III")[0])
        DirectedClock(self.link).ticks(100)
        self.assertEqual((1,), self.poll(self.monitor, APP_MODE, "<B"))
        self.assertEqual((0, 1), self.task(TASK_INIT))
        state, next_expiry, counter = self.poll(self.monitor, TABLE, "<III")
        self.assertEqual(1, counter)
        self.assertIn(next_expiry, (1, 2))
        self.assertEqual((self.monitor,), self.poll(self.core, PARENT, "<H"))
        self.assertEqual((0,), self.poll(self.core, CURRENT_APPLICATION, "<B"))
        self.assertEqual((0,), self.poll(self.core, LAST_ERROR, "<B"))
        self.assertEqual((0,), self.poll(self.core, RUNNING_ISR, "<I"))

    def test_a_task_that_overruns_shows_running_and_leaves_the_limit_error(self):
        mem = ProcessMemory(self.ecu.proc.pid, writable=True)
        self.addCleanup(mem.close)
        with mem.patched("Os_Entry_Os_Task_10ms", SPIN):
            # Higher-priority tasks still preempt it (it reads ready then):
            # wait until one look finds it running in both views.
            self.wait_for(lambda: self.poll(self.core, RUNNING_TASK, "<I") == (TASK_10MS + 1,)
                          and self.task(TASK_10MS)[0] == 2)
            # Its next activation comes while it still runs: over the limit.
            self.wait_for(lambda: self.poll(self.core, LAST_ERROR, "<B") == (E_OS_LIMIT,))
        self.wait_for(lambda: self.task(TASK_10MS)[0] != 2)
        self.assertEqual((E_OS_LIMIT,), self.poll(self.core, LAST_ERROR, "<B"))
        self.assertTrue(self.ecu.running())

    def test_idle_count_grows_and_the_action_sets_it(self):
        first = self.poll(self.core, IDLE_COUNT, "<I")[0]
        self.wait_for(lambda: self.poll(self.core, IDLE_COUNT, "<I")[0] > first)
        for value in (1000000, 0):
            self.assertEqual(0, self.link.send_action(self.core, IDLE_COUNT_ACTION, struct.pack("<I", value)))
            count = self.poll(self.core, IDLE_COUNT, "<I")[0]
            self.assertGreaterEqual(count, value)
            self.assertLess(count, value + 1000)
        self.wait_for(lambda: self.poll(self.core, IDLE_COUNT, "<I")[0] > 0)


if __name__ == "__main__":
    unittest.main()
