"""The task bodies in the running process, driven by directed ticks.

The activity counters of the periodic tasks and the RTE's mode bytes are read
straight from the process's memory at their symbol addresses (the executable
is position dependent, so the link-time address is the run-time address).
"""

import unittest

from vecu import DirectedCase

# Activity counter of each periodic task and its period in ticks.
COUNTERS = {
    "kvo_OsCounters_Cnt_2ms_u32": 2,
    "kvo_OsCounters_Cnt_5ms_u32": 5,
    "kvo_OsCounters_Cnt_10ms_u32": 10,
    "kvo_OsCounters_Cnt_20ms_u32": 20,
    "kvo_OsCounters_Cnt_25ms_u32": 25,
    "kvo_OsCounters_Cnt_100ms_u32": 100,
    "kvo_OsCounters_Cnt_1000ms_u32": 1000,
}


class TasksTest(DirectedCase):
    """The first directed tick of the class set-up leaves automatic mode;
    from then on time moves only with directed ticks."""

    def counters(self):
        return {name: self.memory.read(name, "<I") for name in COUNTERS}

    def test_each_periodic_task_runs_its_share_of_1000_ticks(self):
        before = self.counters()
        self.ticks(1000)
        after = self.counters()
        for name, period in COUNTERS.items():
            self.assertEqual(1000 // period, after[name] - before[name], name)
        self.assertTrue(self.ecu.running())

    def test_start_up_commits_the_initial_modes(self):
        # The initialisation task queued the initial mode transitions; the
        # mode-switch tasks ran once and committed them.
        self.ticks(10)
        for port, idle in ((11, 3), (13, 3), (50, 2), (55, 2), (65, 2)):
            self.assertEqual(1, self.memory.read(f"Rte_ModeCurrent_{port}", "<B"), port)
            self.assertEqual(idle, self.memory.read(f"Rte_ModeNext_{port}", "<B"), port)
        self.assertEqual(0, self.memory.read("Rte_ModeCurrent_62", "<B"))
        self.assertEqual(2, self.memory.read("Rte_ModeNext_62", "<B"))


if __name__ == "__main__":
    unittest.main()
