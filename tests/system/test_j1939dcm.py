"""J1939 diagnostics in the running process on the directed clock. No module
of this configuration puts the J1939 channel online, and the test hands
requests and messages to the diagnostics directly: gdb calls their own
entries on the application thread: J1939Dcm_SetState,
J1939Dcm_RequestIndication for DM3 and J1939Dcm_RxIndication for DM13. Dynamic printf points show what
leaves: the request manager's acknowledgements (J1939Rm_SendAck), the
broadcast status reported to the mode manager and the development errors.

DTC 65 is the DTC of Dem event 52 (enable conditions 0 and 2, failure
threshold 2 in operation cycle 0). The tests run in name order and share
one process.
"""

import struct
import unittest

import test_dem
from gdbcall import CanOnlineCase, watch_dem_reports

ACK, BROADCAST, DET = "J1939ACK", "BROADCAST", "DET"
J1939DCM = 58
DM3, DM13 = 0xFECC, 0xDF00
NODE, CHANNEL, TESTER, ECU, GLOBAL = 0, 8, 0x10, 0x00, 0xFF
ONLINE = 0
POSITIVE, CANNOT_RESPOND = 0, 3
EVENT = 52
START = 0
CONFIRMED, TEST_FAILED, WIR = 0x08, 0x01, 0x80
CYCLE_TICKS = 10
DM13_TIMEOUT = 600  # main functions


