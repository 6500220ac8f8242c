"""CommunicationControl, I/O control and routine control in the running
process, with scapy's UDS layer as the tester over the CAN bridge. gdb's
dynamic printf points show what the ECU hands on: the CAN channel's RTE
mode, the control states given to the short-term adjustments, the return
controls, and the reports to the Dem.
"""

import unittest

from scapy.contrib.automotive.uds import UDS, UDS_DSC, UDS_RC, UDS_RCPR, UDS_TP

from vecuclient.canbridge import CanBridge
from gdbcall import Gdb, dem_reports, watch_dem_reports
from test_dcm_seca_memory import Tester
from vecu import ProcessMemory, start_vecu

DEM_FAILED = 1
CAN_MODE = "CANMODE"
STA = "STA"
RCE = "RCE"


class ControlCase(unittest.TestCase):
    """One process per class, its bridge, the tester and a gdb with its
    printf points (set while the bridge does not step: the process idles)."""

    @classmethod
    def setUpClass(cls):
        cls.ecu = start_vecu(cls)
        cls.bridge = CanBridge(cls.ecu, paced=True)
        cls.addClassCleanup(cls.bridge.close)
        cls.tester = Tester(cls.bridge)
        cls.addClassCleanup(cls.tester.close)
        assert cls.bridge.wait_for(lambda: cls.tester.ask(UDS() / UDS_TP(subFunction=0), ecu_ms=20) != [], 5000)
        cls.gdb = Gdb(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.gdb.close)
        cls.gdb.dprintf("*SchM_Switch_Dcm_DcmCommunicationControl_ComMChannel_CAN1", CAN_MODE + " %u\n",
                        "(unsigned)$rdi & 0xFF")
        for element in ("F400_0", "F400_1"):
            cls.gdb.dprintf(f"*DcmAppl_DcmDspData_{element}_DcmShortTermAdjustment",
                            STA + f" {element} %02x%02x\n",
                            "((unsigned char*)$rdi)[0]", "((unsigned char*)$rdi)[1]")
            cls.gdb.dprintf(f"*DcmAppl_DcmDspData_{element}_DcmReturnControlToECU", RCE + f" {element}\n")
        watch_dem_reports(cls.gdb)
        cls.memory = ProcessMemory(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.memory.close)

    def ask(self, pdu):
        return [a.hex() for a in self.tester.ask(pdu)]

    def session(self, kind):
        self.assertEqual(self.ask(UDS() / UDS_DSC(diagnosticSessionType=kind))[:1],
                         [bytes([0x50, kind]).hex() + "003201f4"])

    def unlock_level_1(self):
        self.assertEqual(self.ask(bytes.fromhex("270100")), ["67015a"])
        self.assertEqual(self.ask(bytes.fromhex("270201020304")), ["6702"])

    def printed(self, prefix):
        """The printf lines of prefix so far, the process idle meanwhile."""
        return self.gdb.calls(prefix)

    def can_mode(self):
        return self.memory.read("Rte_ModeCurrent_0", "<B")


class CommunicationControlTest(ControlCase):

    def test_modes_and_the_fall_back(self):
        self.session(3)
        seen = len(self.printed(CAN_MODE))
        self.assertEqual(self.ask(bytes.fromhex("280301")), ["6803"])
        self.assertEqual(self.printed(CAN_MODE)[seen:], [("4",)])
        self.assertEqual(self.ask(bytes.fromhex("2801f3")), ["6801"])
        self.assertEqual(self.printed(CAN_MODE)[seen + 1:], [("8",)])
        for request, answer in [("280021", "7f2831"), ("280004", "7f2831"), ("2800", "7f2813")]:
            self.assertEqual(self.ask(bytes.fromhex(request)), [answer], request)
        self.assertEqual(self.can_mode(), 8)
        self.session(1)
        self.assertEqual(self.printed(CAN_MODE)[seen + 2:], [("11",)])
        self.assertEqual(self.can_mode(), 11)

        # S3 leads back just the same.
        self.session(3)
        self.assertEqual(self.ask(bytes.fromhex("280301")), ["6803"])
        self.assertEqual(self.can_mode(), 4)
        self.tester.idle(5100)
        self.assertEqual(self.can_mode(), 11)


class IoControlTest(ControlCase):

    def test_short_term_adjustment_by_mask_and_the_hand_back_at_s3(self):
        self.session(3)
        seen = len(self.printed(STA))
        self.assertEqual(self.ask(bytes.fromhex("2ff40003112233 44c0".replace(" ", ""))), ["6ff400030a0b0a0b"])
        self.assertEqual(self.printed(STA)[seen:], [("F400_0", "1122"), ("F400_1", "3344")])
        self.assertEqual(self.ask(bytes.fromhex("2ff4000355667788 40".replace(" ", ""))), ["6ff400030a0b0a0b"])
        self.assertEqual(self.printed(STA)[seen + 2:], [("F400_1", "7788")])
        cases = [("2ffd0102", "7f2f31"), ("2ff40004", "7f2f31"), ("2ffe88030000", "7f2f33")]
        for request, answer in cases:
            self.assertEqual(self.ask(bytes.fromhex(request)), [answer], request)
        self.assertEqual(self.printed(RCE), [])
        self.tester.idle(5100)
        self.assertEqual(self.printed(RCE), [("F400_0",), ("F400_1",)])


class RoutineControlTest(ControlCase):

    def reports_of(self, event):
        """The reports of one event to the Dem (other monitors report too)."""
        return [r for r in dem_reports(self.gdb) if r[0] == event]

    def test_routines_by_session_level_sizes_and_sequence(self):
        self.session(1)
        seen = len(self.reports_of(77))
        self.assertEqual(self.ask(UDS() / UDS_RC(routineControlType=1, routineIdentifier=0xFF00) / b"\x00"),
                         ["7101ff00"])
        self.assertEqual(self.reports_of(77)[seen:], [(77, DEM_FAILED, 0, 0)])
        self.assertEqual(self.ask(bytes.fromhex("3101ff010102")), ["7f3131"])  # default session
        self.session(3)
        self.assertEqual(self.ask(bytes.fromhex("3101ff010102")), ["7f3133"])  # locked
        self.unlock_level_1()
        self.assertEqual(self.ask(bytes.fromhex("3103ff01")), ["7f3124"])
        started = self.tester.ask(UDS() / UDS_RC(routineControlType=1, routineIdentifier=0xFF01) / b"\x01\x02")
        self.assertEqual(len(started), 1)
        self.assertEqual((started[0][:4].hex(), len(started[0]) - 4), ("7101ff01", 4))
        self.assertEqual(UDS(started[0])[UDS_RCPR].routineIdentifier, 0xFF01)
        results = self.tester.ask(bytes.fromhex("3103ff01"))
        self.assertEqual((results[0][:4].hex(), len(results[0]) - 4), ("7103ff01", 8))
        cases = [("310102" "01" + "00" * 11, "7f3113"), ("310102" "00" "00", "7f3113"),
                 ("3102ff00", "7f3112"), ("3104ff00", "7f3131")]
        for request, answer in cases:
            self.assertEqual(self.ask(bytes.fromhex(request)), [answer], request)


if __name__ == "__main__":
    unittest.main()
