"""The RTE and the receive path of the signal adaptation layer in the running
process, driven by frames injected into the CAN controller devices.

Time is directed: the tasks run only when the test ticks, so every reception,
callout and period copy happens at a known point. gdb brings the CAN channels
online, starts Com's I-PDU groups and calls the RTE's own services on the
application thread; the layer's counters, flags and raw buffers and the
RTE's mode bytes and received-data buffers are read from the process's
memory at their link addresses, the reports to the Dem from a dynamic printf
at its report service.

The tests run in name order and share one process: the mode switch comes
after the receptions (the mode manager reacts to the I-PDU activation port it
changes) and the last test stops the RTE.
"""

import struct
import unittest

from gdbcall import CanOnlineCase, dem_reports, start_ipdu_groups, watch_dem_reports
from vecu import can_receive_frame

A_RECEIVE = 5            # controller device action "ReceiveCanFrame"
NUM_IPDU_GROUPS = 71

# CAN identifiers and controllers of the receptions under test.
MSG02 = (0, 0x0FC)
MSG04 = (0, 0x1CC)
MSG12 = (1, 0x2A1)
MSG24 = (0, 0x068)
CAN_RX_0 = (0, 0x450)           # carries the signal of the RTE buffer 000022
CAN_RX_INVALIDATE = (0, 0x469)  # carries the signal of the RTE buffer 000020

# The layer's PDU and signal-group indices.
PDU_MSG02, PDU_MSG04, PDU_MSG12, PDU_MSG24 = 2, 4, 12, 24
GRP_MSG02, GRP_MSG24 = 0, 2

# Diagnostic reports: (event, status, debug0, debug1).
PASSED, FAILED = 2, 3

# RTE results and the status bits of the received-data buffers.
RTE_E_OK = 0
RTE_E_LIMIT = 130
STATUS_INVALID = 0x01
STATUS_TIMEOUT = 0x40

# E2E profile 2 verdicts in the reports.
E2E_WRONGCRC, E2E_REPEATED = 2, 5

# The queued mode ports of the communication mode manager's task and their
# transition values; the activation line port 62 is served by its own task.
COMM_TRANSITION, IPDU_TRANSITION = 3, 2
MSE_PORTS = {10: COMM_TRANSITION, 11: COMM_TRANSITION, 12: COMM_TRANSITION, 13: COMM_TRANSITION,
             **{p: IPDU_TRANSITION for p in (50, 51, 54, 55, 56, 57, 58, 59, 60, 61, 63, 64, 65, 66, 72, 73)}}
ACTIVATION_LINE_TRANSITION = 2
SWITCH_57 = "Rte_Switch_kvo_SBTLwiRte_Can_Client_PP_BswM_Can_Invalidate_IPdu_EN_SBTLWIRTE_IPduActivation_Status"

READ_INVALIDATE_SIG_0 = "Rte_Read_kvo_SBTLwiRte_Can_Client_RP_CanData_Rx_Invalidate_Sig_0_CanData"
TOUT_INVALIDATE_SIG_0 = "Rte_COMCbkTOut_ComSignal_SBTLwiRte_Can_Rx_Invalidate_Sig_0"

OS_COUNTERS = [f"kvo_OsCounters_Cnt_{p}ms_u32" for p in (2, 5, 10, 20, 25, 100)]


def j1850(data):
    crc = 0xFF
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1D) & 0xFF if crc & 0x80 else (crc << 1) & 0xFF
    return crc ^ 0xFF


def crc8h2f(data, crc):
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = ((crc << 1) ^ 0x2F) & 0xFF if crc & 0x80 else (crc << 1) & 0xFF
    return crc


def msg04(counter, payload=(0x11, 0x22, 0x33, 0x44, 0x55, 0x66), good_crc=True):
    """J1850 in byte 0 over bytes 1 to 7, alive counter in the low nibble of byte 1."""
    frame = bytearray([0, 0xA0 | counter, *payload])
    frame[0] = j1850(frame[1:])
    if not good_crc:
        frame[0] ^= 0x5A
    return bytes(frame)


def msg12(counter, good_crc=True):
    """Profile 2: CRC byte, counter byte, six data bytes; data id 0x40 + counter."""
    frame = bytearray([0, counter, 1, 2, 3, 4, 5, 6])
    frame[0] = crc8h2f([0x40 + counter], crc8h2f(frame[1:], 0xFF)) ^ 0xFF
    if not good_crc:
        frame[0] ^= 0x01
    return bytes(frame)


