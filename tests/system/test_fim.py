"""Function inhibition in the running process: Dem events inhibit and
release their functions, seen by FiM_GetFunctionPermission (called through
gdb) and by scapy's UDS tester reading DID 0xF304 (the permission of
function 1) over ISO-TP on 0x740/0x760 through the CAN bridge. Event 77 is
reported by the tester's routine 0xFF00 (31 01 FF 00 00 failed, 01 passed),
event 16 through gdb.

The bridge steps the directed clock 10 ms at a time; around gdb's calls it
is halted and the test steps it itself. Dynamic printf points show every
report to the Dem and, at each entry of the function inhibition manager's
main function, the published permission bits, so "within two
recomputations" is counted in main functions after the report, never in
host time.
"""

import unittest

from scapy.contrib.automotive.uds import UDS, UDS_RC

from gdbcall import DEM_REPORT, Gdb, watch_dem_reports
from test_dcm_did import DidCase, positive, rdbi
from vecu import ProcessMemory

FAILED, PASSED = 1, 0
START = 0  # operation-cycle state START
FIM_MAIN = "FIMMAIN"
E_OK = 0
# One recomputation is two main functions (swap, then evaluation); a change
# is published at most two recomputations after the Dem has it.
MAX_MAINS = 4


class FimTest(DidCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.bridge.halt()
        cls.gdb = Gdb(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.gdb.close)
        watch_dem_reports(cls.gdb)
        # The published bank at each entry: what the previous main function left.
        cls.gdb.dprintf("*FiM_MainFunction", FIM_MAIN + " %u\n",
                        "(unsigned)FiM_FIdStatusBitArray_au8[FiM_LastIdx][0]")
        cls.memory = ProcessMemory(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.memory.close)
        cls.bridge.run()

    def setUp(self):
        self.bridge.halt()
        self.addCleanup(self.bridge.run)

    def permitted(self, fid):
        result, out = self.gdb.call_out("FiM_GetFunctionPermission", fid, None, data=b"\xaa")
        self.assertEqual(result & 0xFF, E_OK, f"permission of {fid}")
        self.assertIn(out[0], (0, 1))
        return out[0] == 1

    def mains_to_publish(self, event, result, fid, permitted):
        """Main functions after the last report (event, result) up to the one
        that published the permission of fid as `permitted`; None while
        none has."""
        self.gdb.settle()
        text = "".join(self.gdb.console)
        trace = [line for line in text.splitlines() if line.startswith((DEM_REPORT, FIM_MAIN + " "))]
        reports = [i for i, line in enumerate(trace) if line.startswith(f"{DEM_REPORT}{event} {result} ")]
        self.assertTrue(reports, f"no report of event {event}")
        mains = [line for line in trace[reports[-1]:] if line.startswith(FIM_MAIN)]
        for k, line in enumerate(mains):
            if ((int(line.split()[1]) >> fid) & 1 == 0) == permitted:
                return k  # published by the k-th main function after the report
        return None

    def status(self, event):
        self.gdb.settle()
        return self.memory.read_bytes("Dem_AllEventsStatusByte", 1, event)[0]

    def step_until(self, predicate, steps=20):
        for _ in range(steps):
            if predicate():
                return True
            self.bridge.step(1)
        return predicate()

    def see(self, event, result, status_holds, fid, permitted):
        """After a report of result for event: the Dem's status byte shows
        it, and the permission of fid became `permitted` within MAX_MAINS
        main functions of the report."""
        self.assertTrue(self.step_until(lambda: status_holds(self.status(event))),
                        f"event {event} status 0x{self.status(event):02x}")
        self.assertTrue(self.step_until(lambda: self.mains_to_publish(event, result, fid, permitted) is not None,
                                        MAX_MAINS + 2))
        self.assertLessEqual(self.mains_to_publish(event, result, fid, permitted), MAX_MAINS)
        self.assertEqual(self.permitted(fid), permitted)

    def report_and_see(self, event, result, status_holds, fid, permitted):
        self.gdb.call("Dem_ReportErrorStatus", event, result)
        self.see(event, result, status_holds, fid, permitted)

    def set_fault(self, value):
        """Routine 0xFF00 reports event 77: 0 failed, 1 passed."""
        self.bridge.run()
        try:
            answer = self.ask(bytes(UDS() / UDS_RC(routineControlType=1, routineIdentifier=0xFF00)) + bytes([value]))
        finally:
            self.bridge.halt()
        self.assertEqual(answer[:4], bytes([0x71, 0x01, 0xFF, 0x00]))

    def read_f304(self):
        self.bridge.run()
        try:
            return self.ask(rdbi(0xF304))
        finally:
            self.bridge.halt()

    def test_1_event_77_inhibits_function_1(self):
        self.assertTrue(self.permitted(1))
        self.assertEqual(self.read_f304(), positive(0x22, 0xF304, b"\x01"))

        self.set_fault(0)
        self.see(77, FAILED, lambda s: s & 0x41 == 0x01, 1, False)
        self.assertEqual(self.read_f304(), positive(0x22, 0xF304, b"\x00"))

        self.set_fault(1)
        self.see(77, PASSED, lambda s: s & 0x41 == 0x00, 1, True)
        self.assertEqual(self.read_f304(), positive(0x22, 0xF304, b"\x01"))

    def start_cycle_1(self):
        """Starts operation cycle 1; the next Dem main function (one step)
        takes the request."""
        self.assertEqual(self.gdb.call("Dem_SetOperationCycleState", 1, START) & 0xFF, E_OK)
        self.bridge.step(1)

    def test_2_event_16_tested_inhibits_function_4_whatever_the_result(self):
        self.start_cycle_1()
        self.assertTrue(self.step_until(lambda: self.status(16) & 0x40 and self.permitted(4)))
        self.report_and_see(16, PASSED, lambda s: s & 0x41 == 0x00, 4, False)
        self.report_and_see(16, FAILED, lambda s: s & 0x41 == 0x01, 4, False)
        # A new cycle 1: not tested again, permitted again.
        self.start_cycle_1()
        self.assertTrue(self.step_until(lambda: self.status(16) & 0x40 and self.permitted(4)))
        # The other functions are untouched.
        self.assertTrue(all(self.permitted(fid) for fid in (1, 2, 3, 6)))

    def test_3_unknown_functions_are_refused(self):
        for fid in (0, 7):
            self.assertEqual(self.gdb.call("FiM_GetFunctionPermission", fid, None, data=b"\xaa") & 0xFF, 1)


if __name__ == "__main__":
    unittest.main()