class J1939DcmTest(CanOnlineCase):

    # Reading the Dem and stepping one Dem cycle at a time as its own test does.
    status = test_dem.DemTest.status
    call = test_dem.DemTest.call
    trace = test_dem.DemTest.trace
    mains = test_dem.DemTest.mains
    mains_reached = test_dem.DemTest.mains_reached
    next_cycle = test_dem.DemTest.next_cycle

    @classmethod
    def setUpClass(cls):
        cls.start_process()
        cls.direct_time()
        cls.go_online()
        watch_dem_reports(cls.gdb)
        test_dem.watch_dem_mains(cls.gdb)
        cls.aligned = False
        cls.gdb.dprintf("*J1939Rm_SendAck", ACK + " %u %u %u %u %u %u\n", "(unsigned)$rdi & 0xFF",
                        "(unsigned)$rsi & 0xFF", "(unsigned)$rdx", "(unsigned)$rcx & 0xFF", "(unsigned)$r8 & 0xFF",
                        "(unsigned)$r9 & 0xFF")
        cls.gdb.dprintf("*BswM_J1939DcmBroadcastStatus", BROADCAST + " %u\n", "(unsigned)$rdi & 0xFFFF")
        cls.gdb.dprintf("*Det_ReportError", DET + " %u %u %u %u\n", "(unsigned)$rdi & 0xFFFF",
                        "(unsigned)$rsi & 0xFF", "(unsigned)$rdx & 0xFF", "(unsigned)$rcx & 0xFF")

    def acks(self):
        return [tuple(int(v) for v in c) for c in self.gdb.calls(ACK)]

    def broadcasts(self):
        self.gdb.settle()
        return [int(line.split()[1]) for line in self.gdb.lines(BROADCAST + " ")]

    def j1939_errors(self):
        self.gdb.settle()
        return [tuple(int(v) for v in line.split()[2:]) for line in self.gdb.lines(f"{DET} {J1939DCM} ")]

    def request(self, source=TESTER, dest=ECU):
        return ("J1939Dcm_RequestIndication", NODE, CHANNEL, DM3, source, dest, 6)

    def answered(self, count, cycles=3000):
        """The acknowledgements once there are count of them, at most after
        `cycles` Dem cycles (the clear answers once the NVRAM manager has
        written the cleared blocks)."""
        for _ in range(0, cycles, 10):
            acks = self.acks()
            if len(acks) >= count:
                return acks
            self.ticks(10 * CYCLE_TICKS)
        return self.acks()

    def fail_in_cycle(self):
        self.call("Dem_ReportErrorStatus", EVENT, test_dem.FAILED)
        self.next_cycle()

    def test_1_offline_requests_are_refused(self):
        self.gdb.call(*self.request())
        self.next_cycle()
        self.assertEqual(self.j1939_errors(), [(0, 67, 6)])
        self.assertEqual(self.acks(), [])
        self.assertEqual(self.call("J1939Dcm_SetState", CHANNEL, NODE, ONLINE), 0)

    def test_2_dm3_clears_the_previously_active_dtc(self):
        self.assertEqual(self.call("Dem_SetEnableCondition", 0, 1), 0)
        self.fail_in_cycle()
        self.assertEqual(self.call("Dem_SetOperationCycleState", 0, START), 0)
        self.next_cycle()
        self.fail_in_cycle()
        self.call("Dem_ReportErrorStatus", EVENT, test_dem.PASSED)
        self.next_cycle()
        status = self.status(EVENT)
        self.assertEqual(status & (CONFIRMED | TEST_FAILED | WIR), CONFIRMED, hex(status))

        before = len(self.acks())
        self.gdb.call(*self.request())
        acks = self.answered(before + 1)
        self.assertEqual(acks[before:], [(2, CHANNEL, DM3, POSITIVE, TESTER, 6)])
        self.assertEqual(self.status(EVENT), 0x50)

    def test_3_a_failed_dtc_is_not_cleared_and_the_answer_is_positive(self):
        self.fail_in_cycle()
        self.assertEqual(self.status(EVENT) & TEST_FAILED, TEST_FAILED)
        failed = self.status(EVENT)
        before = len(self.acks())
        # Another tester: consecutive equal acknowledgements would read as one call.
        self.gdb.call(*self.request(0x11))
        acks = self.answered(before + 1)
        self.assertEqual(acks[before:], [(2, CHANNEL, DM3, POSITIVE, 0x11, 6)])
        self.assertEqual(self.status(EVENT), failed)

    def test_4_a_second_request_during_the_first(self):
        before = len(self.acks())
        self.gdb.call_in_one_stop([self.request(TESTER, ECU), self.request(0x20, ECU), self.request(0x30, GLOBAL)])
        acks = self.answered(before + 2)
        self.assertEqual(acks[before:], [(2, CHANNEL, DM3, CANNOT_RESPOND, 0x20, 6),
                                         (2, CHANNEL, DM3, POSITIVE, TESTER, 6)])
        self.next_cycle()
        self.assertEqual(len(self.acks()), before + 2, "nothing for the global request")

    def test_5_dm13_stops_broadcasts_until_the_time_out(self):
        before = len(self.broadcasts())
        dm13 = bytes([0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF])
        self.gdb.call("J1939Dcm_RxIndication", 0, None,
                      data=lambda at: struct.pack("<QH6x", at + 16, len(dm13)) + dm13)
        self.next_cycle()
        self.assertEqual(self.broadcasts()[before:], [0xFEFF])
        self.ticks((DM13_TIMEOUT - 1) * CYCLE_TICKS)
        self.assertEqual(self.broadcasts()[before:], [0xFEFF])
        self.ticks(CYCLE_TICKS)
        self.assertEqual(self.broadcasts()[before:], [0xFEFF, 0xFFFF])

    def test_6_the_reading_services_answer_1_and_write_nothing(self):
        area = b"\xee" * 32

        def at(offset):
            return lambda base: base + offset

        calls = [
            ("Dem_J1939DcmSetDTCFilter", 0, 0, 1, NODE, None),
            ("Dem_J1939DcmGetNumberOfFilteredDTC", None),
            ("Dem_J1939DcmGetNextFilteredDTC", None, at(8)),
            ("Dem_J1939DcmGetNextDTCwithLampStatus", None, at(8), at(16)),
            ("Dem_J1939DcmSetFreezeFrameFilter", 0, NODE),
            ("Dem_J1939DcmGetNextFreezeFrame", None, at(8), at(16), at(24)),
            ("Dem_J1939DcmGetNextSPNInFreezeFrame", None, at(8)),
        ]
        results, out = self.gdb.calls_out(calls, data=area)
        self.assertEqual([r & 0xFF for r in results], [1] * len(calls))
        self.assertEqual(out, area)
        self.assertEqual(self.j1939_errors(), [(0, 67, 6)], "no new development error")


if __name__ == "__main__":
    unittest.main()
