"""Transmit outcomes of the signal adaptation layer in the running process:
confirmed Msg50 frames pass event 76, frames the controller drops let its
deadline fail it and set bit 0 of the PDU's transmit flag byte; Msg20_Tx's
deadline reaches its project hook. Directed from the start, and every
request waits for the controllers' workers, so a confirmation is never late
in ECU time."""

import struct
import unittest

from gdbcall import CanOnlineCase, dem_reports, start_ipdu_groups, watch_dem_reports
from vecu import WorkerSends

A_DROP_WRITES = 1  # controller device action "DropWrites"
NUM_IPDU_GROUPS = 71
EV_MSG50 = 76
PREPASSED, PREFAILED = 2, 3
TX_MSG20, TX_MSG50, TX_MSG52, TX_MSG60 = 1, 5, 7, 15
MSG20_TIMEOUT_LINE = "MSG20TIMEOUT"


class ComSclTxOutcomeTest(CanOnlineCase):
    CONTROLLERS = ("CanController_0", "CanController_1")
    WRITABLE = True
    DIRECTED_START = True
    STEP = 10  # ticks per request at most: one pass of the driver's write task

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        watch_dem_reports(cls.gdb)
        cls.gdb.dprintf("Msg20PduTimeoutUserCallout", MSG20_TIMEOUT_LINE + "\n")
        start_ipdu_groups(cls.gdb, cls.memory, range(NUM_IPDU_GROUPS), initialize=True)

    @classmethod
    def start_process(cls):
        super().start_process()
        names = cls.link.devices()
        cls.sends = WorkerSends(cls.link, [i for i, n in enumerate(names) if n.startswith("CanController")])
        cls.addClassCleanup(cls.sends.close)

    @classmethod
    def ticks(cls, n):
        while n > 0:
            step = min(n, cls.STEP)
            cls.clock.ticks(step)
            cls.sends.wait()
            n -= step

    def drop_writes(self, controller, on):
        self.assertEqual(self.link.send_action(self.dev[controller], A_DROP_WRITES, struct.pack("<I", int(on))), 0)
        self.addCleanup(self.link.send_action, self.dev[controller], A_DROP_WRITES, struct.pack("<I", 0))

    def tx_flag(self, index):
        self.gdb.settle()
        return self.memory.read_bytes("ComScl_Appl_TxPduFlags_au8", 1, index)[0]

    def status(self, event):
        self.gdb.settle()
        return self.memory.read_bytes("Dem_AllEventsStatusByte", 1, event)[0]

    def reports_76(self, since):
        return [r[1] for r in dem_reports(self.gdb)[since:] if r[0] == EV_MSG50]

    def tick_until(self, condition, limit):
        for _ in range(0, limit, self.STEP):
            if condition():
                return
            self.ticks(self.STEP)
        self.assertTrue(condition(), f"not reached within {limit} ticks")

    def test_msg50_outcomes_and_event_76(self):
        seen = len(dem_reports(self.gdb))
        self.ticks(300)
        self.assertIn(PREPASSED, self.reports_76(seen))
        self.assertNotIn(PREFAILED, self.reports_76(seen))
        self.assertEqual(self.tx_flag(TX_MSG50) & 1, 0)

        seen = len(dem_reports(self.gdb))
        self.drop_writes(0, True)
        self.tick_until(lambda: PREFAILED in self.reports_76(seen), 300)
        self.assertEqual(self.tx_flag(TX_MSG50) & 1, 1)
        self.tick_until(lambda: self.status(EV_MSG50) & 1, 3000)
        self.assertNotIn(PREPASSED, self.reports_76(seen), "no confirmation while frames are dropped")

        seen = len(dem_reports(self.gdb))
        self.drop_writes(0, False)
        self.tick_until(lambda: PREPASSED in self.reports_76(seen), 300)
        self.assertEqual(self.tx_flag(TX_MSG50) & 1, 0)
        self.tick_until(lambda: not self.status(EV_MSG50) & 1, 3000)
        # no deadline is monitored for these two
        self.assertEqual(self.tx_flag(TX_MSG52) & 1, 0)
        self.assertEqual(self.tx_flag(TX_MSG60) & 1, 0)

    def test_msg20_deadline_reaches_its_hook(self):
        self.drop_writes(1, True)
        self.tick_until(lambda: self.gdb.lines(MSG20_TIMEOUT_LINE), 1000)
        self.assertEqual(self.tx_flag(TX_MSG20) & 1, 1)


if __name__ == "__main__":
    unittest.main()
