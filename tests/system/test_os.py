"""The OS in the running process, driven by directed ticks.

Directed ticks are delivered from the OS idle loop; each raises the OS tick
interrupt through the compare device once the OS start-up hook has started
the tick counter and enabled the vectors; the tick ISR advances the schedule
table, whose tasks run before the idle loop goes on.

The tasks' activity counters are read from the process's memory (the
executable is not position-independent, so its symbol table gives their
addresses), without the ECU's own tool access.
"""

import struct
import unittest

from vecu import ICU_CORE0, ICU_PENDING, DirectedClock, ProcessMemory, start_vecu, symbol_address

TICK_VECTOR = 2
INTERRUPT_COUNT = 2        # event of "COMPARE_COUNTER_0"

# Activity counter of each periodic task, and its runs per 1000 ticks.
ACTIVITY = {
    "kvo_OsCounters_Cnt_2ms_u32": 500,
    "kvo_OsCounters_Cnt_5ms_u32": 200,
    "kvo_OsCounters_Cnt_10ms_u32": 100,
    "kvo_OsCounters_Cnt_20ms_u32": 50,
    "kvo_OsCounters_Cnt_25ms_u32": 40,
    "kvo_OsCounters_Cnt_100ms_u32": 10,
    "kvo_OsCounters_Cnt_1000ms_u32": 1,
}


class OsTest(unittest.TestCase):

    def setUp(self):
        # Started directed: no automatic tick (raised from the timer thread and
        # delivered whenever the host lets the application thread run) comes
        # before the test's own ticks.
        self.ecu = start_vecu(self, directed=True)
        self.link = self.ecu.link
        self.clock = DirectedClock(self.link)
        self.compare = self.link.device_id("COMPARE_COUNTER_0")
        # Directed ticks as fast as the ECU takes them: the idle loop does
        # not hand the library low-power idle time between requests.
        self.clock.set_yield(False)

    def directed_ticks(self, n):
        """Ticks n times from the idle loop; returns once the tasks of the
        ticks have run (see DirectedClock.ticks)."""
        self.clock.ticks(n)

    def os_interrupts(self):
        """How often the compare device has raised the OS tick interrupt."""
        err, data = self.link.read_state(self.compare, INTERRUPT_COUNT)
        self.assertEqual(0, err)
        return struct.unpack_from("<I", data)[0]

    def read_counters(self, addresses):
        """The counters: a directed request answers once the tasks of its
        ticks have run, so they are final when it returns."""
        with ProcessMemory(self.ecu.proc.pid, addresses) as mem:
            return {name: mem.read(name, "<I") for name in addresses}

    def test_every_directed_tick_runs_the_os_tick(self):
        # The OS has started the tick counter, so ticks raise the OS interrupt.
        self.directed_ticks(1)
        before = self.os_interrupts()
        self.assertGreater(before, 0)

        self.directed_ticks(1000)
        self.assertEqual(before + 1000, self.os_interrupts())
        err, data = self.link.read_state(ICU_CORE0, ICU_PENDING, struct.pack("<I", TICK_VECTOR))
        self.assertEqual(0, err)
        self.assertEqual(0, struct.unpack_from("<I", data)[0], "the tick ISR took every raise")
        self.assertTrue(self.ecu.running())

    def test_periodic_tasks_run_their_share_of_every_thousand_ticks(self):
        addresses = {name: symbol_address(name) for name in ACTIVITY}
        self.directed_ticks(1)
        start = self.read_counters(addresses)
        raised = self.os_interrupts()
        # Any 1000 consecutive ticks of the running table, whatever its phase.
        for batch in range(2):
            self.directed_ticks(1000)
            end = self.read_counters(addresses)
            runs = {name: end[name] - start[name] for name in ACTIVITY}
            now_raised = self.os_interrupts()
            self.assertEqual(ACTIVITY, runs, f"batch {batch}: {now_raised - raised} OS tick raises")
            start, raised = end, now_raised
        self.assertEqual(0, self.ecu.stop())


if __name__ == "__main__":
    unittest.main()