def msg02(counter, group_counter, good_xor=True):
    """XOR of all bytes 0 (checksum in byte 0), counter in byte 3, group update
    bit 9, group XOR over bytes 1 to 7 (checksum in byte 6), group counter in
    byte 7."""
    frame = bytearray([0, 0x02, 0x30, counter, 0x40, 0x50, 0, group_counter])
    frame[6] = frame[1] ^ frame[2] ^ frame[3] ^ frame[4] ^ frame[5] ^ frame[7]
    x = 0
    for b in frame[1:]:
        x ^= b
    frame[0] = x ^ (0 if good_xor else 0x80)
    return bytes(frame)


def msg24(update, counter):
    """Group update bit 52 (byte 6 bit 4); group XOR over bytes 0 to 4 with the
    checksum in byte 0; group counter in byte 1 bits 3 to 0."""
    frame = bytearray([0, 0x50 | counter, 0x11, 0x22, 0x33, 0x44, 0x10 if update else 0x00, 0x77])
    frame[0] = frame[1] ^ frame[2] ^ frame[3] ^ frame[4]
    return bytes(frame)


def intel(data, pos, size):
    return (int.from_bytes(data, "little") >> pos) & ((1 << size) - 1)


# Msg04's raw buffers: (buffer, bytes, start bit, bits).
MSG04_RAW = [
    ("ComScl_Appl_RawSignal_Msg04Sig14Bit_Rx_u16", 2, 12, 14),
    ("ComScl_Appl_RawSignal_Msg04Sig13Bit_Rx_u16", 2, 26, 13),
    ("ComScl_Appl_RawSignal_Msg04Sig11Bit_Rx_u16", 2, 39, 11),
    ("ComScl_Appl_RawSignal_Msg04Sig10Bit_Rx_u16", 2, 50, 10),
    ("ComScl_Appl_RawSignal_Msg04Sig08Bit_Rx_u8", 1, 0, 8),
    ("ComScl_Appl_RawSignal_Msg04Sig04Bit_Rx_u8", 1, 8, 4),
]


