"""The FlexRay network management in the running process, on a cluster that
runs: its states follow the repetition cycles of 4 FlexRay cycles that it
reads from the cluster's global time.

The mode manager's start-up request for the FlexRay channel is withdrawn
at once and the cluster is started by hand (the driver's own services, as
the state manager would), so nothing but the test requests the network:
FrNm sits in Bus Sleep until `FrNm_NetworkRequest(7)` is called through gdb. Time is
directed from the start. A printf point at `FrNm_MainFunctionTx_0`, which the
5 ms task calls right after `FrNm_MainFunction_0`, records for every call of
the main function the cluster's cycle as the driver holds it (what
`FrIf_GetGlobalTime` hands FrNm in that call) and FrNm's state and ready-sleep
counter after it; the test counts repetition-cycle ends in that record, so
it may tick in large steps and still decide each transition by the call at
which it happened. The Nm interface's callbacks are watched the same way."""

import struct
import unittest

from gdbcall import Gdb
from vecu import DirectedCase

FR_NET = 7
FR_USER, NO_COMMUNICATION = 13, 0
FRSM_READY = 1
E_OK, E_NOT_OK = 0, 1
# Nm states and modes.
BUS_SLEEP, READY_SLEEP, NORMAL_OPERATION, REPEAT_MESSAGE, SYNCHRONIZE = 1, 3, 4, 5, 6
MODE_BUS_SLEEP, MODE_SYNCHRONIZE, MODE_NETWORK = 0, 2, 3
# The cluster: a cycle lasts five ticks, the 5 ms task sees each cycle once.
TICKS_PER_CALL = 5
CYCLES = 64
REPETITION_CYCLE = 4
REPETITION_TICKS = REPETITION_CYCLE * TICKS_PER_CALL
READY_SLEEP_COUNT = 149
# "KEL_FlexRay": action "Sync" (0 True, 1 False).
FR_A_SYNC, SYNC_TRUE, SYNC_FALSE = 7, 0, 1


def word(v):
    return struct.pack("<I", v)


def is_end(cycle):
    return (cycle + 1) % REPETITION_CYCLE == 0


