"""The task bodies in the running process, driven by directed ticks.

The activity counters of the periodic tasks and the RTE's mode bytes are read
straight from the process's memory at their symbol addresses (the executable
is position dependent, so the link-time address is the run-time address).
"""

import os
import struct
import subprocess
import unittest

from vecu import Vecu, bin_dir

EVENTED_DIRECT_TICK = 7  # event of "SystemClock"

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


def symbol_addresses(path):
    out = subprocess.run(["nm", "--defined-only", path], check=True, capture_output=True, text=True).stdout
    addresses = {}
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 3:
            addresses[parts[2]] = int(parts[0], 16)
    return addresses


class ProcessMemory:
    """Reads variables of the running process by their symbol addresses."""

    def __init__(self, pid, addresses):
        self.fd = os.open(f"/proc/{pid}/mem", os.O_RDONLY)
        self.addresses = addresses

    def close(self):
        os.close(self.fd)

    def read(self, name, fmt):
        size = struct.calcsize(fmt)
        data = os.pread(self.fd, size, self.addresses[name])
        return struct.unpack(fmt, data)[0]


class TasksTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.ecu = Vecu()
        cls.ecu.start()
        cls.link = cls.ecu.link
        cls.clock = cls.link.devices().index("SystemClock")
        cls.memory = ProcessMemory(cls.ecu.proc.pid, symbol_addresses(os.path.join(bin_dir(), "vecu")))
        # The first directed tick leaves automatic mode; from then on time
        # moves only with directed ticks.
        cls.directed_ticks(1)

    @classmethod
    def tearDownClass(cls):
        cls.memory.close()
        cls.ecu.stop()
        cls.ecu.cleanup()

    @classmethod
    def directed_ticks(cls, n):
        err, data = cls.link.read_state(cls.clock, EVENTED_DIRECT_TICK, struct.pack("<I", n))
        assert err == 0 and struct.unpack_from("<I", data)[0] == n, (err, data)

    def counters(self):
        return {name: self.memory.read(name, "<I") for name in COUNTERS}

    def test_each_periodic_task_runs_its_share_of_1000_ticks(self):
        before = self.counters()
        self.directed_ticks(1000)
        after = self.counters()
        for name, period in COUNTERS.items():
            self.assertEqual(1000 // period, after[name] - before[name], name)
        self.assertTrue(self.ecu.running())

    def test_start_up_commits_the_initial_modes(self):
        # The initialisation task queued the initial mode transitions; the
        # mode-switch tasks ran once and committed them.
        self.directed_ticks(10)
        for port, idle in ((11, 3), (13, 3), (50, 2), (55, 2), (65, 2)):
            self.assertEqual(1, self.memory.read(f"Rte_ModeCurrent_{port}", "<B"), port)
            self.assertEqual(idle, self.memory.read(f"Rte_ModeNext_{port}", "<B"), port)
        self.assertEqual(0, self.memory.read("Rte_ModeCurrent_62", "<B"))
        self.assertEqual(2, self.memory.read("Rte_ModeNext_62", "<B"))


if __name__ == "__main__":
    unittest.main()