class RteTest(CanOnlineCase):

    CONTROLLERS = ("CanController_0", "CanController_1")
    # Reception deadlines run from the start: directed, their phase is the
    # same every run and cannot expire between an injection and its read.
    DIRECTED_START = True

    @classmethod
    def setUpClass(cls):
        cls.start_process()
        cls.direct_time()
        # The mode bytes as the start left them, before the test changes anything.
        cls.modes_at_start = {p: (cls.byte(f"Rte_ModeCurrent_{p}"), cls.byte(f"Rte_ModeNext_{p}"))
                              for p in list(MSE_PORTS) + [62]}
        cls.go_online()
        watch_dem_reports(cls.gdb)
        start_ipdu_groups(cls.gdb, cls.memory, range(NUM_IPDU_GROUPS), initialize=True)
        cls.ticks(10)

    @classmethod
    def byte(cls, symbol, offset=0):
        return cls.memory.read_bytes(symbol, 1, offset)[0]

    def u32(self, symbol):
        return struct.unpack("<I", self.memory.read_bytes(symbol, 4))[0]

    def inject(self, where, data, dlc=None):
        controller, frame_id = where
        frame = can_receive_frame(frame_id, len(data) if dlc is None else dlc, data)
        self.assertEqual(self.link.send_action(self.dev[controller], A_RECEIVE, frame), 0)
        self.ticks(10)  # the driver's read main function hands the frame up

    def tick_until(self, condition, limit):
        """Ticks one at a time until condition() holds, at most limit times."""
        for _ in range(limit):
            if condition():
                return
            self.ticks(1)
        self.assertTrue(condition(), f"not reached within {limit} ticks")

    def dem_count(self):
        return len(dem_reports(self.gdb))

    def dem_since(self, start, events):
        """The reports of the events since report number start, in order."""
        return [r for r in dem_reports(self.gdb)[start:] if r[0] in events]

    def producer(self, pdu):
        return self.byte("ComScl_Appl_TransferData_Producer_au8", pdu)

    def pdu_flags(self, pdu):
        return self.byte("ComScl_Appl_RxPduFlags_au8", pdu)

    def group_flags(self, group):
        return self.byte("ComScl_Appl_RxSigGrpFlags_au8", group)

    def raw(self, name, size):
        return int.from_bytes(self.memory.read_bytes(name, size), "little")

    # ---- the signal adaptation layer -------------------------------------------

    def test_1_msg04_checksum_and_alive_counter(self):
        events = {68, 69, 70}
        good = msg04(1)
        bad = msg04(7, payload=(0x99, 0x88, 0x77, 0x66, 0x55, 0x44), good_crc=False)
        repeated = msg04(1, payload=(0x01, 0x02, 0x03, 0x04, 0x05, 0x06))
        # (frame, reports at reception, low nibble of the producer, flags
        # after the 100 ms copy, alive-counter memory)
        cases = [
            ("good", good, [(69, PASSED, 0, 0), (68, PASSED, 0, 0)], 0x0, 0x70, 1),
            ("bad J1850", bad, [(69, FAILED, j1850(bad[1:]), bad[0])], 0x4, 0x34, 1),
            ("repeated counter", repeated, [(69, PASSED, 0, 0), (68, FAILED, 1, 1)], 0x8, 0x38, 1),
            ("next counter", msg04(2), [(69, PASSED, 0, 0), (68, PASSED, 0, 0)], 0x0, 0x70, 2),
        ]
        for name, frame, reports, nibble, flags, memory in cases:
            with self.subTest(name):
                before = self.producer(PDU_MSG04)
                start = self.dem_count()
                self.inject(MSG04, frame)
                self.tick_until(lambda: self.byte("ComScl_Appl_TransferData_Consumer_au8", PDU_MSG04)
                                == self.producer(PDU_MSG04), 100)  # the next copy of the 100 ms period
                self.assertEqual(self.dem_since(start, events), reports + [(70, PASSED, 0, 0)])
                self.assertEqual(self.producer(PDU_MSG04), ((before & 0xF0) + 0x10) & 0xF0 | nibble)
                self.assertEqual(self.byte("ComScl_Appl_BufferedRxAliveCounter_Msg04_u8"), memory)
                self.assertEqual(self.pdu_flags(PDU_MSG04), flags)
                self.assertEqual([self.raw(b, n) for b, n, _, _ in MSG04_RAW],
                                 [intel(frame, pos, bits) for _, _, pos, bits in MSG04_RAW])
        # Nothing new: the next copy only clears "new and valid" and reports nothing.
        start = self.dem_count()
        self.ticks(100)
        self.assertEqual(self.dem_since(start, events), [])
        self.assertEqual(self.pdu_flags(PDU_MSG04), 0x30)

    def test_2_msg02_xor_failure_skips_its_group(self):
        # Until the first frame the PDU's 30 ms reception timeout reports
        # 67 failed on its own; those reports are left out.
        events = {29, 30, 31, 64, 65, 66, 67}
        timeout = (67, FAILED, 0, 0)
        group_raw = "ComScl_Appl_RawSigGrp_Msg02SigGroup01_st"
        group_before = self.byte("ComScl_Appl_TransferDataSigGrp_Producer_au8", GRP_MSG02)
        raw_before = self.memory.read_bytes(group_raw, 3)
        bad = msg02(3, 1, good_xor=False)
        start = self.dem_count()
        self.inject(MSG02, bad)  # the 10 ms task reads the frame, then copies its period
        expected_xor = 0
        for b in bad[1:]:
            expected_xor ^= b
        self.assertEqual([r for r in self.dem_since(start, events) if r != timeout],
                         [(65, FAILED, expected_xor, bad[0]), (66, PASSED, 0, 0), (67, PASSED, 0, 0)])
        self.assertEqual(self.producer(PDU_MSG02) & 0x0F, 0x4)
        self.assertEqual(self.pdu_flags(PDU_MSG02), 0x14)
        self.assertEqual(self.byte("ComScl_Appl_TransferDataSigGrp_Producer_au8", GRP_MSG02), group_before)
        self.assertEqual(self.byte("ComScl_Appl_BufferedRxAliveCounter_Msg02_u8"), 0)
        self.assertEqual(self.memory.read_bytes(group_raw, 3), raw_before)
        self.assertEqual(self.group_flags(GRP_MSG02) & 0x40, 0)

        # The same frame with a good checksum counts and copies the group.
        start = self.dem_count()
        self.inject(MSG02, msg02(3, 1))
        self.assertEqual(self.dem_since(start, events),
                         [(65, PASSED, 0, 0), (64, PASSED, 0, 0), (66, PASSED, 0, 0), (30, PASSED, 0, 0),
                          (29, PASSED, 0, 0), (67, PASSED, 0, 0), (31, PASSED, 0, 0)])
        self.assertEqual(self.byte("ComScl_Appl_TransferDataSigGrp_Producer_au8", GRP_MSG02),
                         (group_before + 0x10) & 0xF0)
        self.assertEqual(self.pdu_flags(PDU_MSG02), 0x70)
        self.assertEqual(self.group_flags(GRP_MSG02), 0x70)

    def test_3_msg12_end_to_end_verdicts(self):
        events = {20, 21, 22}
        cases = [
            ("first frame, counter 1", msg12(1), [(21, PASSED, 0, 0), (20, PASSED, 0, 0), (22, PASSED, 0, 0)], 0x0),
            ("repeated", msg12(1), [(21, PASSED, 0, 0), (20, FAILED, 234, E2E_REPEATED), (22, PASSED, 0, 0)], 0x8),
            ("wrong CRC", msg12(2, good_crc=False), [(21, FAILED, 236, E2E_WRONGCRC), (22, PASSED, 0, 0)], 0x4),
            ("next", msg12(2), [(21, PASSED, 0, 0), (20, PASSED, 0, 0), (22, PASSED, 0, 0)], 0x0),
            ("some lost", msg12(9), [(21, PASSED, 0, 0), (20, PASSED, 0, 0), (22, PASSED, 0, 0)], 0x0),
        ]
        for name, frame, reports, nibble in cases:
            with self.subTest(name):
                before = self.producer(PDU_MSG12)
                start = self.dem_count()
                self.inject(MSG12, frame)
                self.assertEqual(self.dem_since(start, events), reports)
                self.assertEqual(self.producer(PDU_MSG12), ((before & 0xF0) + 0x10) & 0xF0 | nibble)

    def test_4_dlc_error_notification(self):
        # A good frame first restarts the PDU's 30 ms reception timeout, whose
        # callback would take the pending mark of the short frame.
        self.inject(MSG02, msg02(4, 2))
        start = self.dem_count()
        self.inject(MSG02, msg02(5, 3)[:5])
        self.assertEqual(self.dem_since(start, {66}), [(66, FAILED, 8, 5)])
        self.assertEqual(self.pdu_flags(PDU_MSG02) & 0x92, 0x92)
        self.assertEqual(self.group_flags(GRP_MSG02) & 0x92, 0x92)

    def test_4a_msg24_group_checks_and_copy(self):
        # The group's own reception timeout may report 36 failed meanwhile.
        events = {34, 35, 36}
        timeout = (36, FAILED, 0, 0)
        group_raw = "ComScl_Appl_RawSigGrp_Msg24SigGroup01_st"

        def group_producer():
            return self.byte("ComScl_Appl_TransferDataSigGrp_Producer_au8", GRP_MSG24)

        group_before = group_producer()
        frame = msg24(True, 3)
        start = self.dem_count()
        self.inject(MSG24, frame)
        self.tick_until(lambda: self.byte("ComScl_Appl_TransferDataSigGrp_Consumer_au8", GRP_MSG24)
                        == group_producer(), 40)  # the next 20 ms copy
        self.assertEqual([r for r in self.dem_since(start, events) if r != timeout],
                         [(35, PASSED, 0, 0), (34, PASSED, 0, 0), (36, PASSED, 0, 0)])
        self.assertEqual(group_producer(), (group_before + 0x10) & 0xF0)
        self.assertEqual(self.group_flags(GRP_MSG24), 0x70)
        self.assertEqual(self.pdu_flags(PDU_MSG24), 0x70)
        # Com hands the group's counter and checksum fields over as the callout read them.
        self.assertEqual(list(self.memory.read_bytes(group_raw, 2)), [3, frame[0]])

        # Without the update bit only the PDU counts; the group's copy just ends its "new" bit.
        group_before = group_producer()
        start = self.dem_count()
        self.inject(MSG24, msg24(False, 4))
        self.tick_until(lambda: self.byte("ComScl_Appl_TransferData_Consumer_au8", PDU_MSG24)
                        == self.producer(PDU_MSG24), 40)
        self.assertEqual([r for r in self.dem_since(start, events) if r != timeout], [])
        self.assertEqual(group_producer(), group_before)
        self.assertEqual(self.pdu_flags(PDU_MSG24), 0x70)
        self.assertEqual(self.group_flags(GRP_MSG24) & 0x40, 0)
        self.assertEqual(self.byte("ComScl_Appl_BufferedRxAliveCounter_Msg24SigGroup01_u8"), 3)

    # ---- the RTE --------------------------------------------------------------

    def test_7_mode_ports_after_the_first_mode_switch_run(self):
        # Queued ports start committed in mode 1 (the activation line in 0);
        # those with an initial transition were committed by the first run
        # of their task, which leaves nothing pending.
        # The mode manager's start-up rules may already have switched the
        # communication-mode ports 10 to 13 (0 full, 1 no communication).
        expected = {p: (1, t) for p, t in MSE_PORTS.items()}
        expected[62] = (0, ACTIVATION_LINE_TRANSITION)
        for p in (10, 11, 12, 13):
            self.assertIn(self.modes_at_start[p][0], (0, 1), p)
            expected[p] = (self.modes_at_start[p][0], COMM_TRANSITION)
        self.assertEqual(self.modes_at_start, expected)

    def test_8_second_queued_switch_is_refused(self):
        # Switching to the transition value itself is refused.
        self.assertEqual(self.gdb.call(SWITCH_57, IPDU_TRANSITION) & 0xFF, RTE_E_LIMIT)
        self.assertEqual((self.byte("Rte_ModeCurrent_57"), self.byte("Rte_ModeNext_57")), (1, IPDU_TRANSITION))
        # Under the OS-interrupt lock the mode-switch task that the first
        # request activates cannot run before the second request.
        lock, first, second, unlock = self.gdb.call_in_one_stop([
            ("Os_SuspendOSInterrupts",), (SWITCH_57, 0), (SWITCH_57, 1), ("Os_ResumeOSInterrupts",)])
        self.assertEqual((first & 0xFF, second & 0xFF), (RTE_E_OK, RTE_E_LIMIT))
        self.assertEqual((self.byte("Rte_ModeCurrent_57"), self.byte("Rte_ModeNext_57")), (IPDU_TRANSITION, 0))
        self.ticks(10)  # the mode-switch task commits the first request
        self.assertEqual((self.byte("Rte_ModeCurrent_57"), self.byte("Rte_ModeNext_57")), (0, IPDU_TRANSITION))
        self.assertEqual(self.gdb.call(
            "Rte_Mode_BswM_RP_MRP_SBTLwiRte_CAN_Invalidate_IPdu_Activated_SBTLWIRTE_IPduActivation_Status") & 0xFF, 0)

    def test_5_com_notification_fills_the_received_data_buffer(self):
        def read():
            status = self.gdb.call(READ_INVALIDATE_SIG_0, None, data=bytes(8)) & 0xFF
            return status, self.u32("Rte_Rx_000020_CanData")

        def frame(value):
            return struct.pack("<II", value, 0)

        self.inject(CAN_RX_INVALIDATE, frame(0x12345678))
        self.assertEqual(read(), (0, 0x12345678))
        self.inject(CAN_RX_INVALIDATE, frame(0xFFFFFFFF))  # the invalid value
        self.assertEqual(read()[0], STATUS_INVALID)
        self.gdb.call(TOUT_INVALIDATE_SIG_0)
        self.assertEqual(read()[0], STATUS_INVALID | STATUS_TIMEOUT)
        self.inject(CAN_RX_INVALIDATE, frame(0x0BADCAFE))
        self.assertEqual(read(), (0, 0x0BADCAFE))
        self.gdb.call(TOUT_INVALIDATE_SIG_0)
        self.assertEqual(read(), (STATUS_TIMEOUT, 0x0BADCAFE))

    def test_6_com_reception_timeout_marks_the_buffer(self):
        # The I-PDU of buffer 000022 times out 100 ms after its last frame.
        self.inject(CAN_RX_0, bytes([0x5C, 1, 2, 3, 4, 5, 6, 7]))
        self.assertEqual((self.byte("Rte_Rx_000022_CanData"), self.byte("Rte_Rx_000022_CanData_status")), (0x5C, 0))
        self.ticks(60)
        self.assertEqual(self.byte("Rte_Rx_000022_CanData_status"), 0)
        self.ticks(100)
        self.assertEqual((self.byte("Rte_Rx_000022_CanData"), self.byte("Rte_Rx_000022_CanData_status")),
                         (0x5C, STATUS_TIMEOUT))
        self.inject(CAN_RX_0, bytes([0x5D, 1, 2, 3, 4, 5, 6, 7]))
        self.assertEqual((self.byte("Rte_Rx_000022_CanData"), self.byte("Rte_Rx_000022_CanData_status")), (0x5D, 0))

    def test_9_rte_stop_ends_the_activations(self):
        before = [self.u32(c) for c in OS_COUNTERS]
        self.ticks(100)
        running = [self.u32(c) for c in OS_COUNTERS]
        self.assertTrue(all(r > b for r, b in zip(running, before)), (before, running))
        self.assertEqual(self.gdb.call("Rte_Stop") & 0xFF, RTE_E_OK)
        stopped = [self.u32(c) for c in OS_COUNTERS]
        self.ticks(200)
        self.assertEqual([self.u32(c) for c in OS_COUNTERS], stopped)
        self.assertEqual(self.byte("Rte_Initialized"), 0)


if __name__ == "__main__":
    unittest.main()