class FrNmRunningTest(DirectedCase):
    DIRECTED_START = True

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.clock.set_yield(False)
        cls.fr = cls.link.devices().index("KEL_FlexRay")
        # A missing gdb or a refused attach fails the test; it never skips.
        cls.gdb = Gdb(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.gdb.close)
        cls.gdb.dprintf("*FrNm_MainFunctionTx_0", "NMMAIN %u %u %u\n",
                        "(unsigned)Fr_Virtual.gFrGlobalTime[0].cycle",
                        "(unsigned)FrNm_RamData_s[0].State_e",
                        "(unsigned)FrNm_RamData_s[0].ctReadySleepCnt_u16")
        cls.gdb.dprintf("*Nm_StateChangeNotification", "NMSTATE %u %u %u\n", "(unsigned)$rdi & 0xFF",
                        "(unsigned)$rsi & 0xFF", "(unsigned)$rdx & 0xFF")
        cls.gdb.dprintf("*Nm_NetworkMode", "NMMODE %u\n", "(unsigned)$rdi & 0xFF")
        cls.gdb.dprintf("*Nm_BusSleepMode", "NMSLEEP %u\n", "(unsigned)$rdi & 0xFF")
        # Who asks FrNm for the network: only the test may.
        cls.gdb.dprintf("*FrNm_NetworkRequest", "FRNMREQ %u\n", "(unsigned)$rdi & 0xFF")
        cls.gdb.dprintf("*FrNm_PassiveStartUp", "FRNMPASSIVE %u\n", "(unsigned)$rdi & 0xFF")
        cls.seen = {}
        # The mode manager's start-up request for the FlexRay channel is
        # withdrawn before the communication manager may act on it, so it
        # never asks the network management for the network.
        assert cls.gdb.call("ComM_RequestComMode", FR_USER, NO_COMMUNICATION) & 0xFF == E_OK
        # The controller, in its configuration since the state manager's
        # init, joins the cluster; the global time becomes readable.
        results = cls.gdb.call_in_one_stop([("Fr_ControllerInit", 0), ("Fr_StartCommunication", 0)])
        assert results == [E_OK, E_OK], results
        cls.ticks(TICKS_PER_CALL)

    # ---- helpers ----

    def new(self, prefix):
        """The printf lines of prefix for the FlexRay network since the last
        call, as tuples of ints (the Nm interface's callbacks name the network
        first; the other buses' are left out)."""
        self.gdb.settle()
        lines = [tuple(int(v) for v in line.split()[1:]) for line in self.gdb.lines(prefix + " ")]
        if prefix in ("NMSTATE", "NMMODE", "NMSLEEP"):
            lines = [line for line in lines if line[0] == FR_NET]
        start = self.seen.get(prefix, 0)
        self.seen[prefix] = len(lines)
        return lines[start:]

    def calls(self):
        """(cycle, state, ready-sleep counter) of each main-function call
        since the last read, checked to have seen one cycle after another."""
        calls = self.new("NMMAIN")
        for (a, _, _), (b, _, _) in zip(calls, calls[1:]):
            self.assertEqual(b, (a + 1) % CYCLES, f"the main function skipped or repeated a cycle: {calls}")
        return calls

    def nm_state(self):
        """FrNm_GetState(7): (state, mode)."""
        r, out = self.gdb.call_out("FrNm_GetState", FR_NET, lambda a: a, lambda a: a + 1, data=bytes(2))
        self.assertEqual(r & 0xFF, E_OK)
        return out[0], out[1]

    def global_time(self):
        """Fr_GetGlobalTime of controller 0: (result, cycle)."""
        r, out = self.gdb.call_out("Fr_GetGlobalTime", 0, lambda a: a, lambda a: a + 2, data=bytes(4))
        return r & 0xFF, out[0]

    def sync(self, value):
        self.assertEqual(self.link.send_action(self.fr, FR_A_SYNC, word(value)), 0)

    def assert_nobody_else_asked(self):
        """Neither the communication manager nor anything else asked FrNm for
        the network since the last look, and the state manager stayed out."""
        self.assertEqual((self.new("FRNMREQ"), self.new("FRNMPASSIVE")), ([], []))
        self.assertEqual(self.memory.read("FrSM_State", "<B"), FRSM_READY)

    def request_to_repeat_message(self):
        """The request from Bus Sleep: Synchronize at once, Repeat Message at
        the first call that ends a repetition cycle; the calls from there."""
        self.new("NMSTATE")
        self.calls()
        self.assert_nobody_else_asked()
        self.assertEqual(self.gdb.call("FrNm_NetworkRequest", FR_NET) & 0xFF, E_OK)
        self.assertEqual(self.new("FRNMREQ"), [(FR_NET,)])
        self.assertEqual(self.nm_state(), (SYNCHRONIZE, MODE_SYNCHRONIZE))
        self.assertEqual(self.new("NMSTATE"), [(FR_NET, BUS_SLEEP, SYNCHRONIZE)])
        self.ticks(2 * REPETITION_TICKS)
        calls = self.calls()
        first_end = next(i for i, (cycle, _, _) in enumerate(calls) if is_end(cycle))
        self.assertEqual([s for _, s, _ in calls[:first_end]], [SYNCHRONIZE] * first_end, calls)
        self.assertEqual(calls[first_end][1], REPEAT_MESSAGE, calls)
        self.assertEqual(self.new("NMMODE"), [(FR_NET,)])
        return calls[first_end:]

    # ---- tests, in name order on one process ----

    def test_1_request_reaches_normal_operation_one_repetition_cycle_after_repeat_message(self):
        self.assertEqual(self.global_time()[0], E_OK)
        self.assertEqual(self.nm_state(), (BUS_SLEEP, MODE_BUS_SLEEP))
        self.assertEqual(self.new("NMSTATE"), [])
        calls = self.request_to_repeat_message()
        # Repeat Message for one repetition cycle, Normal Operation at the
        # next end, and there it stays while requested.
        self.assertEqual([s for _, s, _ in calls[:REPETITION_CYCLE]], [REPEAT_MESSAGE] * REPETITION_CYCLE, calls)
        self.assertTrue(is_end(calls[REPETITION_CYCLE][0]))
        self.assertEqual({s for _, s, _ in calls[REPETITION_CYCLE:]}, {NORMAL_OPERATION}, calls)
        self.assertEqual(self.new("NMSTATE"), [(FR_NET, SYNCHRONIZE, REPEAT_MESSAGE),
                                               (FR_NET, REPEAT_MESSAGE, NORMAL_OPERATION)])
        self.ticks(3 * REPETITION_TICKS)
        self.assertEqual({s for _, s, _ in self.calls()}, {NORMAL_OPERATION})
        self.assertEqual(self.nm_state(), (NORMAL_OPERATION, MODE_NETWORK))

    def test_2_released_network_sleeps_at_the_150th_end_after_entering_ready_sleep(self):
        self.assertEqual(self.nm_state(), (NORMAL_OPERATION, MODE_NETWORK))
        self.calls()
        self.new("NMSTATE")
        self.assertEqual(self.gdb.call("FrNm_NetworkRelease", FR_NET) & 0xFF, E_OK)
        # Nothing changes before a repetition cycle ends.
        self.assertEqual(self.nm_state(), (NORMAL_OPERATION, MODE_NETWORK))
        # The whole wait in large steps: the record tells each call apart.
        self.ticks((READY_SLEEP_COUNT + 3) * REPETITION_TICKS)
        calls = self.calls()
        ends = [i for i, (cycle, _, _) in enumerate(calls) if is_end(cycle)]
        entry = ends[0]
        self.assertEqual([s for _, s, _ in calls[:entry]], [NORMAL_OPERATION] * entry, calls[:entry + 1])
        self.assertEqual(calls[entry][1:], (READY_SLEEP, READY_SLEEP_COUNT))
        # Each following end without a vote counts one down; a call between
        # ends changes nothing; the end that finds 0 is the 150th.
        sleep_end = ends[READY_SLEEP_COUNT + 1]
        for n, i in enumerate(ends[1:READY_SLEEP_COUNT + 1], start=1):
            self.assertEqual(calls[i][1:], (READY_SLEEP, READY_SLEEP_COUNT - n), f"end {n}")
            self.assertEqual(calls[i + 1][1:], calls[i][1:], f"after end {n}")
        self.assertEqual(calls[sleep_end - 1][1:], (READY_SLEEP, 0))
        self.assertEqual(calls[sleep_end][1], BUS_SLEEP)
        self.assertEqual({s for _, s, _ in calls[sleep_end:]}, {BUS_SLEEP})
        self.assertEqual(self.new("NMSTATE"), [(FR_NET, NORMAL_OPERATION, READY_SLEEP),
                                               (FR_NET, READY_SLEEP, BUS_SLEEP)])
        self.assertEqual(self.new("NMSLEEP"), [(FR_NET,)])
        self.assertEqual(self.nm_state(), (BUS_SLEEP, MODE_BUS_SLEEP))
        self.assert_nobody_else_asked()
        # The cluster still runs: nothing but the network management slept.
        self.assertEqual(self.global_time()[0], E_OK)

    def test_3_lost_synchronisation_falls_back_to_synchronize(self):
        self.assertEqual(self.nm_state(), (BUS_SLEEP, MODE_BUS_SLEEP))
        self.request_to_repeat_message()
        self.ticks(2 * REPETITION_TICKS)
        self.calls()
        self.assertEqual(self.nm_state(), (NORMAL_OPERATION, MODE_NETWORK))
        self.new("NMSTATE")

        # The controller loses the cluster's time: the next 5 ms task's
        # synchronisation-loss check sends FrNm back to Synchronize.
        self.sync(SYNC_FALSE)
        self.assertEqual(self.global_time()[0], E_NOT_OK)
        self.ticks(TICKS_PER_CALL)
        self.assertEqual(len(self.calls()), 1)
        self.assertEqual(self.new("NMSTATE"), [(FR_NET, NORMAL_OPERATION, SYNCHRONIZE)])
        self.assertEqual(self.nm_state(), (SYNCHRONIZE, MODE_SYNCHRONIZE))
        # Without the time no repetition cycle ends: it stays there.
        self.ticks(3 * REPETITION_TICKS)
        self.assertEqual({s for _, s, _ in self.calls()}, {SYNCHRONIZE})
        self.assertEqual(self.new("NMSTATE"), [])

        # With the time back, still requested: Repeat Message at the next end.
        self.new("NMMODE")
        self.sync(SYNC_TRUE)
        self.assertEqual(self.global_time()[0], E_OK)
        self.ticks(2 * REPETITION_TICKS)
        calls = self.calls()
        first_end = next(i for i, (cycle, _, _) in enumerate(calls) if is_end(cycle))
        self.assertEqual([s for _, s, _ in calls[:first_end]], [SYNCHRONIZE] * first_end, calls)
        self.assertEqual(calls[first_end][1], REPEAT_MESSAGE, calls)
        self.assertEqual(self.new("NMSTATE")[0], (FR_NET, SYNCHRONIZE, REPEAT_MESSAGE))
        self.assertEqual(self.new("NMMODE"), [(FR_NET,)])
        self.assert_nobody_else_asked()


if __name__ == "__main__":
    unittest.main()
