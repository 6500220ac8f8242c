"""The watchdog manager in the running process: deactivated as configured,
then supervising after an initialisation with its configuration set made
through gdb on the application thread. The watchdog interface's calls and
the global mode port are watched with dprintf points, development errors in
the tracer's buffer; time is directed, and every read waits until the OS's
counter has taken the ticks and the application thread is back at its idle
wait, so the work of the ticks is done.
"""

import struct
import time
import unittest

from gdbcall import Gdb
from vecu import HANG_GUARD_S, DirectedCase

WDGM, WDGIF, WDG = 13, 43, 102
E_OK, E_NOT_OK = 0, 1
OK, FAILED, STOPPED, DEACTIVATED = 0, 1, 3, 4
LOCAL_EXPIRED = 2
CONFIG_SET = "WdgM_Config_VPOSTBS_Variant_Master_Complexity1"
# WdgM_SupervisedEntityDynType: failed-cycle counter and tolerance (bytes 0,
# 1), cycle counter (16 bits at 2), alive counter (32 bits at 4), alive index
# (16 bits at 8), new and reported local status (bytes 10, 11).
DYN_TOLERANCE, DYN_OLD = 1, 11
# Os_CounterType: the dynamic record's address, the increment function, three
# 32-bit limits; the 1 ms counter is the second record.
COUNTER_RECORD_SIZE = 32


