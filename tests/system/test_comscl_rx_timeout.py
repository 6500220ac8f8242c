"""Reception deadlines of the signal adaptation layer in the running process:
CAN I-PDUs that fall silent mark bit 0 of their flag byte and report their
timeout events; a DLC error holds back exactly one timeout; a silent Msg02
fails the value event of its group's signal. Time is directed, so each
deadline falls in ECU time whatever the host's load."""

import unittest

from gdbcall import dem_reports, watch_dem_reports
from test_comscl_scaling import MSG04_ID, PDU_MSG04, PREFAILED, PREPASSED, ScalingCase, msg04
from test_rte import MSG02, PDU_MSG02, msg02

PDU_MSG00 = 0
EV_MSG04_TIMEOUT, EV_MSG12_TIMEOUT = 70, 37
EV_MSG02_SIG08BIT = 63  # Msg02Sig08Bit's value event, judged by Msg02's scaling
GRP_MSG02 = 0
NEW_DATA = 0x40
DET_LINE = "DET"
DET_GROUP_WITHOUT_PDU = ("255", "44", "1", "2")
MSG04_DEADLINE = 300  # ms, 3 x 100
TIMEOUT, DLC, RECEIVED, DLC_PENDING = 0x01, 0x02, 0x10, 0x80
E2E_STATUS_OFFSET = 5  # Status in the profile 2 check state
E2E_P02STATUS_NONEWDATA = 1
MSG00_TIMEOUT_LINE = "MSG00TIMEOUT"


class ComSclRxTimeoutTest(ScalingCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        watch_dem_reports(cls.gdb)
        cls.gdb.dprintf("*Det_ReportError", DET_LINE + " %u %u %u %u\n", "(unsigned)$rdi & 0xFFFF",
                        "(unsigned)$rsi & 0xFF", "(unsigned)$rdx & 0xFF", "(unsigned)$rcx & 0xFF")
        cls.gdb.dprintf("Msg00PduTimeoutUserCallout", MSG00_TIMEOUT_LINE + "\n")

    def flags(self, pdu):
        self.gdb.settle()
        return self.byte("ComScl_Appl_RxPduFlags_au8", pdu)

    def reports_of(self, event, since):
        return [r for r in dem_reports(self.gdb)[since:] if r[0] == event]

    def tick_until(self, condition, limit, step=5):
        """Ticks step at a time until condition() holds; at most limit ticks."""
        for _ in range(0, limit, step):
            if condition():
                return
            self.ticks(step)
        self.assertTrue(condition(), f"not reached within {limit} ticks")

    def test_msg04_deadline_and_the_dlc_error_that_holds_one_back(self):
        counter = 1
        self.inject_until_copied(PDU_MSG04, MSG04_ID, msg04({"Sig04Bit": counter, "Sig14Bit": 5}))
        self.assertEqual(self.flags(PDU_MSG04) & TIMEOUT, 0)
        seen = len(dem_reports(self.gdb))
        self.tick_until(lambda: self.reports_of(EV_MSG04_TIMEOUT, seen), MSG04_DEADLINE + 100)
        self.assertEqual(self.reports_of(EV_MSG04_TIMEOUT, seen)[0], (EV_MSG04_TIMEOUT, PREFAILED, 0, 0))
        self.assertEqual(self.flags(PDU_MSG04) & TIMEOUT, TIMEOUT)

        # a 4-byte frame: DLC error, then silence
        seen = len(dem_reports(self.gdb))
        self.inject(MSG04_ID, bytes(4), controller=0, ticks=0)
        self.tick_until(lambda: self.flags(PDU_MSG04) & DLC_PENDING, 50, step=1)
        self.assertEqual(self.flags(PDU_MSG04) & (DLC_PENDING | RECEIVED | DLC), DLC_PENDING | RECEIVED | DLC)
        self.tick_until(lambda: not self.flags(PDU_MSG04) & DLC_PENDING, MSG04_DEADLINE + 100)
        self.assertEqual(self.reports_of(EV_MSG04_TIMEOUT, seen), [], "the held-back deadline reports nothing")
        self.tick_until(lambda: self.reports_of(EV_MSG04_TIMEOUT, seen), MSG04_DEADLINE + 100)
        self.assertEqual(self.reports_of(EV_MSG04_TIMEOUT, seen)[0], (EV_MSG04_TIMEOUT, PREFAILED, 0, 0))

        # the next valid frame: its copy clears bit 0 and passes the event
        seen = len(dem_reports(self.gdb))
        counter += 1
        self.inject_until_copied(PDU_MSG04, MSG04_ID, msg04({"Sig04Bit": counter, "Sig14Bit": 5}))
        self.assertEqual(self.flags(PDU_MSG04) & TIMEOUT, 0)
        self.assertIn((EV_MSG04_TIMEOUT, PREPASSED, 0, 0), self.reports_of(EV_MSG04_TIMEOUT, seen))

    def test_msg02_silent_after_a_group_update_fails_its_value_event(self):
        # A frame with its group: copied and converted in the 10 ms period;
        # then silence. The quiet periods convert nothing and report no
        # development error, and the Msg02 deadline fails event 63.
        controller, msg_id = MSG02
        seen = len(dem_reports(self.gdb))
        self.inject_until_copied(PDU_MSG02, msg_id, msg02(1, 1), controller)
        self.gdb.settle()
        self.assertEqual(self.byte("ComScl_Appl_RxSigGrpFlags_au8", GRP_MSG02) & NEW_DATA, NEW_DATA)
        self.tick_until(lambda: self.flags(PDU_MSG02) & TIMEOUT, 100, step=5)
        self.ticks(10)  # the next 10 ms period scales the silent PDU
        self.assertEqual(self.byte("ComScl_Appl_RxSigGrpFlags_au8", GRP_MSG02) & NEW_DATA, 0)
        self.assertEqual(self.gdb.calls(DET_LINE).count(DET_GROUP_WITHOUT_PDU), 0)
        value_reports = self.reports_of(EV_MSG02_SIG08BIT, seen)
        self.assertIn((EV_MSG02_SIG08BIT, PREPASSED, 0, 0), value_reports, "judged while the frame is fresh")
        self.assertEqual(value_reports[-1], (EV_MSG02_SIG08BIT, PREFAILED, 0, 0), "failed once it is overdue")

    def test_silent_msg12_steps_its_end_to_end_check(self):
        seen = len(dem_reports(self.gdb))
        self.tick_until(lambda: self.reports_of(EV_MSG12_TIMEOUT, seen), 1000, step=10)
        self.assertEqual(self.reports_of(EV_MSG12_TIMEOUT, seen)[0], (EV_MSG12_TIMEOUT, PREFAILED, 0, 0))
        self.gdb.settle()
        status = self.byte("kvo_E2EWP_CheckState_Cfg_Msg12", E2E_STATUS_OFFSET)
        self.assertEqual(status, E2E_P02STATUS_NONEWDATA)

    def test_silent_msg00_reaches_its_project_hook(self):
        self.tick_until(lambda: self.gdb.lines(MSG00_TIMEOUT_LINE), 1000, step=10)
        self.assertEqual(self.flags(PDU_MSG00) & TIMEOUT, TIMEOUT)


if __name__ == "__main__":
    unittest.main()