class WdgMCase(DirectedCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.clock.set_yield(False)
        cls.gdb = Gdb(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.gdb.close)
        cls.gdb.dprintf("*WdgIf_SetMode", "WDGIF MODE %u %u\n", "(unsigned)$rdi & 0xFF", "(unsigned)$rsi & 0xFF")
        cls.gdb.dprintf("*WdgIf_SetTriggerCondition", "WDGIF TRIGGER %u %u\n", "(unsigned)$rdi & 0xFF",
                        "(unsigned)$rsi & 0xFFFF")
        cls.gdb.dprintf("*Rte_Switch_WdgM_globalMode_currentMode", "GLOBAL %u\n", "(unsigned)$rdi & 0xFF")

    def counter(self):
        """The OS's 1 ms counter, which its tick interrupt advances."""
        dynamic = self.memory.read("Os_const_counters", "<Q", COUNTER_RECORD_SIZE)
        return self.memory.read(dynamic, "<I")

    def advance(self, n):
        """n ticks, with all their work done. Ticks go one at a time, each
        once the counter has taken the one before (ticks raised while the
        tick interrupt is still pending would be taken as one); at the end
        the application thread gets back to its idle wait, which it reaches
        only once no task is ready."""
        for _ in range(n):
            target = (self.counter() + 1) & 0xFFFFFFFF
            self.ticks(1)
            deadline = time.monotonic() + HANG_GUARD_S  # only ends a wait on a hung ECU
            while self.counter() != target:
                if time.monotonic() > deadline:
                    self.fail(f"the counter stands at {self.counter()}, not {target}")
                time.sleep(0.001)
        self.gdb.settle()

    def u8(self, name, offset=0):
        return self.memory.read(name, "<B", offset)

    def main_count(self):
        return self.memory.read("WdgM_MainFunction_Cnt_u32", "<I")

    def det_reports(self):
        count = min(self.memory.read("Det_BufferIndex_u16", "<H"), 10)
        raw = self.memory.read_bytes("Det_ErrorEntryBuffer", 6 * count)
        return [struct.unpack_from("<HBBB", raw, 6 * i) for i in range(count)]

    def manager_reports(self):
        return self.lines(f"DET {WDGM} ")

    def call(self, function, *args):
        return self.gdb.call(function, *args) & 0xFF

    def lines(self, prefix):
        return self.gdb.lines(prefix)


class AsConfiguredTest(WdgMCase):
    """Start-up hands the manager no configuration."""

    def test_every_cycle_reports_not_initialised_and_no_watchdog_is_touched(self):
        # Other modules report too, and the tracer's ten entries fill within
        # 100 ms: every report is watched instead.
        self.gdb.dprintf("*Det_ReportError", "DET %u %u %u %u\n", "(unsigned)$rdi & 0xFFFF",
                         "(unsigned)$rsi & 0xFF", "(unsigned)$rdx & 0xFF", "(unsigned)$rcx & 0xFF")
        self.advance(30)
        seen = len(self.manager_reports())
        before = self.main_count()
        self.advance(50)
        runs = self.main_count() - before
        self.assertEqual(runs, 5)
        self.assertEqual(self.manager_reports()[seen:], ["DET 13 0 8 16"] * runs)

        self.call("Det_Start")
        self.assertEqual(self.gdb.call("WdgM_GetGlobalStatus", None, data=b"\xEE") & 0xFF, E_NOT_OK)
        self.assertEqual(self.det_reports(), [(WDGM, 0, 0x0D, 0x10)])
        self.assertEqual(self.u8("WdgM_GlobalStatus"), DEACTIVATED)

        self.assertEqual(self.lines("WDGIF"), [])
        self.assertEqual(self.lines("GLOBAL"), [])
        self.assertEqual(self.u8("Wdg_6_Wdta0_Status_en"), 1, "instance 0 idle")
        self.assertEqual(self.u8("Wdg_6_Wdta1_Status_en"), 0, "instance 1 uninitialised")


class ConfiguredTest(WdgMCase):
    """WdgM_Init given the configuration set through gdb."""

    def init_and_run_once(self):
        self.call("WdgM_Init", self.memory.addresses[CONFIG_SET])
        self.advance(10)
        self.assertEqual(self.u8("WdgM_GlobalStatus"), OK)
        self.assertEqual(self.u8("WdgM_Mode"), 0)

    def to_main_function(self):
        """Ticks one at a time until a main function ran on the last tick."""
        before = self.main_count()
        for _ in range(10):
            self.advance(1)
            if self.main_count() != before:
                return
        self.fail("no main function within 10 ticks")

    def report_period(self, offsets):
        """Checkpoint 0 at the given tick offsets within one alive period
        that starts right after a main function; ends at the period's
        judging main function."""
        at = 0
        for offset in offsets:
            self.advance(offset - at)
            self.assertEqual(self.call("WdgM_CheckpointReached", 0, 0), E_OK)
            at = offset
        self.advance(100 - at)

    def trigger_lines(self):
        return [tuple(int(x) for x in line.split()[2:]) for line in self.lines("WDGIF TRIGGER")]

    def test_1_alive_supervision_fails_then_expires_and_stops_the_triggers(self):
        self.init_and_run_once()
        self.assertEqual(self.lines("WDGIF"), [], "mode 0 sets no trigger")

        self.call("Det_Start")
        self.assertEqual(self.call("WdgM_SetMode", 1, 10), E_OK)
        self.assertEqual(self.lines("WDGIF"), ["WDGIF TRIGGER 0 19", "WDGIF TRIGGER 1 19",
                                               "WDGIF MODE 0 2", "WDGIF MODE 1 2"])
        self.assertEqual(self.det_reports(), [(WDG, 0, 3, 0x11)], "instance 1 accepts no timeout")
        self.assertEqual(self.u8("WdgM_SupervisedEntityDyn", DYN_TOLERANCE), 2)

        # The first main function in mode 1 arms alive supervision; then one
        # period with a report every 10 ticks.
        self.to_main_function()
        good = list(range(1, 100, 10))
        self.report_period(good)
        self.report_period(good)
        self.assertEqual(self.u8("WdgM_GlobalStatus"), OK)
        self.assertEqual(self.lines("GLOBAL"), [])

        # Seven reports, none more than 19 ticks after the one before (the
        # next period starts 16 ticks after the last).
        bad = [1, 15, 29, 43, 57, 71, 85]
        self.report_period(bad)
        self.assertEqual(self.u8("WdgM_SupervisedEntityDyn", DYN_OLD), FAILED)
        self.assertEqual(self.u8("WdgM_GlobalStatus"), FAILED)
        self.assertEqual(self.lines("GLOBAL"), ["GLOBAL 1"])
        self.report_period(bad)
        self.assertEqual(self.u8("WdgM_GlobalStatus"), FAILED)
        self.report_period(bad)
        self.assertEqual(self.u8("WdgM_SupervisedEntityDyn", DYN_OLD), LOCAL_EXPIRED)
        self.assertEqual(self.u8("WdgM_GlobalStatus"), STOPPED)
        self.assertEqual(self.lines("GLOBAL"), ["GLOBAL 1", "GLOBAL 3"])

        seen = len(self.trigger_lines())
        self.advance(30)
        self.assertEqual(self.trigger_lines()[seen:], [(0, 0), (1, 0)] * 3)
        self.assertEqual(self.u8("WdgM_GlobalStatus"), STOPPED)

    def test_2_deadline_violation_expires_and_refusals(self):
        self.init_and_run_once()
        self.assertEqual(self.call("WdgM_SetMode", 1, 10), E_OK)
        self.to_main_function()
        # Checkpoint 1 must follow itself within 3 ticks.
        self.assertEqual(self.call("WdgM_CheckpointReached", 0, 1), E_OK)
        self.advance(5)
        self.assertEqual(self.call("WdgM_CheckpointReached", 0, 1), E_OK)
        self.assertEqual(self.u8("WdgM_GlobalStatus"), OK)
        self.to_main_function()
        self.assertEqual(self.u8("WdgM_GlobalStatus"), STOPPED)
        self.assertEqual(self.u8("WdgM_SupervisedEntityDyn", DYN_OLD), LOCAL_EXPIRED)
        self.assertEqual(self.gdb.call("WdgM_GetFirstExpiredSEID", None, data=b"\xEE\xEE") & 0xFF, E_OK)
        self.assertEqual(self.memory.read("WdgM_FirstExpiredSupervisedEntityId", "<H"), 0)
        self.assertEqual(self.memory.read("WdgM_FirstExpiredSupervisedEntityId_Comp", "<H"), 0xFFFF)

        self.call("Det_Start")
        self.assertEqual(self.call("WdgM_SetMode", 0, 20), E_NOT_OK)
        self.assertEqual(self.det_reports(), [], "an unknown caller is refused without a report")
        self.assertEqual(self.call("WdgM_SetMode", 0, 10), E_NOT_OK)
        self.advance(10)
        self.assertEqual(self.u8("WdgM_GlobalStatus"), STOPPED)
        self.assertEqual(self.u8("WdgM_Mode"), 1)

        self.call("Det_Start")
        self.assertEqual(self.call("WdgIf_SetMode", 2, 2), E_NOT_OK)
        self.assertEqual(self.det_reports(), [(WDGIF, 1, 1, 1)])


if __name__ == "__main__":
    unittest.main()
